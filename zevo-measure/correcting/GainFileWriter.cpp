#include "GainFileWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr int framesPerBlock = 16384;

    // The same dither for the same file on every run and machine.
    constexpr juce::int64 ditherSeed = 0x5a45564f;

    const juce::StringArray rewritableFormats { "WAV file", "AIFF file", "FLAC file" };

    int defaultQualityOption (juce::AudioFormat& format)
    {
        const auto options = format.getQualityOptions();

        for (int i = 0; i < options.size(); ++i)
            if (options[i].containsIgnoreCase ("default"))
                return i;

        return 0;
    }

    /** Applies the gain and rounds to the bit depth with TPDF dither (the
        difference of two uniform values, spanning two steps), giving the
        samples as left-aligned 32-bit integers, as writers take them. */
    void quantise (const float* samples, int* integers, int frames, double gain, int bits, juce::Random& random)
    {
        const double scale = std::ldexp (1.0, bits - 1);
        const double step = std::ldexp (1.0, 32 - bits);

        for (int i = 0; i < frames; ++i)
        {
            const double dither = random.nextDouble() - random.nextDouble();
            const double level = juce::jlimit (-scale, scale - 1.0, std::round (samples[i] * gain * scale + dither));
            integers[i] = (int) (level * step);
        }
    }
}

GainFileWriter::GainFileWriter (juce::AudioFormatReader& originalFormat, juce::AudioFormatReader& originalSamples)
    : original (originalFormat),
      samples (originalSamples),
      formats (std::make_unique<juce::AudioFormatManager>())
{
    formats->registerBasicFormats();
}

juce::String GainFileWriter::whyNotWritable() const
{
    const auto formatName = original.getFormatName();

    if (! rewritableFormats.contains (formatName))
        return formatName.containsIgnoreCase ("ogg") ? "Ogg Vorbis is lossy and is not encoded again"
                                                     : formatName + " cannot be written";

    std::unique_ptr<juce::OutputStream> probe = std::make_unique<juce::MemoryOutputStream>();
    const auto writer = createWriter (probe);

    if (writer != nullptr && keepsSampleFormat (*writer))
        return {};

    return juce::String (original.bitsPerSample) + "-bit " + (original.usesFloatingPointData ? "floating-point" : "integer")
           + " samples cannot be written as " + formatName.upToLastOccurrenceOf (" file", false, false) + " again";
}

bool GainFileWriter::write (std::unique_ptr<juce::OutputStream> stream, double gain, juce::int64 frames) const
{
    const auto writer = createWriter (stream);

    if (writer == nullptr || ! keepsSampleFormat (*writer))
        return false;

    const int channels = (int) original.numChannels;
    juce::AudioBuffer<float> block (channels, framesPerBlock);
    std::vector<int> integers ((size_t) (channels * framesPerBlock));
    std::vector<int*> integerChannels ((size_t) channels + 1, nullptr);
    for (int c = 0; c < channels; ++c)
        integerChannels[(size_t) c] = integers.data() + c * framesPerBlock;

    juce::Random random (ditherSeed);

    for (juce::int64 position = 0; position < frames; position += framesPerBlock)
    {
        const int count = (int) std::min ((juce::int64) framesPerBlock, frames - position);
        samples.read (&block, 0, count, position, true, true);

        if (writer->isFloatingPoint())
        {
            block.applyGain (0, count, (float) gain);
            if (! writer->writeFromAudioSampleBuffer (block, 0, count))
                return false;
            continue;
        }

        for (int c = 0; c < channels; ++c)
            quantise (block.getReadPointer (c), integerChannels[(size_t) c], count, gain, writer->getBitsPerSample(), random);

        if (! writer->write (const_cast<const int**> (integerChannels.data()), count))
            return false;
    }

    return true;
}

std::unique_ptr<juce::AudioFormatWriter> GainFileWriter::createWriter (std::unique_ptr<juce::OutputStream>& stream) const
{
    auto* format = findFormat();

    if (format == nullptr || stream == nullptr)
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), original.sampleRate, original.numChannels,
                                                                              (int) original.bitsPerSample, original.metadataValues,
                                                                              defaultQualityOption (*format)));
    if (writer != nullptr)
        stream.release();

    return writer;
}

juce::AudioFormat* GainFileWriter::findFormat() const
{
    for (int i = 0; i < formats->getNumKnownFormats(); ++i)
        if (formats->getKnownFormat (i)->getFormatName() == original.getFormatName())
            return formats->getKnownFormat (i);

    return nullptr;
}

bool GainFileWriter::keepsSampleFormat (const juce::AudioFormatWriter& writer) const
{
    return writer.getBitsPerSample() == (int) original.bitsPerSample && writer.isFloatingPoint() == original.usesFloatingPointData;
}
