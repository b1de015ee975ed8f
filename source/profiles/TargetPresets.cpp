/*
 * Presents the first built-in delivery profiles as presets, found by index or by an exactly equal
 * target.
 */
#include "TargetPresets.h"

const TargetPresets::Preset& TargetPresets::get (int index)
{
    jassert (index >= 0 && index < count);
    return DeliveryProfiles::builtIn()[(size_t) index];
}

int TargetPresets::indexOfTarget (float targetLufs)
{
    for (int i = 0; i < count; ++i)
        if (get (i).targetLufs == targetLufs)
            return i;

    return -1;
}
