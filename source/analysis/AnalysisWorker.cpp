#include "AnalysisWorker.h"

#include "IntervalLevels.h"

struct AnalysisWorker::Pass
{
    std::uint64_t currentToken = 0;
    std::uint64_t playStarts = 0;
    IntervalLevels heldLevels;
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

void AnalysisWorker::prepare (double newSampleRate, const SpeakerLayout& newSpeakers)
{
    sampleRate = newSampleRate;
    speakers = newSpeakers;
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

        answerFlushOrPause();

        if (stopRequested)
            break;

        handOff.waitForBlocks (3.0);
    }

    measuring.finish();
    handOff.announceProgress();
    handOff.setWorkerRunning (false);
}

void AnalysisWorker::startMeasurement (Pass& pass)
{
    measuring.start (sampleRate, speakers);
    pass.heldLevels = IntervalLevels ((unsigned int) speakers.size());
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
            measuring.measure (block.samples, block.numFrames, [&] { return handOff.getResetToken() == pass.currentToken; });
    }

    ring.finishedRead();
    handOff.countProgress();

    // A waiting offline callback resumes once, when half its queue is free.
    if (ring.getNumQueued() == HandOff::offlineResumeLevel)
        handOff.wakeOfflineCallback();

    return true;
}

void AnalysisWorker::showHeldBlock (Pass& pass, const AudioBlock& block)
{
    // What was measured of the interval before the stop is shown once.
    if (measuring.hasUnpublishedAudio())
        measuring.publishProvisionalReading();

    // Held audio only moves the level display, at the pace of the measured one.
    pass.heldLevels.add (measuring.finiteCopyOf (block.samples, block.numFrames), block.numFrames);

    if (pass.heldLevels.getNumFrames() < MeasurementPass::stepEndFrame (sampleRate, 1))
        return;

    auto record = readings.get();
    pass.heldLevels.readInto (record);
    readings.set (record);
    pass.heldLevels.clear();
}

void AnalysisWorker::answerFlushOrPause()
{
    // A request is answered only if no block arrived after the ring was found
    // empty: a callback queues its blocks before it asks.
    const std::uint64_t request = handOff.getFlushRequests();
    if ((request <= handOff.getFlushesDone() && ! (status.isPaused() && measuring.hasUnpublishedAudio())) || handOff.getRing().getNumQueued() != 0)
        return;

    measuring.publishProvisionalReading();
    handOff.setFlushesDone (request);
    handOff.announceProgress();
}
