#include "LoudnessEditor.h"

#include "processor/ZEVOLoudnessProcessor.h"

LoudnessEditor::LoudnessEditor (ZEVOLoudnessProcessor& processor)
    : juce::AudioProcessorEditor (processor), processorRef (processor)
{
    setSize (1040, 680);
}

void LoudnessEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff070b12));
}
