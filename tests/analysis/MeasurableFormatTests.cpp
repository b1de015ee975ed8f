#include "analysis/MeasurableFormat.h"

#include <gtest/gtest.h>

TEST (MeasurableFormat, NeedsTheChannelsOfAMeasuredLayout)
{
    for (const int channels : { 0, 3, 4, 9, 10 })
        EXPECT_FALSE (MeasurableFormat::isMeasurable (48000.0, channels)) << channels;
    for (const int channels : { 1, 2, 5, 6, 7, 8 })
        EXPECT_TRUE (MeasurableFormat::isMeasurable (48000.0, channels)) << channels;
}
