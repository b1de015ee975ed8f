#include "ZEVOLoudnessProcessor.h"

#include "StoredState.h"

#include "analysis/MeasurableFormat.h"
#include "analysis/SpeakerLayout.h"
#include "editor/LoudnessEditor.h"

ZEVOLoudnessProcessor::ZEVOLoudnessProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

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
    releaseResources();

    const int numChannels = getTotalNumInputChannels();
    handOff.prepare (numChannels);
    audioCallback.prepare (numChannels);
    worker.prepare (newSampleRate, numChannels);
    status.clearCounts();

    const bool valid = MeasurableFormat::isMeasurable (newSampleRate, numChannels);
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
    audioCallback.process (buffer, getPlayHead(), isNonRealtime());
}

//==============================================================================
MeterFrame ZEVOLoudnessProcessor::takeFrame() const
{
    return { readings.get(), history.readLatest(), settings.load(), status.load(), getTotalNumInputChannels() };
}

void ZEVOLoudnessProcessor::togglePause()
{
    status.setPaused (! status.isPaused());
}

void ZEVOLoudnessProcessor::requestReset()
{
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
