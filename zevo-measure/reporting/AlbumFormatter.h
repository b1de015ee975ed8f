#pragma once

#include "correcting/LoudnessGain.h"
#include "profiles/DeliveryTarget.h"

#include <optional>

/** What zevo-measure --normalize --album says about the album as a whole: its
    loudness, the one gain its files got, and what their copies read together. */
class AlbumFormatter
{
public:
    struct Album
    {
        int files = 0;
        MeterSnapshot readings;
        LoudnessGain gain;
        /** The copies' readings taken together; nothing when not every copy was written and measured. */
        std::optional<MeterSnapshot> copies;
    };

    explicit AlbumFormatter (const DeliveryTarget&);

    /** The album's loudness within the tolerance and no copy's true peak over
        the ceiling; the profile's further rules are judged file by file. */
    DeliveryTarget::Verdict judge (const Album&) const;

    juce::String toTable (const Album&) const;
    juce::String toJson (const Album&) const;

private:
    juce::String verdictText (const Album&) const;

    const DeliveryTarget& delivery;
};
