#pragma once

#include "AudioBlockRing.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** What the audio callback and the analysis worker share: the ring of blocks
    between them and the few values that pace them.

    In real-time playback the callback only writes blocks: it never locks,
    signals or waits, and the worker finds the blocks by polling. Offline the
    callback keeps at most offlineQueueLimit blocks queued and waits for the
    worker's progress, which wakes it once half the queue is free. */
class HandOff
{
public:
    /** Offline, the callback queues at most this many blocks ahead of the
        analysis, then waits until no more than offlineResumeLevel are left:
        the thread hand-off costs one sleep per half queue, not one per
        callback, and the readings stay at most this far behind the render. */
    static constexpr int offlineQueueLimit = 64;
    static constexpr int offlineResumeLevel = offlineQueueLimit / 2;

    /** Offline, a worker that makes no progress for this long has stalled. */
    static constexpr double stallTimeoutMs = 5000.0;

    /** Sizes the ring for a channel count, empties it and starts the reset
        token, the flushes and the progress from 0. Only while neither side runs. */
    void prepare (int numChannels);

    AudioBlockRing& getRing() noexcept { return ring; }

    /** Whether the callback hands audio on: set before the worker starts, cleared before it stops. */
    bool isActive() const noexcept { return active; }
    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }

    /** Set by the worker from its start until its thread has nothing more to do. */
    bool isWorkerRunning() const noexcept { return workerRunning; }
    void setWorkerRunning (bool running) noexcept { workerRunning = running; }

    /** The measurement that blocks are stamped with: a Reset starts the next. */
    std::uint64_t getResetToken() const noexcept { return resetToken; }
    void requestReset() noexcept { resetToken.fetch_add (1); }

    // Offline, each callback asks for a reading of all it queued; the worker
    // answers once the ring is empty.
    void requestFlush() noexcept { ++flushRequests; }
    std::uint64_t getFlushRequests() const noexcept { return flushRequests; }
    std::uint64_t getFlushesDone() const noexcept { return flushesDone; }
    void setFlushesDone (std::uint64_t request) noexcept { flushesDone = request; }

    /** Counts the worker's steps: an offline callback that sees it move knows the worker has not stalled. */
    std::uint64_t getProgress() const noexcept { return progress; }
    void countProgress() noexcept { ++progress; }

    /** Counts a step and wakes a waiting offline callback. */
    void announceProgress();

    /** Wakes the offline callback if it waits for the worker. */
    void wakeOfflineCallback();

    // The offline callback's wait for room in the ring: it wakes the worker
    // when it starts, then waits for progress in short steps.
    void beginOfflineWait();
    void endOfflineWait() noexcept { offlineWaiting = false; }
    bool isOfflineWaiting() const noexcept { return offlineWaiting; }
    void waitForProgress (double milliseconds) { progressEvent.wait (milliseconds); }

    /** The idle worker's wait: until a block may be there or the time has passed. */
    void waitForBlocks (double milliseconds) { wakeEvent.wait (milliseconds); }

    /** Wakes a waiting worker and a waiting offline callback, as stopping does. */
    void wakeBothSides();

private:
    AudioBlockRing ring;
    std::atomic<bool> active { false };
    std::atomic<bool> workerRunning { false };
    std::atomic<std::uint64_t> resetToken { 0 };
    std::atomic<bool> offlineWaiting { false };
    std::atomic<std::uint64_t> flushRequests { 0 };
    std::atomic<std::uint64_t> flushesDone { 0 };
    std::atomic<std::uint64_t> progress { 0 };

    // Auto-reset: each successful wait consumes the signal.
    juce::WaitableEvent wakeEvent { false };
    juce::WaitableEvent progressEvent { false };
};
