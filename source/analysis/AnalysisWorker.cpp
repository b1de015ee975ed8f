#include "AnalysisWorker.h"

#include "IntervalLevels.h"
#include "LoudnessAnalyzer.h"

#include <algorithm>
#include <cmath>

struct AnalysisWorker::Pass
{
    LoudnessAnalyzer analyzer;
    std::uint64_t currentToken = 0;
    std::uint64_t playStarts = 0;
    std::uint64_t stepIndex = 1;
    std::uint64_t stepTarget = 0;
    bool dirty = false;
    IntervalLevels heldLevels;
    float work[AudioBlock::maxFrames * MeterSnapshot::maxChannels] {};
};

AnalysisWorker::AnalysisWorker (HandOff& handOffToDrain, SharedStatus& statusToReport, HistoryRing& historyToWrite,
                                SharedReadings& readingsToPublish)
    : juce::Thread ("ZEVO loudness analysis"),
      handOff (handOffToDrain), status (statusToReport), history (historyToWrite), readings (readingsToPublish)
{
}

AnalysisWorker::~AnalysisWorker()
{
    stop();
}

void AnalysisWorker::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    framesAnalysed = 0;
}

bool AnalysisWorker::start()
{
    handOff.setActive (true);
    handOff.setWorkerRunning (true);

    if (startThread())
        return true;

    handOff.setWorkerRunning (false);
    handOff.setActive (false);
    return false;
}

void AnalysisWorker::stop()
{
    handOff.setActive (false);   // from now on the callback hands nothing on
    signalThreadShouldExit();
    handOff.wakeBothSides();
    stopThread (-1);
}

//==============================================================================
void AnalysisWorker::run()
{
    Pass pass;
    startMeasurement (pass);

    for (;;)
    {
        // Asked before the ring is: every block queued before the request to
        // stop is then measured before the thread ends.
        const bool stopRequested = threadShouldExit();
        followReset (pass);

        if (analyseNextBlock (pass))
            continue;

        answerFlushOrPause (pass);

        if (stopRequested)
            break;

        handOff.waitForBlocks (3.0);
    }

    publishFinalReading (pass);
    handOff.setWorkerRunning (false);
}

std::uint64_t AnalysisWorker::stepEndFrame (std::uint64_t stepIndex) const
{
    return (std::uint64_t) std::llround ((double) stepIndex * sampleRate / 10.0);
}

void AnalysisWorker::startMeasurement (Pass& pass)
{
    status.setAnalysisFailed (! pass.analyzer.prepare (sampleRate, numChannels));
    pass.stepIndex = 1;
    pass.stepTarget = stepEndFrame (1);
    pass.dirty = false;
    pass.heldLevels = IntervalLevels ((unsigned int) numChannels);
}

void AnalysisWorker::followReset (Pass& pass)
{
    const auto token = handOff.getResetToken();

    if (token == pass.currentToken)
        return;

    pass.currentToken = token;
    restartMeasurement (pass);
}

void AnalysisWorker::restartMeasurement (Pass& pass)
{
    startMeasurement (pass);

    framesAnalysed = 0;
    status.clearCounts();
    readings.clear();
    history.clear();
    handOff.announceProgress();
}

bool AnalysisWorker::analyseNextBlock (Pass& pass)
{
    auto& ring = handOff.getRing();
    const int index = ring.prepareToRead();
    if (index < 0)
        return false;

    const auto& block = ring[index];

    // A block stamped after a Reset that came since the last look starts the
    // new measurement, rather than being taken for one of the old.
    if (block.resetToken != pass.currentToken)
        followReset (pass);

    // A play start restarts the measurement exactly at the first block it played.
    if (block.playStarts != pass.playStarts)
    {
        pass.playStarts = block.playStarts;
        restartMeasurement (pass);
    }

    if (block.resetToken == pass.currentToken && ! status.hasAnalysisFailed())
    {
        if (block.held)
            showHeldBlock (pass, block);
        else
            measureBlock (pass, block);
    }

    ring.finishedRead();
    handOff.countProgress();

    // A waiting offline callback resumes once, when half its queue is free.
    if (ring.getNumQueued() == HandOff::offlineResumeLevel)
        handOff.wakeOfflineCallback();

    return true;
}

