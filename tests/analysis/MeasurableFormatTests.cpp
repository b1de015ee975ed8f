/*
 * Checks that a format counts as measurable only with speakers at known positions and a high
 * enough sample rate; discrete, ambisonic and disabled sets are refused.
 */
#include "analysis/MeasurableFormat.h"
#include "analysis/SpeakerLayout.h"

#include <gtest/gtest.h>

TEST (MeasurableFormat, NeedsSpeakersWithKnownPositions)
{
    using Set = juce::AudioChannelSet;

    for (const auto& set : { Set::mono(), Set::stereo(), Set::create5point1(), Set::createLCR(), Set::create7point1point4(),
                             Set::create9point1point6() })
        EXPECT_TRUE (MeasurableFormat::isMeasurable (48000.0, SpeakerLayout::of (set))) << set.getDescription();

    for (const auto& set : { Set::discreteChannels (2), Set::ambisonic (1), Set::disabled() })
        EXPECT_FALSE (MeasurableFormat::isMeasurable (48000.0, SpeakerLayout::of (set))) << set.getDescription();

    // Stereo passes above at 48 kHz, so here the rate alone decides.
    EXPECT_FALSE (MeasurableFormat::isMeasurable (7999.0, SpeakerLayout::of (Set::stereo())));
}
