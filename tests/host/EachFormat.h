#pragma once

#include "PluginBundle.h"

#include <gtest/gtest.h>

/** Base of the host tests that run once for each format the build ships,
    through JUCE's hosting of that format. */
class EachFormat : public ::testing::TestWithParam<PluginBundle::Format>
{
public:
    PluginBundle::Format format() const { return GetParam(); }

    static std::string testName (const ::testing::TestParamInfo<PluginBundle::Format>& info)
    {
        return PluginBundle::nameOf (info.param);
    }
};
