#include "ZEVOLoudnessProcessor.h"

#include "StoredState.h"

#include "editor/LoudnessEditor.h"

#include <algorithm>
#include <cmath>

ZEVOLoudnessProcessor::ZEVOLoudnessProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      juce::Thread ("ZEVO loudness analysis")
{
    silenceHistory();
}

ZEVOLoudnessProcessor::~ZEVOLoudnessProcessor()
{
    stopAnalysis();
}

const juce::String ZEVOLoudnessProcessor::getName() const
{
    return "ZEVO Loudness Meter";
}

bool ZEVOLoudnessProcessor::isValidFormat (double rate, int channels)
{
    return std::isfinite (rate) && rate >= minSampleRate && rate <= maxSampleRate
           && ! SpeakerLayout::forChannelCount (channels).isEmpty();
}

void ZEVOLoudnessProcessor::prepareToPlay (double newSampleRate, int)
{
    releaseResources();

    numChannels = getTotalNumInputChannels();
    sampleRate = newSampleRate;
    ring.setChannels (numChannels);

    resetToken = 0;
    framesAnalysed = 0;
    droppedFrames = 0;
    invalidSamples = 0;
    flushRequests = 0;
    flushesDone = 0;
    analysisProgress = 0;
    offlineWaiting = false;
    waitingForPlayback = false;
    transport.playStarts = 0;
    transport.rolling = false;
    analysisWakeEvent.reset();
    analysisProgressEvent.reset();

    const bool valid = isValidFormat (newSampleRate, numChannels);
    analysisFailed = ! valid;
    publishReading (MeterSnapshot::cleared(), {});
    clearHistory();

    if (! valid)
        return;

    analysisActive = true;
    if (! startThread())
    {
        analysisActive = false;
        analysisFailed = true;
    }
}

void ZEVOLoudnessProcessor::releaseResources()
{
    stopAnalysis();
}

void ZEVOLoudnessProcessor::stopAnalysis()
{
    analysisActive = false;
    signalThreadShouldExit();
    analysisWakeEvent.signal();
    analysisProgressEvent.signal();
    stopThread (-1);
}

//==============================================================================
namespace
{
    // A fixed stride, which the compiler turns into vector shuffles.
    void interleaveStereo (const float* left, const float* right, int numFrames, float* interleaved)
    {
        for (int f = 0; f < numFrames; ++f)
        {
            interleaved[2 * f] = left[f];
            interleaved[2 * f + 1] = right[f];
        }
    }

    // Frame by frame with the channel count known to the compiler: the block is
    // written once, front to back, as the stereo copy writes it.
    template <int numChannels>
    void interleaveSurround (const float* const* channels, int numFrames, float* interleaved)
    {
        for (int f = 0; f < numFrames; ++f)
            for (int c = 0; c < numChannels; ++c)
                interleaved[f * numChannels + c] = channels[c][f];
    }
}

void ZEVOLoudnessProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! analysisActive || buffer.getNumChannels() < numChannels || numChannels > ring.getChannels()
        || buffer.getNumSamples() == 0)
        return;

    // Followed while paused too, so that resuming in the middle of a pass is no play start.
    const auto mark = followTransport();

    if (paused)
        return;

    const bool offline = isNonRealtime();
    const std::uint64_t token = resetToken;

    // Offline, the callback asks for a provisional reading of everything it
    // queued without waiting for it: the analysis thread publishes it once it
    // has drained the ring.
    if (queueBlocks (buffer, token, mark, offline) && offline)
        ++flushRequests;
}

ZEVOLoudnessProcessor::TransportMark ZEVOLoudnessProcessor::followTransport()
{
    // A host that reports no position keeps the state it reported last: LV2
    // hosts send the transport only when it changes.
    if (const auto rolling = readHostRolling())
    {
        if (*rolling && ! transport.rolling && resetOnPlayStart)
            ++transport.playStarts;

        transport.rolling = *rolling;
        transport.hasRolled = transport.hasRolled || *rolling;
    }

    // Until the host has played once, a stopped transport cannot be told
    // from a host that has none, and the audio is measured as it comes.
    const bool held = measureOnlyWhilePlaying && transport.hasRolled && ! transport.rolling;
    waitingForPlayback = held;
    return { transport.playStarts, held };
}

