#pragma once

class SpeakerLayout;

/** The formats the meter measures: a sample rate from 8000 to 384000 Hz and
    speakers that each have a known position (SpeakerLayout::getChannelSet). */
struct MeasurableFormat
{
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;

    static bool isMeasurableRate (double sampleRate);
    static bool isMeasurable (double sampleRate, const SpeakerLayout&);
};
