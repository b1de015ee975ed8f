#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZEVOLoudnessProcessor;

/** The plug-in window. */
class LoudnessEditor : public juce::AudioProcessorEditor
{
public:
    explicit LoudnessEditor (ZEVOLoudnessProcessor&);

    void paint (juce::Graphics&) override;

private:
    ZEVOLoudnessProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessEditor)
};