std::optional<bool> ZEVOLoudnessProcessor::readHostRolling() const
{
    auto* playHead = getPlayHead();

    if (playHead == nullptr)
        return {};

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return {};

    return position->getIsPlaying() || position->getIsRecording();
}

bool ZEVOLoudnessProcessor::queueBlocks (const juce::AudioBuffer<float>& buffer, std::uint64_t token,
                                         TransportMark mark, bool offline)
{
    const int count = buffer.getNumSamples();
    int written = 0;

    while (written < count)
    {
        if (offline && ring.getNumQueued() >= offlineQueueLimit && ! waitForRoom())
            break;

        const int index = ring.prepareToWrite();
        if (index < 0)
            break;

        auto& block = ring[index];
        const int n = std::min (count - written, AudioBlock::maxFrames);
        block.resetToken = token;
        block.playStarts = mark.playStarts;
        block.held = mark.held;
        block.numFrames = n;
        copyFrames (buffer, written, n, block.samples);
        ring.finishedWrite();
        written += n;
    }

    if (written == count)
        return true;

    droppedFrames += (std::uint64_t) (count - written);
    return false;
}

void ZEVOLoudnessProcessor::copyFrames (const juce::AudioBuffer<float>& buffer, int start, int numFrames, float* interleaved) const
{
    const float* first = buffer.getReadPointer (0, start);

    if (numChannels == 1)
        std::copy (first, first + numFrames, interleaved);
    else if (numChannels == 2)
        interleaveStereo (first, buffer.getReadPointer (1, start), numFrames, interleaved);
    else
        interleaveSurround (buffer, start, numFrames, interleaved);
}

void ZEVOLoudnessProcessor::interleaveSurround (const juce::AudioBuffer<float>& buffer, int start, int numFrames, float* interleaved) const
{
    const float* channels[MeterSnapshot::maxChannels] {};

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getReadPointer (c, start);

    switch (numChannels)
    {
        case 5:  ::interleaveSurround<5> (channels, numFrames, interleaved); break;
        case 6:  ::interleaveSurround<6> (channels, numFrames, interleaved); break;
        case 7:  ::interleaveSurround<7> (channels, numFrames, interleaved); break;
        default: ::interleaveSurround<8> (channels, numFrames, interleaved); break;
    }
}

bool ZEVOLoudnessProcessor::waitForRoom()
{
    // The stall clock runs from here and restarts whenever the analysis moves.
    OfflineWait wait { analysisProgress.load(), juce::Time::getMillisecondCounterHiRes() };
    offlineWaiting = true;
    analysisWakeEvent.signal();

    bool roomMade = true;
    while (roomMade && ring.getNumQueued() > offlineResumeLevel)
        roomMade = offlineWaitStep (wait);

    offlineWaiting = false;
    return roomMade;
}

bool ZEVOLoudnessProcessor::offlineWaitStep (OfflineWait& wait)
{
    if (! analysisActive || ! isThreadRunning() || analysisFailed)
        return false;

    const std::uint64_t progress = analysisProgress;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (progress != wait.lastProgress)
        wait = { progress, now };

    if (now - wait.stallStart > stallTimeoutMs)
    {
        analysisFailed = true;
        return false;
    }

    analysisProgressEvent.wait (2.0);
    return true;
}

//==============================================================================
void ZEVOLoudnessProcessor::run()
{
    AnalysisPass pass;
    startMeasurement (pass);

    for (;;)
    {
        if (resetToken != pass.currentToken)
        {
            pass.currentToken = resetToken;
            restartMeasurement (pass);
        }

        if (analyseNextBlock (pass))
            continue;

        answerFlushOrPause (pass);

        if (threadShouldExit())
            break;

        analysisWakeEvent.wait (3.0);
    }

    publishFinalReading (pass);
}

