/*
 * Decodes Ogg Vorbis to 32-bit floats with libvorbisfile, which pulls its bytes from a JUCE stream
 * through the static callbacks at the end. The constructor opens the stream and fills in the
 * properties, or sets a problem and stops. After that the base class drives the overrides:
 * moveTo() seeks, decodeMore() fetches a block and copyPending() copies samples out of it. Errors
 * the library reports, and jumps in its clock, go into the base class's damage record with the
 * frame where they were noticed.
 */
#include "VorbisFileReader.h"

#include "reading/checked/OggEnding.h"

namespace
{
    /** Vorbis's channel order: the front as cinemas order it (L C R), the LFE last. */
    SpeakerLayout vorbisLayout (int channels)
    {
        using Set = juce::AudioChannelSet;

        switch (channels)
        {
            case 3:  return { Set::left, Set::centre, Set::right };
            case 4:  return { Set::left, Set::right, Set::leftSurround, Set::rightSurround };
            case 5:
            case 6:
            case 8:  return SpeakerLayout::parse ("film", channels);
            // The position in this list is the channel index in the decoded data, so the LFE is
            // channel 6 here.
            case 7:  return { Set::left, Set::centre, Set::right, Set::leftSurroundSide, Set::rightSurroundSide,
                              Set::centreSurround, Set::LFE };
            default: return SpeakerLayout::fileDefault (channels);
        }
    }

    // The most frames asked of libvorbisfile at a time; it gives at most one packet's.
    constexpr int framesPerDecode = 65536;

    // The source is the stream pointer that the constructor passes to ov_open_callbacks().
    juce::InputStream& streamOf (void* source)
    {
        return *static_cast<juce::InputStream*> (source);
    }
}

VorbisFileReader::VorbisFileReader (juce::InputStream* sourceStream)
    : BlockDecodingReader (sourceStream, "Ogg-Vorbis file", "gap in the Ogg Vorbis stream", "gaps in the Ogg Vorbis stream")
{
    usesFloatingPointData = true;
    bitsPerSample = 32;
    codecName = "vorbis";
    containerName = "ogg";
    lossy = true;

    // Without a close callback ov_clear() leaves the stream alone, so it is not closed behind its
    // owner's back.
    const ov_callbacks callbacks { readBytes, seekBytes, nullptr, tellBytes };
    opened = ov_open_callbacks (input, &file, nullptr, 0, callbacks) == 0;
    const auto* info = opened ? ov_info (&file, -1) : nullptr;

    if (info == nullptr || info->channels < 1)
    {
        problem = "not a readable Ogg Vorbis stream";
        return;
    }

    sampleRate = (double) info->rate;
    numChannels = (unsigned int) info->channels;
    statedLayout = vorbisLayout (info->channels);
    // A negative total means that the length is unknown. It becomes -1 in claimedLength and
    // unstatedLength in lengthInSamples.
    const auto total = ov_pcm_total (&file, -1);
    claimedLength = total >= 0 ? (juce::int64) total : -1;
    lengthInSamples = total >= 0 ? (juce::int64) total : unstatedLength;

    if (sampleRate <= 0.0)
        problem = "the Vorbis header says a sample rate of " + juce::String (info->rate) + " Hz";
    else if (! OggEnding::isComplete (*input))
        damage.recordEnding (OggEnding::cutAt (claimedLength, sampleRate));
}

VorbisFileReader::~VorbisFileReader()
{
    // After a failed open libvorbisfile has already released its own state, so only an opened file
    // is cleared.
    if (opened)
        ov_clear (&file);
}

bool VorbisFileReader::moveTo (juce::int64 frame)
{
    if (hasEnded())
        return true;

    nextFrame = frame;
    // Samples decoded before the seek belong to the old position and must not be handed out.
    pendingCount = 0;

    if (ov_pcm_seek (&file, frame) != 0)
    {
        // A failed seek still returns true: the fault is kept as damage and the audio ends at this
        // frame.
        damage.record (frame);
        endAt (frame);
    }

    return true;
}

void VorbisFileReader::copyPending (int channel, int first, int count, float* destination) const
{
    // The pointers in decoded belong to libvorbisfile and last until its next read, so samples
    // must be copied out before decodeMore() runs again.
    std::memcpy (destination, decoded[channel] + first, (size_t) count * sizeof (float));
}

bool VorbisFileReader::decodeMore()
{
    while (! hasEnded())
    {
        int link = 0;
        const auto result = ov_read_float (&file, &decoded, framesPerDecode, &link);

        if (result == 0)
        {
            // At the end no frames came, so a clock that has moved since the last block means lost
            // audio.
            noteLostAudio (0);
            return false;
        }

        // Both errors let decoding go on with the next call, so they are recorded and the loop
        // continues until isOneErrorTooMany() stops it.
        if (result == OV_HOLE || result == OV_EBADLINK)
        {
            damage.record (nextFrame);
            gapReported = true;
            if (isOneErrorTooMany())
                return false;
            continue;
        }

        if (result < 0)
        {
            damage.record (nextFrame);
            return false;
        }

        noteLostAudio (result);
        // Each link of a chained stream has its own header, so the channel count is looked up for
        // the link this block came from.
        const auto* info = ov_info (&file, link);
        const bool matches = info != nullptr && info->channels == (int) numChannels;

        // A chained stream that changes its channels cannot continue this measurement.
        if (! matches)
            damage.record (nextFrame);

        takeBlock (0, (int) result, matches);
        return true;
    }

    return false;
}

void VorbisFileReader::noteLostAudio (long framesDecoded)
{
    // The stream's own clock runs on where audio went missing, also where the
    // decoder does not report a gap (a lost page between two chained links).
    // After a gap it reported, the clock catches up once, at the next page.
    const auto position = (juce::int64) ov_pcm_tell (&file);

    // With streamPosition at 1000 and 500 frames decoded the clock should say 1500; if it says
    // 1700, 200 frames are missing.
    if (position >= 0 && position - streamPosition != framesDecoded)
    {
        if (! gapReported)
            damage.record (nextFrame);

        gapReported = false;
    }

    streamPosition = position;
}

size_t VorbisFileReader::readBytes (void* buffer, size_t size, size_t count, void* source)
{
    // Reads at most 1 MiB, which fits the int that read() takes; a short count is allowed, as with
    // fread. A negative result from the stream counts as nothing read.
    const auto wanted = (int) juce::jmin (size * count, (size_t) 1 << 20);
    return size == 0 ? 0 : (size_t) juce::jmax (0, streamOf (source).read (buffer, wanted)) / size;
}

int VorbisFileReader::seekBytes (void* source, ogg_int64_t offset, int origin)
{
    auto& stream = streamOf (source);
    // SEEK_SET is the remaining case and counts from 0. The result follows fseek: 0 for success,
    // -1 for failure.
    const auto base = origin == SEEK_CUR ? stream.getPosition() : origin == SEEK_END ? stream.getTotalLength() : 0;
    return stream.setPosition (base + (juce::int64) offset) ? 0 : -1;
}

long VorbisFileReader::tellBytes (void* source)
{
    return (long) streamOf (source).getPosition();
}
