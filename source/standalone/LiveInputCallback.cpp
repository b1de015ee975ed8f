/*
 * Passes audio from the device to the processor and back. When a device starts,
 * audioDeviceAboutToStart() picks a layout and prepares the processor and the scratch buffer. Each
 * audio callback then clears the outputs and, while metering is set, sends the input through
 * processPiece() in blocks the processor was prepared for. Stopping the device clears the flag and
 * releases the processor.
 */
#include "LiveInputCallback.h"

LiveInputCallback::LiveInputCallback (juce::AudioProcessor& processorToFeed, LayoutChooser chooser)
    : processor (processorToFeed), chooseLayout (std::move (chooser))
{
}

void LiveInputCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Set again only after the processor and piece are ready, so the early return below leaves the
    // callback putting out silence.
    metering = false;
    layout = chooseLayout (device->getActiveInputChannels().countNumberOfSetBits());
    const auto rate = device->getCurrentSampleRate();
    const auto blockSize = device->getCurrentBufferSizeSamples();

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);

    if (layout.isDisabled() || blockSize <= 0 || ! processor.setBusesLayout (buses))
    {
        layout = juce::AudioChannelSet::disabled();
        processor.releaseResources();
        return;
    }

    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    piece.setSize (layout.size(), blockSize);
    metering = true;
}

void LiveInputCallback::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                          float* const* outputs, int numOutputs, int numSamples,
                                                          const juce::AudioIODeviceCallbackContext&)
{
    for (int c = 0; c < numOutputs; ++c)
        juce::FloatVectorOperations::clear (outputs[c], numSamples);

    // While metering is set, piece has at least one sample, so the loop below always moves on.
    if (! metering || numInputs != piece.getNumChannels())
        return;

    // A device may hand over more than it announced: the processor gets pieces it was prepared for.
    for (int start = 0; start < numSamples; start += piece.getNumSamples())
        processPiece (inputs, outputs, numOutputs, start, juce::jmin (piece.getNumSamples(), numSamples - start));
}

// With a prepared block of 512, a callback of 1200 samples arrives here as lengths 512, 512 and
// 176.
void LiveInputCallback::processPiece (const float* const* inputs, float* const* outputs, int numOutputs, int start,
                                      int length)
{
    // Refers to the memory of piece, shortened to this length; the device's inputs are const, and
    // processBlock() works in place.
    juce::AudioBuffer<float> audio (piece.getArrayOfWritePointers(), piece.getNumChannels(), length);

    for (int c = 0; c < audio.getNumChannels(); ++c)
        audio.copyFrom (c, 0, inputs[c] + start, length);

    processor.processBlock (audio, noMidi);

    // Outputs beyond the metered channels keep the silence written at the start of the callback.
    for (int c = 0; c < juce::jmin (numOutputs, audio.getNumChannels()); ++c)
        juce::FloatVectorOperations::copy (outputs[c] + start, audio.getReadPointer (c), length);
}

void LiveInputCallback::audioDeviceStopped()
{
    metering = false;
    processor.releaseResources();
}
