#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** A reader that knows how much audio its header claims and whether what it
    decoded was sound. A decoder that finds the audio ending early lowers
    lengthInSamples to where it ended, so a reader that asks again stops there. */
class CheckedAudioReader : public juce::AudioFormatReader
{
public:
    CheckedAudioReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat);

    /** Empty while everything read so far decoded cleanly, otherwise what was
        damaged and where the first damage lies. */
    virtual juce::String getDamage() const { return {}; }

    /** Empty when the file holds all the audio its header claims, otherwise a
        warning that says how much it holds. Final once everything is read. */
    juce::String getShortfall() const;

protected:
    /** The length the header states; negative when it states none. */
    juce::int64 claimedLength = -1;
};
