/*
 * Decodes Ogg Vorbis into float channels and notes where audio is missing. The constructor opens
 * the stream through callbacks and takes over its format and length; readSamples() seeks if
 * needed, then calls decode() until the request is filled or the stream ends. nextFrame counts the
 * frames handed out, while streamPosition holds the decoder's own clock, which noteLostAudio()
 * checks after decoding. Damage is recorded at nextFrame and reading goes on past a gap, but a
 * hard error ends the stream.
 */
#include "VorbisFileReader.h"

#include "OggEnding.h"

namespace
{
    /** Vorbis's channel order: the front as cinemas order it (L C R), the LFE last. */
    SpeakerLayout vorbisLayout (int channels)
    {
        using Set = juce::AudioChannelSet;

        // Three, four and seven channels are spelled out; counts of 1, 2 and above 8 take the file
        // default.
        switch (channels)
        {
            case 3:  return { Set::left, Set::centre, Set::right };
            case 4:  return { Set::left, Set::right, Set::leftSurround, Set::rightSurround };
            case 5:
            case 6:
            case 8:  return SpeakerLayout::parse ("film", channels);
            case 7:  return { Set::left, Set::centre, Set::right, Set::leftSurroundSide, Set::rightSurroundSide,
                              Set::centreSurround, Set::LFE };
            default: return SpeakerLayout::fileDefault (channels);
        }
    }

    // Errors with no audio between them: past this many, the rest of the stream is lost.
    constexpr int mostErrorsInARow = 64;

    juce::InputStream& streamOf (void* source)
    {
        return *static_cast<juce::InputStream*> (source);
    }
}

VorbisFileReader::VorbisFileReader (juce::InputStream* sourceStream)
    : CheckedAudioReader (sourceStream, "Ogg-Vorbis file")
{
    // Tells JUCE that the int channel pointers of a read really hold floats, as decode() writes
    // them.
    usesFloatingPointData = true;
    bitsPerSample = 32;
    codecName = "vorbis";
    containerName = "ogg";
    lossy = true;

    // The close callback is null because the base reader owns the stream and deletes it;
    // ov_clear() must not close it as well.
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
    const auto total = ov_pcm_total (&file, -1);
    // A total that cannot be told is claimed as -1, so no shortfall is reported, and the length
    // stays at unstatedLength until endAt() finds the real end.
    claimedLength = total >= 0 ? (juce::int64) total : -1;
    lengthInSamples = total >= 0 ? (juce::int64) total : unstatedLength;
    targets.resize (numChannels);

    if (sampleRate <= 0.0)
        problem = "the Vorbis header says a sample rate of " + juce::String (info->rate) + " Hz";
    else if (! OggEnding::isComplete (*input))
        damage.recordEnding (OggEnding::cutAt (claimedLength, sampleRate));
}

VorbisFileReader::~VorbisFileReader()
{
    // Only a successful open leaves decoder state to free. This runs before the base class deletes
    // the stream that the decoder reads from.
    if (opened)
        ov_clear (&file);
}

juce::String VorbisFileReader::getDamage() const
{
    return damage.describe (sampleRate);
}

bool VorbisFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                    juce::int64 startSampleInFile, int numSamples)
{
    // Clears the channels when the read passes the length and shortens numSamples, by reference,
    // to what is left. At zero or less, the seek and the loop below are both skipped.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    // A read that follows on from the last one needs no seek.
    if (numSamples > 0 && startSampleInFile != nextFrame && ! hasEnded())
    {
        nextFrame = startSampleInFile;
        if (ov_pcm_seek (&file, startSampleInFile) != 0)
        {
            damage.record (startSampleInFile);
            endAt (startSampleInFile);
        }
    }

    const int channelsToFill = juce::jmin (numDestChannels, (int) numChannels);

    for (int done = 0; done < numSamples;)
    {
        // One decode usually gives fewer frames than asked for, so the targets move on by done
        // each time. A channel nobody wants stays null.
        for (int c = 0; c < channelsToFill; ++c)
            targets[(size_t) c] = destChannels[c] == nullptr ? nullptr : reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done;

        const int frames = hasEnded() ? 0 : decode (targets.data(), channelsToFill, numSamples - done);

        // Zero frames stand for the normal end, a hard error or too many gaps alike: the length is
        // cut to the frames handed out and the rest of this read is silence.
        if (frames == 0)
        {
            endAt (nextFrame);
            clearRest (destChannels, numDestChannels, startOffsetInDestBuffer, done, numSamples);
            break;
        }

        done += frames;
    }

    // Failures do not show in the return value but in getDamage() and the shortened length.
    return true;
}

