/*
 * Reads uncompressed samples as floats by seeking to the wanted frame, reading raw bytes in pieces
 * and passing them to one conversion function. That function is chosen once, in the constructor,
 * from the sample width, byte order and encoding of the layout, so the inner loop makes no such
 * choices. The raw byte buffer and the target pointers belong to the reader and are overwritten by
 * each piece, so two reads on the same reader must not overlap.
 */
#include "PcmFileReader.h"

#include <cstring>

namespace
{
    // Bytes read from the file at a time, whatever the frame size.
    constexpr int readSize = 1 << 16;

    /** One sample of Bytes bytes, assembled most significant byte first. */
    template <int Bytes, bool BigEndian>
    juce::uint64 rawSample (const char* p)
    {
        juce::uint64 raw = 0;
        // The index runs from the most significant byte in either order: the little-endian bytes
        // 34 12 and the big-endian bytes 12 34 both give 0x1234.
        for (int k = 0; k < Bytes; ++k)
            raw = (raw << 8) | (unsigned char) p[BigEndian ? k : Bytes - 1 - k];
        return raw;
    }

    template <int Bytes, bool BigEndian, PcmLayout::Encoding Encoding>
    float decode (const char* p)
    {
        const auto raw = rawSample<Bytes, BigEndian> (p);

        if constexpr (Encoding == PcmLayout::Encoding::floatingPoint)
        {
            if constexpr (Bytes == 4)
            {
                float value;
                const auto bits = (juce::uint32) raw;
                // Copies the bit pattern, as a cast would convert the integer's value instead.
                std::memcpy (&value, &bits, sizeof (value));
                return value;
            }
            else
            {
                double value;
                std::memcpy (&value, &raw, sizeof (value));
                return (float) value;
            }
        }
        else if constexpr (Encoding == PcmLayout::Encoding::unsignedInteger)
        {
            // Unsigned samples rest at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives about 0.992.
            return ((float) raw - 128.0f) / 128.0f;
        }
        else
        {
            // Shifted to the top of 64 bits, so the sign comes along; 2^-63 scales to -1..1.
            const auto value = (juce::int64) (raw << (64 - 8 * Bytes));
            // For the 16-bit value 0xC000 the shift is 48, which gives -2^62 and so -0.5. The
            // product is formed in double and rounded to float only at the end.
            return (float) ((double) value * 0x1p-63);
        }
    }

    template <int Bytes, bool BigEndian, PcmLayout::Encoding Encoding>
    void convertFrames (const char* bytes, int frames, int bytesPerFrame, float* const* channels, int numChannels)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            if (channels[c] == nullptr)
                continue;

            // Samples are interleaved, so a channel starts c samples into the first frame and
            // moves on by a whole frame: in 16-bit stereo, channel 1 reads bytes 2, 6, 10 and so
            // on.
            const char* p = bytes + c * Bytes;
            for (int f = 0; f < frames; ++f, p += bytesPerFrame)
                channels[c][f] = decode<Bytes, BigEndian, Encoding> (p);
        }
    }

    template <bool BigEndian>
    PcmFileReader::Converter integerConverter (int bytes, bool isSigned)
    {
        using E = PcmLayout::Encoding;
        switch (bytes)
        {
            // Only 8-bit samples come in both forms; the wider ones are converted as signed
            // whatever isSigned says.
            case 1:  return isSigned ? convertFrames<1, BigEndian, E::signedInteger> : convertFrames<1, BigEndian, E::unsignedInteger>;
            case 2:  return convertFrames<2, BigEndian, E::signedInteger>;
            case 3:  return convertFrames<3, BigEndian, E::signedInteger>;
            default: return convertFrames<4, BigEndian, E::signedInteger>;
        }
    }

    template <bool BigEndian>
    PcmFileReader::Converter converterFor (const PcmLayout& layout)
    {
        using E = PcmLayout::Encoding;
        const int bytes = layout.bitsPerSample / 8;

        if (layout.encoding == E::floatingPoint)
            return bytes == 4 ? convertFrames<4, BigEndian, E::floatingPoint> : convertFrames<8, BigEndian, E::floatingPoint>;

        return integerConverter<BigEndian> (bytes, layout.encoding == E::signedInteger);
    }
}

// The bytes per frame divide the read size, so the layout must have passed its checks first.
// Stereo at 16 bits gives 65536 / 4 = 16384 frames a read, and a frame larger than the read size
// still gets one.
PcmFileReader::PcmFileReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat, const PcmLayout& layoutToRead)
    : CheckedAudioReader (sourceStream, nameOfFormat),
      layout (layoutToRead),
      convert (converterFor (layoutToRead)),
      framesPerRead (juce::jmax (1, readSize / layoutToRead.bytesPerFrame())),
      targets ((size_t) layoutToRead.channels)
{
    sampleRate = layout.sampleRate;
    bitsPerSample = (unsigned int) layout.bitsPerSample;
    numChannels = (unsigned int) layout.channels;
    lengthInSamples = layout.frames;

    statedChannelMask = layout.channelMask;
    // A mask of 0 names no speakers, so the stated layout is then left as it was.
    if (layout.channelMask != 0)
        statedLayout = SpeakerLayout::fromWaveChannelMask (layout.channelMask, layout.channels);
    claimedLength = layout.claimedFrames;
    usesFloatingPointData = true;
    floatingPointStored = layout.encoding == PcmLayout::Encoding::floatingPoint;
    codecName = "pcm";
    // Takes the first word of the format's name, so "AIFF file" becomes "aiff".
    containerName = nameOfFormat.upToFirstOccurrenceOf (" ", false, false).toLowerCase();
    bytes.malloc ((size_t) framesPerRead * (size_t) layout.bytesPerFrame());
}

PcmFileReader::Converter PcmFileReader::converterFor (const PcmLayout& layout)
{
    // The leading :: reaches the template above, which this member's own name would otherwise
    // hide.
    return layout.bigEndian ? ::converterFor<true> (layout) : ::converterFor<false> (layout);
}

bool PcmFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                 juce::int64 startSampleInFile, int numSamples)
{
    // Silences the part of the request beyond the last frame and shortens numSamples to match, so
    // the loop below deals only with frames the file holds.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    const int channelsToFill = juce::jmin (numDestChannels, layout.channels);
    const int frameBytes = layout.bytesPerFrame();

    for (int done = 0; done < numSamples;)
    {
        const int frames = juce::jmin (numSamples - done, framesPerRead);
        const int bytesWanted = frames * frameBytes;

        // The position is worked out in 64 bits because startSampleInFile is: with data at 44 and
        // 4-byte frames, frame 1000 lies at 4044.
        if (! input->setPosition (layout.dataStart + (startSampleInFile + done) * frameBytes))
            return false;

        const int bytesRead = input->read (bytes, bytesWanted);
        // After a short or failed read the rest of the buffer is zeroed, so that bytes left from
        // the previous piece are not converted again.
        std::memset (bytes + juce::jmax (0, bytesRead), 0, (size_t) (bytesWanted - juce::jmax (0, bytesRead)));

        // The int pointers really hold floats, as usesFloatingPointData announces. Null channels
        // stay null so that the converter skips them, and the offset moves on with each piece.
        for (int c = 0; c < channelsToFill; ++c)
            targets[(size_t) c] = destChannels[c] == nullptr ? nullptr : reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done;

        convert (bytes, frames, frameBytes, targets.data(), channelsToFill);
        done += frames;
    }

    return true;
}
