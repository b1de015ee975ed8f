#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** Per-channel sample peak and RMS of a whole file, fed block by block. A
    sample that is not finite counts as 0, as the analysis measures it. */
class FileLevels
{
public:
    explicit FileLevels (int channels);

    void add (const juce::AudioBuffer<float>&);

    /** One value per channel in dBFS; negative infinity for a silent channel
        or before any audio. */
    std::vector<float> samplePeakDbfs() const;
    std::vector<float> rmsDbfs() const;

private:
    std::vector<double> maxAbs, sumSquares;
    std::uint64_t frames = 0;
};
