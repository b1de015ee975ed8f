/*
 * Keeps the history in three parallel arrays of atomics addressed by point number modulo the
 * length, so an append overwrites the oldest point and nothing is moved.
 */
#include "HistoryRing.h"

#include "MeterSnapshot.h"

#include <algorithm>

HistoryRing::HistoryRing()
{
    silence();
}

void HistoryRing::silence()
{
    for (auto* series : { &momentary, &shortTerm, &truePeak })
        for (auto& point : *series)
            point = MeterSnapshot::negativeInfinity;
}

void HistoryRing::clear()
{
    silence();
    count = 0;
    // Moves last, so a reader that sees the new generation finds the old points already silenced.
    ++generation;
}

void HistoryRing::append (const Point& point)
{
    const std::uint64_t written = count;
    const auto index = indexOf (written);
    momentary[index] = point.momentaryLufs;
    shortTerm[index] = point.shortTermLufs;
    truePeak[index] = point.truePeakDbtp;
    // Raised only after all three values are stored, so a reader that sees the new count can read
    // the point.
    count = written + 1;
}

HistoryRing::Point HistoryRing::read (std::uint64_t pointNumber) const
{
    const auto index = indexOf (pointNumber);
    return { momentary[index].load(), shortTerm[index].load(), truePeak[index].load() };
}

HistoryPoints HistoryRing::readLatest() const
{
    HistoryPoints points;
    points.generation = generation;
    points.written = count;

    const auto shown = std::min<std::uint64_t> (points.written, (std::uint64_t) length);

    for (std::uint64_t i = 0; i < shown; ++i)
    {
        // With 650 written, i runs from point 50 at index 50, past point 600 at index 0, to point
        // 649 at index 49.
        const auto index = indexOf (points.written - shown + i);
        points.momentary[(size_t) i] = momentary[index].load();
        points.shortTerm[(size_t) i] = shortTerm[index].load();
    }

    points.count = (int) shown;
    return points;
}
