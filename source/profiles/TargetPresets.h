#pragma once

#include "DeliveryProfiles.h"

/** The loudness targets the editor's target menu offers, in its order (item ID
    n is preset n - 1): the first of the product's delivery profiles. */
class TargetPresets
{
public:
    using Preset = DeliveryProfile;

    static constexpr int count = DeliveryProfiles::menuCount;

    static const Preset& get (int index);

    /** The index of the preset whose target equals the value exactly, or -1. */
    static int indexOfTarget (float targetLufs);
};
