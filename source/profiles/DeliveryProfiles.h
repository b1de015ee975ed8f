#pragma once

#include "DeliveryProfile.h"

#include <vector>

/** The delivery profiles the product knows. The first entries are the
    editor's target menu, in its order; zevo-measure takes all of them by name. */
class DeliveryProfiles
{
public:
    static constexpr int menuCount = 4;

    static const std::vector<DeliveryProfile>& builtIn();
};
