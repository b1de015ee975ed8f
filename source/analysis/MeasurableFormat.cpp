/*
 * Decides whether a format can be measured: a finite sample rate within the limits, and speakers
 * that form an enabled channel set.
 */
#include "MeasurableFormat.h"

#include "SpeakerLayout.h"

#include <cmath>

bool MeasurableFormat::isMeasurableRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate >= minSampleRate && sampleRate <= maxSampleRate;
}

bool MeasurableFormat::isMeasurable (double sampleRate, const SpeakerLayout& speakers)
{
    return isMeasurableRate (sampleRate) && ! speakers.getChannelSet().isDisabled();
}
