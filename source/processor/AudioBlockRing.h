#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** One slot of the ring: up to 1024 interleaved frames of one or two channels. */
struct AudioBlock
{
    static constexpr int maxFrames = 1024;
    static constexpr int maxChannels = 2;

    std::uint64_t resetToken = 0;

    // The host's transport when the callback wrote the block: how many play
    // starts the callback had seen, and whether the block came while stopped
    // with measuring held (shown on the level display, not measured).
    std::uint64_t playStarts = 0;
    bool held = false;

    int numFrames = 0;
    float samples[maxFrames * maxChannels] {};
};

/** The single-producer single-consumer ring between the audio callback and the
    analysis thread. One block per fifo operation; the fifo keeps one slot free,
    so at most 1023 blocks are queued at a time. */
struct AudioBlockRing
{
    static constexpr int capacity = 1024;

    AudioBlockRing();

    /** Index of a free block for the producer, or -1 when the ring is full. */
    int prepareToWrite();
    void finishedWrite();

    /** Index of the oldest queued block for the consumer, or -1 when empty. */
    int prepareToRead();
    void finishedRead();

    int getNumQueued() const { return fifo.getNumReady(); }
    void reset() { fifo.reset(); }

    AudioBlock& operator[] (int index) { return blocks[(size_t) index]; }

    juce::AbstractFifo fifo { capacity };
    std::unique_ptr<AudioBlock[]> blocks;
};
