#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The layout the app meters its inputs in: one the plug-in offers with as
    many channels as there are inputs. Eight and ten inputs have two (7.1 and
    5.1.2, 5.1.4 and 7.1.2): the one chosen last counts. */
class LiveInputLayout
{
public:
    /** The layouts open to that many inputs; empty when none has that count. */
    static juce::Array<juce::AudioChannelSet> choicesFor (int numInputs);

    /** The layout named `chosen` when it has that many channels, otherwise the
        first choice; a disabled set when there is none. */
    static juce::AudioChannelSet choose (int numInputs, const juce::String& chosen);

    /** "stereo", "5.1", "7.1.4", … */
    static juce::String nameOf (const juce::AudioChannelSet&);

    /** The input counts that make a layout, as the user reads them: "1, 2, 5, 6, 7, 8, 10, 12 or 16". */
    static juce::String countsThatMakeOne();
};
