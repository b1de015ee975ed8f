/*
 * Runs a measurement synchronously on the calling thread. prepare() ends an open run, empties the
 * shared status, history and readings and starts the pass that writes to them; process() then
 * feeds it in blocks until finish() closes it. The flag measuringStarted ties them together:
 * without a started run, process() and finish() do nothing.
 */
#include "DirectAnalysis.h"

#include "MeasurableFormat.h"

#include <algorithm>

bool DirectAnalysis::prepare (double sampleRate, const SpeakerLayout& speakers)
{
    // A run still open publishes its final reading here, so this has to come before the clearing
    // below.
    finish();
    numChannels = speakers.size();
    status.clearCounts();
    readings.clear();
    history.clear();

    const bool valid = MeasurableFormat::isMeasurable (sampleRate, speakers);
    status.setAnalysisFailed (! valid);

    if (valid)
        measuring.start (sampleRate, speakers);

    measuringStarted = valid;
    return ! status.hasAnalysisFailed();
}

void DirectAnalysis::process (const juce::AudioBuffer<float>& buffer)
{
    if (! measuringStarted || buffer.getNumChannels() < numChannels)
        return;

    // In the pieces the audio callback queues, so that the analyzer is fed
    // exactly as in the processor.
    for (int start = 0; start < buffer.getNumSamples() && ! status.hasAnalysisFailed(); start += AudioBlock::maxFrames)
    {
        const int frames = std::min (AudioBlock::maxFrames, buffer.getNumSamples() - start);
        const float* channels[MeterSnapshot::maxChannels] {};

        for (int c = 0; c < numChannels; ++c)
            channels[c] = buffer.getReadPointer (c, start);

        measuring.measureChannels (channels, frames);
    }
}

void DirectAnalysis::finish()
{
    if (measuringStarted)
        measuring.finish();

    measuringStarted = false;
}
