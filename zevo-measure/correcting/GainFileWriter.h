#pragma once

#include "reading/checked/CheckedAudioReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes a copy of an audio file with one gain applied and nothing else
    changed: the same sample rate, channels and length, in the file's own
    format, sample format and bit depth with the metadata the format's writer
    can store, or in a lossless format chosen for it. Integer samples are
    rounded with triangular (TPDF) dither at their own bit depth; floating-
    point samples take the plain gain. */
class GainFileWriter
{
public:
    /** The format of the copy: a format of the framework by its name, and the sample format. */
    struct Format
    {
        juce::String name;
        int bitsPerSample = 0;
        bool floatingPoint = false;
        juce::StringPairArray metadata;

        /** The file's own format, as the checked reader read it, with the
            metadata the framework's reader of that format finds in the same
            stream (a WAV file's bext, iXML, cue ... chunks). */
        static Format of (CheckedAudioReader&);

        /** "flac" (24-bit integer) or "wav" (32-bit float), for copies of files
            whose own format is not written again. */
        static Format lossless (const juce::String& extension);
    };

    /** Writes the audio of samples, which reads the file with the checks of
        the measurement (positioned anywhere), in the format given. */
    GainFileWriter (const Format&, juce::AudioFormatReader& samples);

    /** Why the file cannot be copied in its own format, or an empty text. */
    juce::String whyNotWritable() const;

    /** Writes the copy to the stream, which it takes over. False when a write failed. */
    bool write (std::unique_ptr<juce::OutputStream>, double gain, juce::int64 frames) const;

private:
    std::unique_ptr<juce::AudioFormatWriter> createWriter (std::unique_ptr<juce::OutputStream>&) const;
    juce::AudioFormat* findFormat() const;
    bool keepsSampleFormat (const juce::AudioFormatWriter&) const;

    Format format;
    juce::AudioFormatReader& samples;
    std::unique_ptr<juce::AudioFormatManager> formats;
};
