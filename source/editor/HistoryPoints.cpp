/*
 * Copies the newest points of the processor's atomic rings into plain arrays, oldest first.
 */
#include "HistoryPoints.h"

#include <algorithm>

HistoryPoints HistoryPoints::read (const ZEVOLoudnessProcessor& processor)
{
    HistoryPoints points;

    const auto written = processor.historyCount.load();
    const auto count = std::min<std::uint64_t> (written, (std::uint64_t) capacity);

    for (std::uint64_t i = 0; i < count; ++i)
    {
        // With a capacity of 4 and 6 points written, i = 0 reads slot 2, the oldest one left.
        const auto index = (size_t) ((written - count + i) % (std::uint64_t) capacity);
        points.momentary[(size_t) i] = processor.momentaryHistory[index].load();
        points.shortTerm[(size_t) i] = processor.shortTermHistory[index].load();
    }

    points.count = (int) count;
    return points;
}
