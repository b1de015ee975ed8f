/*
 * Cuts incoming frames into pieces that end on 100 ms steps, feeds them to the analyzer and
 * publishes what it measures. start() must come first, since it prepares the analyzer and sets the
 * end of the first step. measurePiece() then advances framesAnalysed and calls completeStep() when
 * it reaches stepTarget, and finish() publishes a last reading and releases the analyzer.
 */
#include "MeasurementPass.h"

#include "handoff/ChannelInterleaver.h"

#include <algorithm>
#include <cmath>

namespace
{
    float finiteOrZero (float sample, int& replaced)
    {
        const bool finite = std::isfinite (sample);
        replaced += finite ? 0 : 1;
        return finite ? sample : 0.0f;
    }
}

MeasurementPass::MeasurementPass (SharedStatus& statusToReport, HistoryRing& historyToWrite, SharedReadings& readingsToPublish)
    : status (statusToReport), history (historyToWrite), readings (readingsToPublish)
{
}

void MeasurementPass::start (double newSampleRate, const SpeakerLayout& speakers)
{
    sampleRate = newSampleRate;
    numChannels = speakers.size();
    status.setAnalysisFailed (! analyzer.prepare (sampleRate, SpeakerLayout::of (speakers.getChannelSet())));
    stepIndex = 1;
    stepTarget = stepEndFrame (sampleRate, 1);
    dirty = false;
    framesAnalysed = 0;
}

std::uint64_t MeasurementPass::stepEndFrame (double rate, std::uint64_t index)
{
    // Worked out from the index each time instead of by adding a step length, so rounding does not
    // build up: at 11025 Hz step 1 ends at frame 1103 (from 1102.5) and step 2 at 2205.
    return (std::uint64_t) std::llround ((double) index * rate / 10.0);
}

const float* MeasurementPass::finiteCopyOf (const float* interleaved, int numFrames)
{
    copyFinite (interleaved, numFrames);
    return work;
}

int MeasurementPass::copyFinite (const float* interleaved, int numFrames)
{
    const int numSamples = numFrames * numChannels;
    int replaced = 0;

    // Each sample is read before its own index is written, which lets interleaveFinite() pass work
    // as both source and destination.
    for (int i = 0; i < numSamples; ++i)
        work[i] = finiteOrZero (interleaved[i], replaced);

    return replaced;
}

int MeasurementPass::interleaveFinite (const float* const* channels, int numFrames)
{
    ChannelInterleaver::interleave (channels, numChannels, numFrames, work);

    // Two simple loops, each of which the compiler vectorises.
    return copyFinite (work, numFrames);
}

int MeasurementPass::measurePiece (const float* frames, int available)
{
    // No piece crosses a 100 ms step, so every step is measured exactly at its frame.
    const int piece = (int) std::min ((std::uint64_t) available, stepTarget - framesAnalysed);

    if (! analyzer.addFrames (frames, piece))
    {
        status.setAnalysisFailed (true);
        // Claiming all the remaining frames ends the loop in measureWork(); the refused piece is
        // not added to framesAnalysed.
        return available;
    }

    const std::uint64_t total = framesAnalysed += (std::uint64_t) piece;
    dirty = true;

    if (total == stepTarget)
        completeStep();

    return piece;
}

void MeasurementPass::completeStep()
{
    MeterSnapshot record;
    analyzer.measure (record, true);
    readings.publish (record, analyzer.getRangeBounds());
    dirty = false;
    history.append ({ record.momentaryLufs, record.shortTermLufs, record.intervalTruePeakDbtp });

    ++stepIndex;
    stepTarget = stepEndFrame (sampleRate, stepIndex);
}

void MeasurementPass::publishProvisionalReading()
{
    if (framesAnalysed != 0 && ! status.hasAnalysisFailed())
    {
        MeterSnapshot provisional;
        analyzer.measure (provisional, false);
        readings.publish (provisional, analyzer.getRangeBounds());
    }

    // Cleared even when nothing was published, so hasUnpublishedAudio() does not stay true after a
    // failed analysis.
    dirty = false;
}

void MeasurementPass::finish()
{
    if (framesAnalysed != 0 && ! status.hasAnalysisFailed())
    {
        MeterSnapshot record;
        analyzer.measure (record, true);
        readings.publish (record, analyzer.getRangeBounds());
    }

    analyzer.release();
}
