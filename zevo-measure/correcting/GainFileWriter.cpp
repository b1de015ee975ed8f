/*
 * Copies the audio of a reader into a JUCE format writer, block by block, with one gain applied. A
 * Format names the JUCE format, the bit depth, the kind of samples and the metadata, taken from
 * the original or chosen as lossless. whyNotWritable() and write() go through the same
 * createWriter() and keepsSampleFormat(), the first on a stream in memory, so a format can be
 * refused before a file is created. Integer copies pass through quantise(); floating-point copies
 * take the gain directly.
 */
#include "GainFileWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // The size also shapes the dither of files with several channels, because quantise() draws a
    // whole block for one channel before the next. Another size would change the samples written.
    constexpr int framesPerBlock = 16384;

    // The same dither for the same file on every run and machine.
    constexpr juce::int64 ditherSeed = 0x5a45564f;

    const juce::StringArray rewritableFormats { "WAV file", "AIFF file", "FLAC file" };

    // Looks for the option that the format itself labels as default and falls back to index 0,
    // which also serves formats without options.
    int defaultQualityOption (juce::AudioFormat& format)
    {
        const auto options = format.getQualityOptions();

        for (int i = 0; i < options.size(); ++i)
            if (options[i].containsIgnoreCase ("default"))
                return i;

        return 0;
    }

    // The format returned belongs to the manager and is valid only as long as the manager lives.
    juce::AudioFormat* formatNamed (juce::AudioFormatManager& formats, const juce::String& name)
    {
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            if (formats.getKnownFormat (i)->getFormatName() == name)
                return formats.getKnownFormat (i);

        return nullptr;
    }

    /** The metadata the framework's reader of the file's format finds in it:
        it reads the header again from the start of the checked reader's own
        stream, which it must neither keep nor close. */
    juce::StringPairArray metadataOf (CheckedAudioReader& reader)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formatNamed (formats, reader.getFormatName());

        if (format == nullptr)
            return {};

        auto& stream = *reader.input;
        const auto position = stream.getPosition();
        stream.setPosition (0);
        // With false, JUCE leaves the stream open when it cannot parse the header; the stream
        // still belongs to the checked reader.
        const std::unique_ptr<juce::AudioFormatReader> parsed (format->createReaderFor (&stream, false));
        const auto metadata = parsed != nullptr ? parsed->metadataValues : juce::StringPairArray();

        // A JUCE reader deletes its input when it is destroyed. Clearing the pointer first keeps
        // the checked reader's stream alive.
        if (parsed != nullptr)
            parsed->input = nullptr;

        // The checked reader shares this stream, so it has to find it where it left it.
        stream.setPosition (position);
        return metadata;
    }

    /** Applies the gain and rounds to the bit depth with TPDF dither (the
        difference of two uniform values, spanning two steps), giving the
        samples as left-aligned 32-bit integers, as writers take them. */
    void quantise (const float* samples, int* integers, int frames, double gain, int bits, juce::Random& random)
    {
        // At 16 bits scale is 32768 and step is 65536: a sample of 0.5 at a gain of 1 gives level
        // 16384 before dither, and 1073741824 once left-aligned.
        const double scale = std::ldexp (1.0, bits - 1);
        const double step = std::ldexp (1.0, 32 - bits);

        for (int i = 0; i < frames; ++i)
        {
            // Added after scaling, so it is measured in steps of the target depth and lies between
            // -1 and 1.
            const double dither = random.nextDouble() - random.nextDouble();
            // Two's complement has one step less above zero than below, so 16-bit levels stop at
            // 32767 and -32768. Without the limit, a sample raised past full scale would overflow
            // the integer.
            const double level = juce::jlimit (-scale, scale - 1.0, std::round (samples[i] * gain * scale + dither));
            integers[i] = (int) (level * step);
        }
    }
}

GainFileWriter::Format GainFileWriter::Format::of (CheckedAudioReader& reader)
{
    return { reader.getFormatName(), (int) reader.bitsPerSample, reader.storesFloatingPoint(), metadataOf (reader) };
}

GainFileWriter::Format GainFileWriter::Format::lossless (const juce::String& extension)
{
    // Any text but "flac" takes the WAV branch, even an empty one, which copyFormatFor() rules out
    // before it calls this.
    return extension == "flac" ? Format { "FLAC file", 24, false, {} } : Format { "WAV file", 32, true, {} };
}

