#include "MeasurableFormat.h"

#include "SpeakerLayout.h"

#include <cmath>

bool MeasurableFormat::isMeasurableRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate >= minSampleRate && sampleRate <= maxSampleRate;
}

bool MeasurableFormat::isMeasurable (double sampleRate, int numChannels)
{
    return isMeasurableRate (sampleRate) && ! SpeakerLayout::forChannelCount (numChannels).isEmpty();
}