int VorbisFileReader::decode (float* const* destChannels, int numDestChannels, int frames)
{
    for (;;)
    {
        float** decoded = nullptr;
        int link = 0;
        const auto result = ov_read_float (&file, &decoded, frames, &link);

        if (result == 0)
        {
            // At the end the clock may have moved on although no frame came out, which means that
            // the last audio was lost.
            noteLostAudio (0);
            return 0;
        }

        if (result == OV_HOLE || result == OV_EBADLINK)
        {
            damage.record (nextFrame);
            gapReported = true;
            // The 65th error in a row gives up; any decoded audio sets the count back to zero.
            if (++errorsInARow > mostErrorsInARow)
                return 0;
            continue;
        }

        if (result < 0)
        {
            damage.record (nextFrame);
            return 0;
        }

        errorsInARow = 0;
        noteLostAudio (result);
        const auto* info = ov_info (&file, link);
        const bool matches = info != nullptr && info->channels == (int) numChannels;

        // A chained stream that changes its channels cannot continue this measurement.
        if (! matches)
            damage.record (nextFrame);

        // Frames of a link with another channel count become silence but still count, so that the
        // times after them stay right. Testing matches also keeps decoded[c] from being read for a
        // channel that the link lacks.
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                for (int i = 0; i < (int) result; ++i)
                    destChannels[c][i] = matches ? decoded[c][i] : 0.0f;

        nextFrame += result;
        return (int) result;
    }
}

void VorbisFileReader::noteLostAudio (long framesDecoded)
{
    // The stream's own clock runs on where audio went missing, also where the
    // decoder does not report a gap (a lost page between two chained links).
    // After a gap it reported, the clock catches up once, at the next page.
    const auto position = (juce::int64) ov_pcm_tell (&file);

    // With streamPosition at 10000 and 1024 frames decoded, a position of 11024 fits, while 12048
    // means that 1024 frames went missing.
    if (position >= 0 && position - streamPosition != framesDecoded)
    {
        if (! gapReported)
            damage.record (nextFrame);

        // A reported gap excuses one mismatch only, so the next unreported loss is recorded again.
        gapReported = false;
    }

    streamPosition = position;
}

size_t VorbisFileReader::readBytes (void* buffer, size_t size, size_t count, void* source)
{
    // The cap of 1 MiB keeps the product within an int; the decoder accepts a short read and asks
    // again.
    const auto wanted = (int) juce::jmin (size * count, (size_t) 1 << 20);
    // The callback answers in items, like fread, not in bytes; a failed read counts as none.
    return size == 0 ? 0 : (size_t) juce::jmax (0, streamOf (source).read (buffer, wanted)) / size;
}

int VorbisFileReader::seekBytes (void* source, ogg_int64_t offset, int origin)
{
    auto& stream = streamOf (source);
    // libvorbisfile finds the length of a stream by seeking to its end, so SEEK_END must work for
    // ov_pcm_total() to have an answer.
    const auto base = origin == SEEK_CUR ? stream.getPosition() : origin == SEEK_END ? stream.getTotalLength() : 0;
    return stream.setPosition (base + (juce::int64) offset) ? 0 : -1;
}

long VorbisFileReader::tellBytes (void* source)
{
    return (long) streamOf (source).getPosition();
}