std::uint64_t ZEVOLoudnessProcessor::stepEndFrame (std::uint64_t stepIndex) const
{
    return (std::uint64_t) std::llround ((double) stepIndex * sampleRate / 10.0);
}

void ZEVOLoudnessProcessor::startMeasurement (AnalysisPass& pass)
{
    analysisFailed = ! pass.analyzer.prepare (sampleRate, numChannels);
    pass.stepIndex = 1;
    pass.stepTarget = stepEndFrame (1);
    pass.dirty = false;
    pass.heldLevels = IntervalLevels ((unsigned int) numChannels);
}

void ZEVOLoudnessProcessor::restartMeasurement (AnalysisPass& pass)
{
    startMeasurement (pass);

    framesAnalysed = 0;
    droppedFrames = 0;
    invalidSamples = 0;
    publishReading (MeterSnapshot::cleared(), {});
    clearHistory();
    announceProgress();
}

bool ZEVOLoudnessProcessor::analyseNextBlock (AnalysisPass& pass)
{
    const int index = ring.prepareToRead();
    if (index < 0)
        return false;

    const auto& block = ring[index];

    // A play start restarts the measurement exactly at the first block it played.
    if (block.playStarts != pass.playStarts)
    {
        pass.playStarts = block.playStarts;
        restartMeasurement (pass);
    }

    if (block.resetToken == pass.currentToken && ! analysisFailed)
    {
        if (block.held)
            showHeldBlock (pass, block);
        else
            measureBlock (pass, block);
    }

    ring.finishedRead();
    ++analysisProgress;

    // A waiting offline callback resumes once, when half its queue is free.
    if (ring.getNumQueued() == offlineResumeLevel)
        wakeOfflineCallback();

    return true;
}

void ZEVOLoudnessProcessor::measureBlock (AnalysisPass& pass, const AudioBlock& block)
{
    const int frames = block.numFrames;
    invalidSamples += (std::uint64_t) copyReplacingNonFinite (block, pass.work);

    for (int pos = 0; pos < frames && resetToken == pass.currentToken && ! analysisFailed;)
    {
        // No piece crosses a 100 ms step, so every step is measured exactly at its frame.
        const auto framesToStep = pass.stepTarget - framesAnalysed;
        const int piece = (int) std::min ((std::uint64_t) (frames - pos), framesToStep);

        if (! pass.analyzer.addFrames (pass.work + pos * numChannels, piece))
        {
            analysisFailed = true;
            return;
        }

        pos += piece;
        const std::uint64_t total = framesAnalysed += (std::uint64_t) piece;
        pass.dirty = true;

        if (total == pass.stepTarget)
            completeStep (pass);
    }
}

void ZEVOLoudnessProcessor::showHeldBlock (AnalysisPass& pass, const AudioBlock& block)
{
    // What was measured of the interval before the stop is shown once.
    if (pass.dirty)
        publishProvisionalReading (pass);

    // Held audio only moves the level display, at the pace of the measured one.
    copyReplacingNonFinite (block, pass.work);
    pass.heldLevels.add (pass.work, block.numFrames);

    if (pass.heldLevels.getNumFrames() < stepEndFrame (1))
        return;

    auto record = getSnapshot();
    pass.heldLevels.readInto (record);
    setSnapshot (record);
    pass.heldLevels.clear();
}

int ZEVOLoudnessProcessor::copyReplacingNonFinite (const AudioBlock& block, float* work) const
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

void ZEVOLoudnessProcessor::completeStep (AnalysisPass& pass)
{
    MeterSnapshot record;
    pass.analyzer.measure (record, true);
    publishReading (record, pass.analyzer.getRangeBounds());
    pass.dirty = false;
    appendHistoryPoint (record);

    ++pass.stepIndex;
    pass.stepTarget = stepEndFrame (pass.stepIndex);
}

