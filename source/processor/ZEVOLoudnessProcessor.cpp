/*
 * Passes audio through while measuring it on a worker. Each block goes to the audio callback,
 * which leaves it in the hand-off; the worker reads from there and publishes readings and history,
 * and takeFrame collects those for display. The callback, worker and window share the members of
 * this object, so preparation stops the worker before it touches them. Host state covers the
 * settings, not the measurement.
 */
#include "ZEVOLoudnessProcessor.h"

#include "StoredState.h"

#include "analysis/MeasurableFormat.h"
#include "analysis/SpeakerLayout.h"
#include "editor/LoudnessEditor.h"

ZEVOLoudnessProcessor::ZEVOLoudnessProcessor (Layouts layoutsToTake)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      layouts (layoutsToTake)
{
}

// Destruction may come without a preceding releaseResources, so the worker is stopped here as
// well.
ZEVOLoudnessProcessor::~ZEVOLoudnessProcessor()
{
    worker.stop();
}

const juce::String ZEVOLoudnessProcessor::getName() const
{
    return "ZEVO Loudness Meter";
}

void ZEVOLoudnessProcessor::prepareToPlay (double newSampleRate, int)
{
    // The worker uses the hand-off, readings and history that are prepared and cleared below, so
    // it has to be stopped first. On the first call it has not been started yet.
    releaseResources();

    const int numChannels = getTotalNumInputChannels();
    const auto speakers = SpeakerLayout::of (getChannelLayoutOfBus (true, 0));
    handOff.prepare (numChannels);
    audioCallback.prepare (numChannels);
    worker.prepare (newSampleRate, speakers);
    status.clearCounts();

    // An input whose channel count differs from its speaker layout counts as failed, as does an
    // unmeasurable format; the worker then stays stopped.
    const bool valid = numChannels == speakers.size() && MeasurableFormat::isMeasurable (newSampleRate, speakers);
    status.setAnalysisFailed (! valid);
    readings.clear();
    history.clear();

    if (valid && ! worker.start())
        status.setAnalysisFailed (true);
}

void ZEVOLoudnessProcessor::releaseResources()
{
    worker.stop();
}

void ZEVOLoudnessProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A play head may be queried only during the block callback, so it is fetched anew for each
    // block.
    audioCallback.process (buffer, getPlayHead(), isNonRealtime());
}

//==============================================================================
MeterFrame ZEVOLoudnessProcessor::takeFrame() const
{
    // The parts are read one after another, not under a common lock, so they can stem from
    // slightly different moments.
    return { readings.get(), history.readLatest(), settings.load(), status.load(), getChannelLayoutOfBus (true, 0) };
}

void ZEVOLoudnessProcessor::togglePause()
{
    status.setPaused (! status.isPaused());
}

void ZEVOLoudnessProcessor::requestReset()
{
    // The reset travels through the hand-off because the running worker owns the writing of the
    // readings.
    handOff.requestReset();
}

//==============================================================================
double ZEVOLoudnessProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZEVOLoudnessProcessor::acceptsMidi() const { return false; }
bool ZEVOLoudnessProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ZEVOLoudnessProcessor::createEditor()
{
    return new LoudnessEditor (*this, *this);
}

bool ZEVOLoudnessProcessor::hasEditor() const { return true; }
int ZEVOLoudnessProcessor::getNumPrograms() { return 1; }
int ZEVOLoudnessProcessor::getCurrentProgram() { return 0; }
void ZEVOLoudnessProcessor::setCurrentProgram (int) {}
const juce::String ZEVOLoudnessProcessor::getProgramName (int) { return "Default"; }
void ZEVOLoudnessProcessor::changeProgramName (int, const juce::String&) {}

void ZEVOLoudnessProcessor::getStateInformation (juce::MemoryBlock& destData) { StoredState::write (settings, destData); }
void ZEVOLoudnessProcessor::setStateInformation (const void* data, int sizeInBytes) { StoredState::apply (settings, data, sizeInBytes); }

bool ZEVOLoudnessProcessor::isBusesLayoutSupported (const BusesLayout& buses) const
{
    // Output must equal input: stereo in with mono out is refused. With everyKnownSpeaker, a
    // layout that SpeakerLayout turns into a disabled channel set is refused too.
    const auto input = buses.getMainInputChannelSet();
    const bool taken = layouts == Layouts::everyKnownSpeaker ? ! SpeakerLayout::of (input).getChannelSet().isDisabled()
                                                             : SpeakerLayout::isMeasurable (input);
    return taken && buses.getMainOutputChannelSet() == input;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZEVOLoudnessProcessor();
}
