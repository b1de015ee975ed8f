#pragma once

#include "analysis/SpeakerLayout.h"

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

    /** The codec and the container by their short names ("mp3", "aac", "pcm";
        "mp3", "mp4", "wav"), and whether the codec discards part of the audio. */
    const juce::String& getCodecName() const { return codecName; }
    const juce::String& getContainerName() const { return containerName; }
    bool isLossy() const { return lossy; }

    /** The speaker of each channel as the file or its decoder states it; empty
        when it states none. */
    const SpeakerLayout& getStatedLayout() const { return statedLayout; }

    /** The channel mask the file states (WAV, FLAC's tag, FFmpeg's native layout), 0 when
        it states none; set even when it names another number of speakers than there are channels. */
    std::uint64_t getStatedChannelMask() const { return statedChannelMask; }

    /** Whether the file stores floating-point samples, at bitsPerSample bits;
        the reader hands out floating point whatever the file stores. */
    bool storesFloatingPoint() const { return floatingPointStored; }

    /** Stands for the length of a stream whose header does not state it. */
    static constexpr juce::int64 unstatedLength = (juce::int64) 1 << 40;

protected:

    /** The decoder found the end of the audio at this frame. */
    void endAt (juce::int64 frame);
    bool hasEnded() const { return ended; }

    /** The length the header states; negative when it states none. */
    juce::int64 claimedLength = -1;

    juce::String codecName, containerName;
    bool lossy = false;
    SpeakerLayout statedLayout;
    std::uint64_t statedChannelMask = 0;
    bool floatingPointStored = false;

private:
    bool ended = false;
};
