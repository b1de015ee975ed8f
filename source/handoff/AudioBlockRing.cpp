/*
 * Hands out block indexes from a fifo over one flat sample store. After setChannels, each side
 * calls its finished method only once it has used an index other than -1.
 */
#include "AudioBlockRing.h"

std::size_t AudioBlockRing::samplesFor (int numChannels)
{
    return numChannels <= 2 ? stereoSamples : stereoSamples / 4 * 5;
}

void AudioBlockRing::setChannels (int numChannels)
{
    numChannels = juce::jmax (1, numChannels);
    const auto samples = samplesFor (numChannels);

    if (samples != storeSize)
    {
        // Frees the old store before the new one is allocated, so the two never take up memory
        // together.
        sampleStore.reset();
        sampleStore.reset (new float[samples]());
        storeSize = samples;
    }

    const auto blockSamples = (std::size_t) AudioBlock::maxFrames * (std::size_t) numChannels;
    // The division rounds down: 2621440 samples / (1024 * 6) gives 426 blocks, and the rest stays
    // unused.
    blocks.assign (storeSize / blockSamples, AudioBlock {});

    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].samples = sampleStore.get() + i * blockSamples;

    channels = numChannels;
    fifo.setTotalSize ((int) blocks.size());
}

int AudioBlockRing::prepareToWrite()
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    return size1 > 0 ? start1 : -1;
}

void AudioBlockRing::finishedWrite()
{
    fifo.finishedWrite (1);
}

int AudioBlockRing::prepareToRead()
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (1, start1, size1, start2, size2);
    return size1 > 0 ? start1 : -1;
}

void AudioBlockRing::finishedRead()
{
    fifo.finishedRead (1);
}
