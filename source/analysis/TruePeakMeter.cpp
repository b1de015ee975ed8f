/*
 * Splits interleaved frames into chunks of at most 512, copies each channel into its own line
 * behind 23 samples of history, and keeps the largest interpolated magnitude per channel and per
 * interval. prepare must succeed first, since it sets the filter and channel count and clears the
 * history.
 */
#include "TruePeakMeter.h"
#include "TruePeakKernels.h"

#include <algorithm>
#include <cstring>

bool TruePeakMeter::prepare (unsigned long rate, int channelCount)
{
    filter = TruePeakFilter::forRate (rate);
    // An unsupported count becomes 0, which turns addFrames and getPeak into no-ops.
    channels = channelCount >= 1 && channelCount <= maxChannels ? channelCount : 0;
    peaks.fill (0.0f);
    intervalPeak = 0.0f;

    for (auto& line : lines)
        std::fill (std::begin (line), std::end (line), 0.0f);

    return channels != 0;
}

void TruePeakMeter::addFrames (const float* frames, int count)
{
    if (filter.getPhases() == 0 || channels == 0)
        return;

    for (int done = 0; done < count; done += chunkFrames)
        addChunk (frames + (size_t) done * (size_t) channels, std::min (chunkFrames, count - done));
}

double TruePeakMeter::getPeak (int channel) const
{
    return channel >= 0 && channel < channels ? (double) peaks[(size_t) channel] : 0.0;
}

void TruePeakMeter::addChunk (const float* frames, int count)
{
    for (int c = 0; c < channels; ++c)
    {
        float* line = lines[c];
        float* chunk = line + historyFrames;

        for (int f = 0; f < count; ++f)
            chunk[f] = frames[(size_t) f * (size_t) channels + (size_t) c];

        const float peak = TruePeakKernels::largestMagnitude (chunk, count, filter);
        peaks[(size_t) c] = std::max (peaks[(size_t) c], peak);
        intervalPeak = std::max (intervalPeak, peak);
        // Keeps the newest 23 samples as history for the next chunk. The ranges overlap when count
        // is below 23, hence memmove.
        std::memmove (line, line + count, historyFrames * sizeof (float));
    }
}
