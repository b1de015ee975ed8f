#pragma once

#include "HistoryPoints.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The loudness history: momentary and short-term loudness and the true peak
    of each 100 ms step, the last 600 points (60 s). The analysis worker is its
    only writer; the window and the tool read it without a lock. Every point is
    a single atomic, so a reader racing with a write may see a point one step
    newer or already cleared; the window draws it again on its next refresh.

    Point number k, counted from 0 since the last clear, lies at k % length. */
class HistoryRing
{
public:
    static constexpr int length = HistoryPoints::capacity;

    struct Point
    {
        float momentaryLufs;
        float shortTermLufs;
        float truePeakDbtp;
    };

    /** Every point silent, none written, generation 0. */
    HistoryRing();

    /** Silences every point, forgets them, then tells readers by a new generation. */
    void clear();

    /** The analysis worker's only write: the next point. */
    void append (const Point&);

    /** Points written since the last clear; not limited to the length. */
    std::uint64_t getCount() const noexcept { return count; }

    /** How many times the history was cleared: a reader that sees it change knows of a reset. */
    std::uint64_t getGeneration() const noexcept { return generation; }

    /** Point number k; it holds that point while k is among the last `length` written. */
    Point read (std::uint64_t pointNumber) const;

    /** The momentary and short-term loudness of the last points, oldest first:
        reads the count and the generation once, then each point once. */
    HistoryPoints readLatest() const;

private:
    static std::size_t indexOf (std::uint64_t pointNumber) noexcept { return (std::size_t) (pointNumber % (std::uint64_t) length); }
    void silence();

    std::array<std::atomic<float>, length> momentary;
    std::array<std::atomic<float>, length> shortTerm;
    std::array<std::atomic<float>, length> truePeak;
    std::atomic<std::uint64_t> count { 0 };
    std::atomic<std::uint64_t> generation { 0 };
};