// The reader is held by reference and must outlive this object. The manager needs its formats
// registered before findFormat() can find one.
GainFileWriter::GainFileWriter (const Format& formatToWrite, juce::AudioFormatReader& originalSamples)
    : format (formatToWrite),
      samples (originalSamples),
      formats (std::make_unique<juce::AudioFormatManager>())
{
    formats->registerBasicFormats();
}

juce::String GainFileWriter::whyNotWritable() const
{
    if (! rewritableFormats.contains (format.name))
        return format.name + " cannot be written";

    // Creating a real writer on memory shows whether the format accepts this sample rate, channel
    // count and bit depth, without touching the disk.
    std::unique_ptr<juce::OutputStream> probe = std::make_unique<juce::MemoryOutputStream>();
    const auto writer = createWriter (probe);

    if (writer != nullptr && keepsSampleFormat (*writer))
        return {};

    return juce::String (format.bitsPerSample) + "-bit " + (format.floatingPoint ? "floating-point" : "integer")
           + " samples cannot be written as " + format.name.upToLastOccurrenceOf (" file", false, false) + " again";
}

bool GainFileWriter::write (std::unique_ptr<juce::OutputStream> stream, double gain, juce::int64 frames) const
{
    // A null stream, as createOutputStream() returns on failure, gives no writer and ends in false
    // below.
    const auto writer = createWriter (stream);

    if (writer == nullptr || ! keepsSampleFormat (*writer))
        return false;

    const int channels = (int) samples.numChannels;
    juce::AudioBuffer<float> block (channels, framesPerBlock);
    // One buffer holds all channels one after the other, so the second channel starts at element
    // 16384. The list of channel pointers ends with a null.
    std::vector<int> integers ((size_t) (channels * framesPerBlock));
    std::vector<int*> integerChannels ((size_t) channels + 1, nullptr);
    for (int c = 0; c < channels; ++c)
        integerChannels[(size_t) c] = integers.data() + c * framesPerBlock;

    // Created anew for each call, so a repeated attempt at a lower gain starts from the same
    // dither sequence.
    juce::Random random (ditherSeed);
    int count = 0;

    // A decoder may find the audio ending before the length it was given, or
    // know its length only once it gets there: each block asks for no more
    // than the reader holds at that moment.
    for (juce::int64 position = 0; position < std::min (frames, samples.lengthInSamples); position += count)
    {
        // For 40000 frames the blocks are 16384, 16384 and 7232 long.
        count = (int) std::min ((juce::int64) framesPerBlock, std::min (frames, samples.lengthInSamples) - position);
        samples.read (&block, 0, count, position, true, true);
        // The read itself may have shortened the reader's length. Taking the count again keeps
        // frames past the real end out of the copy.
        count = (int) std::min ((juce::int64) count, samples.lengthInSamples - position);

        if (writer->isFloatingPoint())
        {
            // No limit is applied here: floating-point samples may go above full scale without
            // being clipped.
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

    // A copy that ended early counts as written here; its length is checked when FileNormalizer
    // measures it.
    return true;
}

std::unique_ptr<juce::AudioFormatWriter> GainFileWriter::createWriter (std::unique_ptr<juce::OutputStream>& stream) const
{
    auto* writerFormat = findFormat();

    if (writerFormat == nullptr || stream == nullptr)
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (writerFormat->createWriterFor (stream.get(), samples.sampleRate, samples.numChannels,
                                                                                    format.bitsPerSample, format.metadata,
                                                                                    defaultQualityOption (*writerFormat)));
    // The writer deletes the stream from here on. When no writer was created the caller's pointer
    // keeps it, so it has one owner in either case.
    if (writer != nullptr)
        stream.release();

    return writer;
}

juce::AudioFormat* GainFileWriter::findFormat() const
{
    return formatNamed (*formats, format.name);
}

// Asks the writer what it will store rather than trusting the request. The depth alone is not
// enough, as 32 bits can be integer or floating-point.
bool GainFileWriter::keepsSampleFormat (const juce::AudioFormatWriter& writer) const
{
    return writer.getBitsPerSample() == format.bitsPerSample && writer.isFloatingPoint() == format.floatingPoint;
}
