/*
 * Maps a number of inputs to the layouts on offer, and a remembered layout name back to one of
 * them.
 */
#include "LiveInputLayout.h"

#include "analysis/SpeakerLayout.h"

juce::Array<juce::AudioChannelSet> LiveInputLayout::choicesFor (int numInputs)
{
    return SpeakerLayout::offeredWith (numInputs);
}

juce::AudioChannelSet LiveInputLayout::choose (int numInputs, const juce::String& chosen)
{
    const auto choices = choicesFor (numInputs);

    // A name remembered from other inputs, say "5.1" when there are now two, matches nothing here
    // and gives way to the first choice.
    for (const auto& choice : choices)
        if (nameOf (choice) == chosen)
            return choice;

    return choices.isEmpty() ? juce::AudioChannelSet::disabled() : choices.getFirst();
}

juce::String LiveInputLayout::nameOf (const juce::AudioChannelSet& set)
{
    return SpeakerLayout::of (set).getName();
}

juce::String LiveInputLayout::countsThatMakeOne()
{
    juce::StringArray counts;

    for (int n = 1; n <= SpeakerLayout::maxChannels; ++n)
        if (! choicesFor (n).isEmpty())
            counts.add (juce::String (n));

    // The last count is taken off the list so that "or" can stand before it.
    const auto last = counts[counts.size() - 1];
    counts.remove (counts.size() - 1);
    return counts.joinIntoString (", ") + " or " + last;
}
