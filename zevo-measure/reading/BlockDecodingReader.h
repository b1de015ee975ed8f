#pragma once

#include "CheckedAudioReader.h"

/** A checked reader whose decoder gives the audio in blocks of frames (FLAC
    frames, FFmpeg's decoded frames): it hands out the frames of the block
    decoded last and asks for the next block when they are used up. */
class BlockDecodingReader : public CheckedAudioReader
{
public:
    using CheckedAudioReader::CheckedAudioReader;

protected:
    /** Fills numSamples frames of the channels from frame nextFrame on; where
        the decoder has no more, the stream ends and the rest is silence. */
    void readDecoded (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, int numSamples);

    /** Decodes the next block into the pending frames; false at the end of the stream. */
    virtual bool decodeMore() = 0;

    /** Copies frames [first, first + count) of a channel of the pending block. */
    virtual void copyPending (int channel, int first, int count, float* destination) const = 0;

    /** Decoded frames not yet handed out; the first of them is frame nextFrame of the stream. */
    int pendingStart = 0;
    int pendingCount = 0;
    juce::int64 nextFrame = 0;
};
