#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Where the samples of an uncompressed WAV or AIFF file lie and how they are
    stored, as its header states them, or why the header cannot be read. */
struct PcmLayout
{
    enum class Encoding
    {
        unsignedInteger,
        signedInteger,
        floatingPoint
    };

    /** Empty when the header describes audio this tool can read exactly. */
    juce::String problem;

    juce::int64 dataStart = 0;
    /** Whole frames the file holds, and the frames its header claims. */
    juce::int64 frames = 0;
    juce::int64 claimedFrames = 0;

    int channels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    Encoding encoding = Encoding::signedInteger;
    bool bigEndian = false;
    /** A WAVE_FORMAT_EXTENSIBLE file's speaker mask; 0 when the file states none. */
    std::uint32_t channelMask = 0;

    /** No recorder writes faster than this; a higher rate is a damaged header. */
    static constexpr double highestRate = 1000000.0;

    int bytesPerFrame() const { return channels * (bitsPerSample / 8); }

    /** Sets the frame counts from the data's start, the bytes the header gives
        it and the bytes the file has. */
    void setData (juce::int64 start, juce::int64 claimedBytes, juce::int64 fileSize)
    {
        dataStart = start;
        claimedFrames = claimedBytes / bytesPerFrame();
        frames = juce::jmin (claimedBytes, juce::jmax ((juce::int64) 0, fileSize - start)) / bytesPerFrame();
    }

    /** Why the channels, rate, width and encoding cannot be read exactly, in the
        words of the chunk that states them; empty when they can. */
    juce::String formatProblem (const juce::String& chunk) const;

    static PcmLayout refused (const juce::String& why)
    {
        PcmLayout layout;
        layout.problem = why;
        return layout;
    }
};
