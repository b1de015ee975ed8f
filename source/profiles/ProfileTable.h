#pragma once

#include "DeliveryProfile.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The delivery profiles zevo-measure knows by name: the product's own,
    then those of a facility's profile file. */
class ProfileTable
{
public:
    ProfileTable();

    /** Adds the profiles of a house profile file. Returns why the file was
        refused (naming the line and the field), or nothing when all was added. */
    juce::String addHouseFile (const juce::File&);

    /** Nothing when no profile has the name. */
    const DeliveryProfile* find (const juce::String& name) const;

    /** The names, separated by commas. */
    juce::String names() const;

    /** The table zevo-measure --profiles prints: each profile's numbers and the
        document it comes from. */
    juce::String listing() const;

private:
    static juce::String rulesText (const DeliveryProfile&);

    std::vector<DeliveryProfile> profiles;
};
