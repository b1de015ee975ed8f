/*
 * Fills a history ring with numbered points and checks that reading it back gives the newest 600
 * at most, oldest first.
 */
#include "meter/HistoryRing.h"

#include <gtest/gtest.h>

namespace
{
// Point k holds k and -k, so a value tells its position, and mixed-up momentary and short-term
// fields would show in the sign. After 700 points, 0 to 99 are gone and 100 comes first.
void writeHistory (HistoryRing& history, int numPoints)
{
    for (int k = 0; k < numPoints; ++k)
        history.append ({ (float) k, (float) -k, (float) k });
}
} // namespace

TEST (HistoryPointsRead, PointsComeOutOldestFirst)
{
    struct Case { int written; int count; float oldest; float newest; };
    const Case cases[] {
        { 0, 0, 0.0f, 0.0f },
        { 50, 50, 0.0f, 49.0f },
        { 600, 600, 0.0f, 599.0f },
        { 700, 600, 100.0f, 699.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written);
        HistoryRing history;
        writeHistory (history, c.written);

        const auto points = history.readLatest();
        ASSERT_EQ (points.count, c.count);

        if (c.count > 0)
        {
            EXPECT_EQ (points.momentary[0], c.oldest);
            EXPECT_EQ (points.momentary[(size_t) c.count - 1], c.newest);
            EXPECT_EQ (points.shortTerm[0], -c.oldest);
            EXPECT_EQ (points.shortTerm[(size_t) c.count - 1], -c.newest);
        }
    }
}
