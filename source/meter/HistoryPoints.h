#pragma once

#include <array>
#include <cstdint>

/** The loudness history as the graphs draw it: a copy of the last points of
    the HistoryRing in time order, oldest first. */
struct HistoryPoints
{
    /** 60 s of points, one per 100 ms of audio. */
    static constexpr int capacity = 600;

    std::array<float, capacity> momentary {};
    std::array<float, capacity> shortTerm {};

    /** Points held, at most capacity. */
    int count = 0;

    /** Points written since the history was last cleared, and how many times it was cleared. */
    std::uint64_t written = 0;
    std::uint64_t generation = 0;
};