void AnalysisWorker::measureBlock (Pass& pass, const AudioBlock& block)
{
    const int frames = block.numFrames;
    status.addInvalidSamples ((std::uint64_t) copyReplacingNonFinite (block, pass.work));

    for (int pos = 0; pos < frames && handOff.getResetToken() == pass.currentToken && ! status.hasAnalysisFailed();)
    {
        // No piece crosses a 100 ms step, so every step is measured exactly at its frame.
        const auto framesToStep = pass.stepTarget - framesAnalysed;
        const int piece = (int) std::min ((std::uint64_t) (frames - pos), framesToStep);

        if (! pass.analyzer.addFrames (pass.work + pos * numChannels, piece))
        {
            status.setAnalysisFailed (true);
            return;
        }

        pos += piece;
        const std::uint64_t total = framesAnalysed += (std::uint64_t) piece;
        pass.dirty = true;

        if (total == pass.stepTarget)
            completeStep (pass);
    }
}

void AnalysisWorker::showHeldBlock (Pass& pass, const AudioBlock& block)
{
    // What was measured of the interval before the stop is shown once.
    if (pass.dirty)
        publishProvisionalReading (pass);

    // Held audio only moves the level display, at the pace of the measured one.
    copyReplacingNonFinite (block, pass.work);
    pass.heldLevels.add (pass.work, block.numFrames);

    if (pass.heldLevels.getNumFrames() < stepEndFrame (1))
        return;

    auto record = readings.get();
    pass.heldLevels.readInto (record);
    readings.set (record);
    pass.heldLevels.clear();
}

int AnalysisWorker::copyReplacingNonFinite (const AudioBlock& block, float* work) const
{
    const int numSamples = block.numFrames * numChannels;
    int replaced = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float sample = block.samples[i];
        const bool finite = std::isfinite (sample);
        work[i] = finite ? sample : 0.0f;
        replaced += finite ? 0 : 1;
    }

    return replaced;
}

void AnalysisWorker::completeStep (Pass& pass)
{
    MeterSnapshot record;
    pass.analyzer.measure (record, true);
    readings.publish (record, pass.analyzer.getRangeBounds());
    pass.dirty = false;
    history.append ({ record.momentaryLufs, record.shortTermLufs, record.intervalTruePeakDbtp });

    ++pass.stepIndex;
    pass.stepTarget = stepEndFrame (pass.stepIndex);
}

void AnalysisWorker::answerFlushOrPause (Pass& pass)
{
    // A request is answered only if no block arrived after the ring was found
    // empty: a callback queues its blocks before it asks.
    const std::uint64_t request = handOff.getFlushRequests();
    if ((request <= handOff.getFlushesDone() && ! (status.isPaused() && pass.dirty)) || handOff.getRing().getNumQueued() != 0)
        return;

    publishProvisionalReading (pass);
    handOff.setFlushesDone (request);
    handOff.announceProgress();
}

void AnalysisWorker::publishProvisionalReading (Pass& pass)
{
    if (framesAnalysed != 0 && ! status.hasAnalysisFailed())
    {
        MeterSnapshot provisional;
        pass.analyzer.measure (provisional, false);
        readings.publish (provisional, pass.analyzer.getRangeBounds());
    }

    pass.dirty = false;
}

void AnalysisWorker::publishFinalReading (Pass& pass)
{
    if (framesAnalysed != 0 && ! status.hasAnalysisFailed())
    {
        MeterSnapshot record;
        pass.analyzer.measure (record, true);
        readings.publish (record, pass.analyzer.getRangeBounds());
    }

    handOff.announceProgress();
    pass.analyzer.release();
}
