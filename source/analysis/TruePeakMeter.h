#pragma once

#include "TruePeakFilter.h"

#include <array>

/** The true peak of each channel of interleaved float frames: the largest
    magnitude between the samples, estimated by the same oversampling filter as
    libebur128's. The samples themselves are left to the sample peak; the true
    peak reading is the larger of the two. */
class TruePeakMeter
{
public:
    static constexpr int maxChannels = 16;

    /** Starts from silence. False for a channel count outside 1 .. maxChannels. */
    bool prepare (unsigned long rate, int channelCount);

    /** Feeds count frames of the prepared channel count. */
    void addFrames (const float* frames, int count);

    /** The largest magnitude between the samples of a channel since prepare,
        linear; 0 at rates measured without oversampling. */
    double getPeak (int channel) const;

    /** The largest magnitude between the samples of any channel since the
        last startInterval, linear. */
    double getIntervalPeak() const { return intervalPeak; }

    void startInterval() { intervalPeak = 0.0f; }

private:
    static constexpr int chunkFrames = 512;
    static constexpr int historyFrames = 23; // the longest reach back: 24 taps at twice the rate

    void addChunk (const float* frames, int count);

    TruePeakFilter filter;
    int channels = 0;
    std::array<float, maxChannels> peaks {};
    float intervalPeak = 0.0f;

    // Per channel, the last samples of the previous chunk followed by the current one.
    float lines[maxChannels][historyFrames + chunkFrames] {};
};
