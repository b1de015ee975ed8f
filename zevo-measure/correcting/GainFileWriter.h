#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes a copy of an audio file with one gain applied and nothing else
    changed: the same format, sample rate, channels, sample format, bit depth
    and length, and the metadata the format's writer can store. Integer samples
    are rounded with triangular (TPDF) dither at their own bit depth; floating-
    point samples take the plain gain. */
class GainFileWriter
{
public:
    /** original describes the file as the framework reads it (format, sample
        format, metadata); its audio is read from samples, which reads the same
        file with the checks of the measurement. Both positioned anywhere. */
    GainFileWriter (juce::AudioFormatReader& original, juce::AudioFormatReader& samples);

    /** Why the file cannot be copied in its own format, or an empty text. */
    juce::String whyNotWritable() const;

    /** Writes the copy to the stream, which it takes over. False when a write failed. */
    bool write (std::unique_ptr<juce::OutputStream>, double gain, juce::int64 frames) const;

private:
    std::unique_ptr<juce::AudioFormatWriter> createWriter (std::unique_ptr<juce::OutputStream>&) const;
    juce::AudioFormat* findFormat() const;
    bool keepsSampleFormat (const juce::AudioFormatWriter&) const;

    juce::AudioFormatReader& original;
    juce::AudioFormatReader& samples;
    std::unique_ptr<juce::AudioFormatManager> formats;
};
