#pragma once

#include <cstdint>

/** What state the meter is in, as the window shows it: a plain value;
    SharedStatus holds the status that threads share. */
struct MeterStatus
{
    /** The analysis cannot run or has stopped: an invalid format, an engine
        that could not be prepared, a thread that did not start, frames the
        engine refused, or an offline wait that stalled. */
    bool analysisFailed = false;

    /** Frames never measured because the ring was full. */
    std::uint64_t droppedFrames = 0;

    /** Non-finite samples measured as 0. */
    std::uint64_t invalidSamples = 0;

    /** The user paused the analysis; the audio passes on. */
    bool paused = false;

    /** The host is stopped and stopped audio is not measured. */
    bool waitingForPlayback = false;
};
