#pragma once

#include "MeterStatus.h"

#include <atomic>
#include <cstdint>

/** The status as the processor holds it: each part a single atomic. The
    window pauses and resumes; the audio callback counts dropped frames and
    says when it waits for the host to play; the analysis worker counts
    invalid samples; the processor and the worker report a failed analysis. */
class SharedStatus
{
public:
    /** Every part, each loaded by itself. */
    MeterStatus load() const noexcept;

    bool isPaused() const noexcept { return paused; }
    void setPaused (bool shouldBePaused) noexcept { paused = shouldBePaused; }

    bool hasAnalysisFailed() const noexcept { return analysisFailed; }
    void setAnalysisFailed (bool failed) noexcept { analysisFailed = failed; }

    std::uint64_t getDroppedFrames() const noexcept { return droppedFrames; }
    void addDroppedFrames (std::uint64_t frames) noexcept { droppedFrames += frames; }

    std::uint64_t getInvalidSamples() const noexcept { return invalidSamples; }
    void addInvalidSamples (std::uint64_t samples) noexcept { invalidSamples += samples; }

    /** A new measurement starts without dropped frames or invalid samples. */
    void clearCounts() noexcept;

    bool isWaitingForPlayback() const noexcept { return waitingForPlayback; }
    void setWaitingForPlayback (bool waiting) noexcept { waitingForPlayback = waiting; }

private:
    std::atomic<bool> paused { false };
    std::atomic<bool> analysisFailed { false };
    std::atomic<std::uint64_t> droppedFrames { 0 };
    std::atomic<std::uint64_t> invalidSamples { 0 };
    std::atomic<bool> waitingForPlayback { false };
};
