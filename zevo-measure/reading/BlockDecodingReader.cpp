/*
 * Serves reads of any length from blocks of the decoder's own size. A block that a read leaves
 * partly used stays pending, and the next read goes on from it.
 */
#include "BlockDecodingReader.h"

void BlockDecodingReader::readDecoded (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        if (pendingCount == 0 && ! decodeMore())
        {
            endAt (nextFrame);
            clearRest (destChannels, numDestChannels, startOffsetInDestBuffer, done, numSamples);
            break;
        }

        // With 1000 frames wanted and 576 pending, this pass copies 576 and the next one asks a
        // new block for the other 424.
        const int frames = juce::jmin (numSamples - done, pendingCount);

        for (int c = 0; c < juce::jmin (numDestChannels, (int) numChannels); ++c)
            if (destChannels[c] != nullptr)
                copyPending (c, pendingStart, frames, reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done);

        pendingStart += frames;
        pendingCount -= frames;
        nextFrame += frames;
        done += frames;
    }
}
