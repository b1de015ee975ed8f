/*
 * Turns a decoder that works in blocks into reads of any place and length. readSamples() limits
 * the request, calls moveTo() when it does not continue at nextFrame, and leaves the copying to
 * readDecoded(), which calls decodeMore() whenever the pending block is used up. takeBlock() sets
 * the pending range and ends a run of errors that isOneErrorTooMany() counts.
 */
#include "BlockDecodingReader.h"

namespace
{
    // Errors with no audio between them: past this many, the rest of the stream is lost.
    constexpr int mostErrorsInARow = 64;

    /** Silence in the channels from frame done of the read to its end. */
    void clearRest (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, int done, int numSamples)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                juce::zeromem (destChannels[c] + startOffsetInDestBuffer + done, (size_t) (numSamples - done) * sizeof (float));
    }
}

BlockDecodingReader::BlockDecodingReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat,
                                          const juce::String& damageSingular, const juce::String& damagePlural)
    : CheckedAudioReader (sourceStream, nameOfFormat),
      damage (damageSingular, damagePlural)
{
}

juce::String BlockDecodingReader::getDamage() const
{
    return damage.describe (sampleRate);
}

bool BlockDecodingReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    // Shortens numSamples by reference to what lies before the end and clears the channels when
    // the read goes past it.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    // moveTo() runs only when frames remain to be read and they do not follow on from the last
    // read.
    if (numSamples > 0 && startSampleInFile != nextFrame && ! moveTo (startSampleInFile))
        numSamples = 0;

    readDecoded (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
    return true;
}

void BlockDecodingReader::readDecoded (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        if (pendingCount == 0 && ! decodeMore())
        {
            // nextFrame is the number of the first frame that does not exist, which makes it the
            // true length.
            endAt (nextFrame);
            clearRest (destChannels, numDestChannels, startOffsetInDestBuffer, done, numSamples);
            break;
        }

        // Should decodeMore() succeed with an empty block, this is 0, nothing advances and the
        // loop asks again.
        const int frames = juce::jmin (numSamples - done, pendingCount);

        for (int c = 0; c < juce::jmin (numDestChannels, (int) numChannels); ++c)
        {
            if (destChannels[c] == nullptr)
                continue;

            auto* destination = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done;

            // A block without sound stands for frames that have no audio. It is written as silence
            // and counted like any other, so later audio keeps its place in time.
            if (pendingIsSound)
                copyPending (c, pendingStart, frames, destination);
            else
                juce::FloatVectorOperations::clear (destination, frames);
        }

        // After 300 frames of a 4096-frame block taken from 0, pendingStart is 300 and
        // pendingCount 3796, and the next read carries on there.
        pendingStart += frames;
        pendingCount -= frames;
        nextFrame += frames;
        done += frames;
    }
}

// Replaces the pending range, so frames not yet handed out would be lost. first need not be 0: 100
// and 924 use a block of 1024 frames without its first 100. Silent blocks reset the error count
// too.
void BlockDecodingReader::takeBlock (int first, int count, bool isSound)
{
    pendingStart = first;
    pendingCount = count;
    pendingIsSound = isSound;
    errorsInARow = 0;
}

// Each call counts as one error, so ask once per error: 64 calls in a row give false, the 65th
// gives true.
bool BlockDecodingReader::isOneErrorTooMany()
{
    return ++errorsInARow > mostErrorsInARow;
}