void ZEVOLoudnessProcessor::answerFlushOrPause (AnalysisPass& pass)
{
    // A request is answered only if no block arrived after the ring was found
    // empty: a callback queues its blocks before it asks.
    const std::uint64_t request = flushRequests;
    if ((request <= flushesDone && ! (paused && pass.dirty)) || ring.getNumQueued() != 0)
        return;

    publishProvisionalReading (pass);
    flushesDone = request;
    announceProgress();
}

void ZEVOLoudnessProcessor::publishProvisionalReading (AnalysisPass& pass)
{
    if (framesAnalysed != 0 && ! analysisFailed)
    {
        MeterSnapshot provisional;
        pass.analyzer.measure (provisional, false);
        publishReading (provisional, pass.analyzer.getRangeBounds());
    }

    pass.dirty = false;
}

void ZEVOLoudnessProcessor::publishFinalReading (AnalysisPass& pass)
{
    if (framesAnalysed != 0 && ! analysisFailed)
    {
        MeterSnapshot record;
        pass.analyzer.measure (record, true);
        publishReading (record, pass.analyzer.getRangeBounds());
    }

    announceProgress();
    pass.analyzer.release();
}

void ZEVOLoudnessProcessor::announceProgress()
{
    ++analysisProgress;
    wakeOfflineCallback();
}

void ZEVOLoudnessProcessor::wakeOfflineCallback()
{
    if (offlineWaiting)
        analysisProgressEvent.signal();
}

//==============================================================================
MeterSnapshot ZEVOLoudnessProcessor::getSnapshot() const
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    return snapshot;
}

void ZEVOLoudnessProcessor::setSnapshot (const MeterSnapshot& newSnapshot)
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    snapshot = newSnapshot;
}

LoudnessRangeBounds ZEVOLoudnessProcessor::getRangeBounds() const
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    return rangeBounds;
}

void ZEVOLoudnessProcessor::publishReading (const MeterSnapshot& newSnapshot, const LoudnessRangeBounds& newBounds)
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    snapshot = newSnapshot;
    rangeBounds = newBounds;
}

void ZEVOLoudnessProcessor::silenceHistory()
{
    for (auto* ring : { &momentaryHistory, &shortTermHistory, &truePeakHistory })
        for (auto& point : *ring)
            point = MeterSnapshot::negativeInfinity;
}

void ZEVOLoudnessProcessor::clearHistory()
{
    silenceHistory();
    historyCount = 0;
    ++historyGeneration;
}

void ZEVOLoudnessProcessor::appendHistoryPoint (const MeterSnapshot& stepRecord)
{
    const std::uint64_t count = historyCount;
    const auto index = (size_t) (count % historyLength);
    momentaryHistory[index] = stepRecord.momentaryLufs;
    shortTermHistory[index] = stepRecord.shortTermLufs;
    truePeakHistory[index] = stepRecord.intervalTruePeakDbtp;
    historyCount = count + 1;
}

//==============================================================================
double ZEVOLoudnessProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZEVOLoudnessProcessor::acceptsMidi() const { return false; }
bool ZEVOLoudnessProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ZEVOLoudnessProcessor::createEditor()
{
    return new LoudnessEditor (*this);
}

bool ZEVOLoudnessProcessor::hasEditor() const { return true; }
int ZEVOLoudnessProcessor::getNumPrograms() { return 1; }
int ZEVOLoudnessProcessor::getCurrentProgram() { return 0; }
void ZEVOLoudnessProcessor::setCurrentProgram (int) {}
const juce::String ZEVOLoudnessProcessor::getProgramName (int) { return "Default"; }
void ZEVOLoudnessProcessor::changeProgramName (int, const juce::String&) {}

void ZEVOLoudnessProcessor::getStateInformation (juce::MemoryBlock& destData) { StoredState::write (*this, destData); }
void ZEVOLoudnessProcessor::setStateInformation (const void* data, int sizeInBytes) { StoredState::apply (*this, data, sizeInBytes); }

bool ZEVOLoudnessProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return SpeakerLayout::isMeasurable (input) && layouts.getMainOutputChannelSet() == input;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZEVOLoudnessProcessor();
}
