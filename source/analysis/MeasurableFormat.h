#pragma once

/** The formats the meter measures: a sample rate from 8000 to 384000 Hz and
    the channels of one of the layouts it knows (1, 2, 5, 6, 7 or 8 channels:
    mono, stereo, 5.0, 5.1, 7.0, 7.1). */
struct MeasurableFormat
{
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;

    static bool isMeasurableRate (double sampleRate);
    static bool isMeasurable (double sampleRate, int numChannels);
};
