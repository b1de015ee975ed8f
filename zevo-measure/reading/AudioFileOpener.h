#pragma once

#include "reading/checked/CheckedAudioReader.h"

#include <memory>

/** Opens an audio file for measuring, chosen by its contents: WAV, AIFF, FLAC
    and Ogg Vorbis through the tool's own readers, after checking that the
    header describes audio that can be read exactly, and everything else
    through FFmpeg's libraries. */
class AudioFileOpener
{
public:
    struct Opened
    {
        /** Null when the file cannot be read; problem then says why. */
        std::unique_ptr<CheckedAudioReader> reader;
        juce::String problem;
    };

    /** Opens the audioStream-th audio stream of the file, from 1. */
    static Opened open (const juce::File&, int audioStream = 1);
    static Opened open (std::unique_ptr<juce::InputStream>, int audioStream = 1);

    /** Reads a stream that cannot seek, such as a pipe, through FFmpeg. */
    static Opened openUnseekable (std::unique_ptr<juce::InputStream>, int audioStream = 1);

private:
    enum class Kind { wav, aiff, flac, vorbis, other };
    static Kind recognise (juce::InputStream&);

    template <typename Header>
    static Opened openUncompressed (std::unique_ptr<juce::InputStream>, const juce::String& formatName);

    template <typename Reader, typename... Options>
    static Opened openDecoded (std::unique_ptr<juce::InputStream>, Options...);
};
