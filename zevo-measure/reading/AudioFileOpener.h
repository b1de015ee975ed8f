#pragma once

#include "CheckedAudioReader.h"

#include <memory>

/** Opens a WAV, AIFF, FLAC or Ogg Vorbis file for measuring, chosen by its
    contents, after checking that its header describes audio that can be read
    exactly. */
class AudioFileOpener
{
public:
    struct Opened
    {
        /** Null when the file cannot be read; problem then says why. */
        std::unique_ptr<CheckedAudioReader> reader;
        juce::String problem;
    };

    static Opened open (const juce::File&);
    static Opened open (std::unique_ptr<juce::InputStream>);

private:
    template <typename Header>
    static Opened openUncompressed (std::unique_ptr<juce::InputStream>, const juce::String& formatName);

    template <typename Reader>
    static Opened openDecoded (std::unique_ptr<juce::InputStream>);
};
