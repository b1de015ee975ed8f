#pragma once

#include "CheckedAudioReader.h"
#include "DecodeDamage.h"

/** A checked reader whose decoder gives the audio in blocks of frames (FLAC
    frames, Vorbis packets, FFmpeg's decoded frames): it hands out the frames
    of the block decoded last, asks for the next block when they are used up,
    and counts the places where the decoder reported damage. */
class BlockDecodingReader : public CheckedAudioReader
{
public:
    /** The damage is named in the singular and the plural ("undecodable FLAC frame"). */
    BlockDecodingReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat,
                         const juce::String& damageSingular, const juce::String& damagePlural);

    /** Empty when the reader can be used, otherwise why not. */
    const juce::String& getProblem() const { return problem; }

    /** Frames from the start or from where the last read ended are decoded;
        a read from elsewhere first moves the decoder there. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::String getDamage() const override;

protected:
    /** Moves the decoder to the frame, recording damage where it cannot go;
        false when nothing can be read from there. */
    virtual bool moveTo (juce::int64 frame) = 0;

    /** Decodes the next block into the pending frames; false at the end of the stream. */
    virtual bool decodeMore() = 0;

    /** Copies frames [first, first + count) of a channel of the pending block. */
    virtual void copyPending (int channel, int first, int count, float* destination) const = 0;

    /** The decoder gave a block of frames, from frame first of what it holds;
        a block that is not sound (its layout differs from the stream's) is
        handed out as silence. */
    void takeBlock (int first, int count, bool isSound = true);

    /** Counts one more error without audio since the last block; true once
        there have been so many that the rest of the stream is lost. */
    bool isOneErrorTooMany();

    juce::String problem;
    DecodeDamage damage;

    /** Decoded frames not yet handed out; the first of them is frame nextFrame of the stream. */
    int pendingStart = 0;
    int pendingCount = 0;
    juce::int64 nextFrame = 0;

private:
    void readDecoded (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, int numSamples);

    bool pendingIsSound = true;
    int errorsInARow = 0;
};
