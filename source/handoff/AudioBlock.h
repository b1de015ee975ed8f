#pragma once

#include <cstdint>

/** One slot of the ring: up to 1024 interleaved frames of the prepared layout. */
struct AudioBlock
{
    static constexpr int maxFrames = 1024;

    std::uint64_t resetToken = 0;

    // The host's transport when the callback wrote the block: how many play
    // starts the callback had seen, and whether the block came while stopped
    // with measuring held (shown on the level display, not measured).
    std::uint64_t playStarts = 0;
    bool held = false;

    int numFrames = 0;
    float* samples = nullptr;   // room for maxFrames frames of the ring's channels
};
