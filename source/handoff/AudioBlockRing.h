#pragma once

#include "AudioBlock.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** The single-producer single-consumer ring between the audio callback and the
    analysis thread. One block per fifo operation; the fifo keeps one slot free.

    The ring is sized by samples, not by its widest slot: mono and stereo share
    1024 stereo blocks' worth (8 MiB: 1024 blocks of stereo, 2048 of mono), the
    surround layouts and the immersive beds a quarter more (10 MiB: 426 blocks
    of 5.1, 320 of 7.1, 213 of 7.1.4, 160 of 9.1.6),
    as the engine's own state grows with the channels as well.
    It holds no blocks until it is sized for the prepared layout: a host makes
    the processor in stereo and then changes the layout, and a store made for
    stereo first would stay behind in the heap. */
class AudioBlockRing
{
public:
    static constexpr std::size_t stereoSamples = (std::size_t) 1024 * AudioBlock::maxFrames * 2;

    /** Sizes the ring for a channel count and empties it. Only while neither side
        uses it; allocates only when the number of samples changes. */
    void setChannels (int numChannels);

    int getChannels() const noexcept { return channels; }
    int getCapacity() const noexcept { return (int) blocks.size(); }

    /** The samples a ring for this many channels holds. */
    static std::size_t samplesFor (int numChannels);

    /** Index of a free block for the producer, or -1 when the ring is full. */
    int prepareToWrite();
    void finishedWrite();

    /** Index of the oldest queued block for the consumer, or -1 when empty. */
    int prepareToRead();
    void finishedRead();

    int getNumQueued() const { return fifo.getNumReady(); }
    void reset() { fifo.reset(); }

    AudioBlock& operator[] (int index) { return blocks[(size_t) index]; }

private:
    juce::AbstractFifo fifo { 1 };   // no free block until sized
    std::unique_ptr<float[]> sampleStore;
    std::size_t storeSize = 0;
    std::vector<AudioBlock> blocks;
    int channels = 0;
};
