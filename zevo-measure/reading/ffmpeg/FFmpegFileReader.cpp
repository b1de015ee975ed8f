/*
 * Turns the packets of one audio stream into blocks of frames for the base class. When the pending
 * frames run out, decodeMore asks the decoder for a frame, and feedDecoder supplies a packet
 * whenever the decoder wants one. At the end of the container the decoder is flushed, then
 * drained, and only then is the end checked against the stated length. Damage from return codes,
 * frame and packet flags and the FFmpeg log is recorded at nextFrame, so several signs of one
 * fault at the same position merge into one place.
 */
#include "FFmpegFileReader.h"

#include "reading/checked/OggEnding.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace
{
    // Encoder padding that a container leaves untrimmed stays well below this.
    constexpr double earlyEndSeconds = 0.5;

    juce::String seconds (juce::int64 frames, double rate)
    {
        return juce::String ((double) frames / rate, 1) + " s";
    }
}

FFmpegFileReader::FFmpegFileReader (juce::InputStream* sourceStream, int audioStream)
    : BlockDecodingReader (sourceStream, "FFmpeg", "decoding error", "decoding errors"),
      container (std::make_unique<FFmpegContainer> (*input, log))
{
    usesFloatingPointData = true;
    bitsPerSample = 32;
    problem = container->getProblem();

    if (problem.isEmpty() && selectStream (audioStream))
    {
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        // Sets the baseline, so messages logged while the container and decoder were opened do not
        // count as damage.
        errorsLogged = log.getErrorCount();

        if (packet == nullptr || frame == nullptr)
            problem = "cannot be read: out of memory";
    }
}

FFmpegFileReader::~FFmpegFileReader()
{
    av_frame_free (&frame);
    av_packet_free (&packet);
    decoder.reset();
    // The container reads from input, which the JUCE base class deletes later, so it is closed
    // while its source still exists.
    container.reset();
}

bool FFmpegFileReader::selectStream (int audioStream)
{
    stream = container->findAudioStream (audioStream);
    const auto count = container->countAudioStreams();

    if (stream == nullptr)
    {
        problem = count == 0 ? juce::String ("has no audio stream")
                             : "has " + juce::String (count) + (count == 1 ? " audio stream" : " audio streams")
                                   + ", not an audio stream " + juce::String (audioStream);
        return false;
    }

    decoder = std::make_unique<FFmpegAudioDecoder> (*stream->codecpar, log);
    problem = decoder->getProblem();

    if (problem.isNotEmpty())
        return false;

    sampleRate = decoder->getSampleRate();
    numChannels = (unsigned int) juce::jmax (0, decoder->getChannelCount());

    if (sampleRate <= 0.0)
        problem = "the " + decoder->getCodecName() + " stream states a sample rate of " + juce::String (sampleRate, 0) + " Hz";
    else if (numChannels == 0)
        problem = "the " + decoder->getCodecName() + " stream states no channels";

    if (problem.isNotEmpty())
        return false;

    codecName = decoder->getCodecName();
    containerName = container->getName();
    lossy = decoder->isLossy();
    // FFmpeg's native mask has the WAV bits and beyond them the wide and top side speakers.
    statedChannelMask = decoder->getChannelMask();
    statedLayout = SpeakerLayout::fromWaveChannelMask (statedChannelMask, decoder->getChannelCount());
    statedLength = container->statedFrames (*stream, (int) sampleRate);
    // The placeholder keeps callers reading until the decoder finds the real end.
    lengthInSamples = statedLength > 0 ? statedLength : unstatedLength;
    return true;
}

juce::AudioChannelSet FFmpegFileReader::getChannelLayout()
{
    return decoder->getChannelLayout();
}

bool FFmpegFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                    juce::int64 startSampleInFile, int numSamples)
{
    // Once the request is served, the length may grow: with 1000 frames stated, all of them read
    // and a further block of 1024 pending, it becomes 2024.
    BlockDecodingReader::readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);

    // A container may state less audio than its stream holds: the length grows
    // as long as the decoder finds more.
    if (nextFrame >= lengthInSamples && ! hasEnded() && (pendingCount > 0 || decodeMore()))
        lengthInSamples = nextFrame + pendingCount;

    return true;
}

void FFmpegFileReader::copyPending (int channel, int first, int count, float* destination) const
{
    // Reads straight from the decoder's frame, which the next receive overwrites; decodeMore
    // therefore receives only when nothing is pending.
    FFmpegAudioDecoder::copyChannel (*frame, channel, first, count, destination);
}

bool FFmpegFileReader::moveTo (juce::int64 target)
{
    // Audio is read from the start on; reading again from an earlier place is not possible.
    if (target < nextFrame)
    {
        // Going back is recorded as damage and ends the audio at the place already reached.
        damage.record (nextFrame);
        endAt (nextFrame);
        return true;
    }

    // Moving forward decodes and drops. With blocks of 1024 and a target of 1500 from frame 0, it
    // drops 1024, then 476, and leaves 548 pending. The three counters move together so that
    // nextFrame stays the position of the first pending frame.
    while (nextFrame < target && (pendingCount > 0 || decodeMore()))
    {
        const auto skipped = (int) juce::jmin ((juce::int64) pendingCount, target - nextFrame);
        pendingStart += skipped;
        pendingCount -= skipped;
        nextFrame += skipped;
    }

    return true;
}

bool FFmpegFileReader::decodeMore()
{
    // Repeats because a pass may yield no audio: the decoder may need another packet, report an
    // error or return an empty frame.
    while (pendingCount == 0 && ! drained && problem.isEmpty())
    {
        const int result = decoder->receive (*frame);
        // Checked before the frame is taken, while nextFrame is still where the new block begins.
        noteLoggedErrors();

        if (result == 0)
            takeFrame();
        else if (result == AVERROR (EAGAIN))
            feedDecoder();
        else if (result == AVERROR_EOF || isOneErrorTooMany())
            drained = true;
        else
            damage.record (nextFrame);
    }

    if (drained && pendingCount == 0 && ! endChecked)
        noteEarlyEnd();

    return pendingCount > 0;
}

void FFmpegFileReader::takeFrame()
{
    const bool convertible = decoder->canConvert (*frame);

    // A frame the decoder marks as damaged, or whose layout differs from the stream's.
    if (frame->decode_error_flags != 0 || ! convertible)
        damage.record (nextFrame);

    // An unconvertible frame still takes up its length, as silence, so the audio after it keeps
    // its position in time.
    takeBlock (0, frame->nb_samples, convertible);
}

void FFmpegFileReader::feedDecoder()
{
    // After the flush there are no packets left to give, so a decoder that still asks for one is
    // treated as drained; otherwise decodeMore would loop forever.
    if (flushed)
    {
        drained = true;
        return;
    }

    for (;;)
    {
        // Releases the previous packet's data before the next one is read into the same structure.
        av_packet_unref (packet);
        const int result = container->readPacket (*packet);
        noteLoggedErrors();

        // Asking isOneErrorTooMany counts an error, so the end of the file and successful reads
        // are ruled out first.
        if (result == AVERROR_EOF || (result < 0 && isOneErrorTooMany()))
        {
            // A pipe may end anywhere, so its last packet may be short.
            noteCorruptPacket (false, input->getTotalLength() >= 0);
            flushed = true;
            // A null packet starts draining: frames the decoder held back still come out of
            // receive.
            decoder->send (nullptr);
            return;
        }

        if (result < 0)
        {
            damage.record (nextFrame);
            continue;
        }

        // Packets of other streams are dropped without reaching the decoder.
        if (packet->stream_index != stream->index)
            continue;

        const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        if (decoder->send (packet) < 0)
            damage.record (nextFrame);

        // The verdict waits for the next packet: a corrupt one noted at frame 5000 is recorded
        // there once another follows.
        noteCorruptPacket (corrupt);
        noteLoggedErrors();
        return;
    }
}

void FFmpegFileReader::noteCorruptPacket (bool corrupt, bool previousCounts)
{
    // Demuxers mark a packet corrupt when the bytes ran out before it was
    // complete: damage unless it was the last packet of a stream without a length.
    if (corruptPacketAt >= 0 && previousCounts)
        damage.record (corruptPacketAt);

    // Remembers where this packet was sent, or -1 when nothing awaits a verdict.
    corruptPacketAt = corrupt ? nextFrame : -1;
}

void FFmpegFileReader::noteLoggedErrors()
{
    if (log.getErrorCount() == errorsLogged)
        return;

    // Messages logged between two checks count as one place, however many there were.
    errorsLogged = log.getErrorCount();
    damage.record (nextFrame);
}

void FFmpegFileReader::noteEarlyEnd()
{
    endChecked = true;

    // At 48000 Hz the margin is 24000 frames: with 480000 stated, an end at 450000 is reported and
    // one at 460000 is not.
    if (statedLength > 0 && (double) (statedLength - nextFrame) > earlyEndSeconds * sampleRate)
        damage.recordEnding ("the audio ends at " + seconds (nextFrame, sampleRate) + ", the container states "
                             + seconds (statedLength, sampleRate));
    else if (containerName == "ogg" && ! OggEnding::isComplete (*input))
        damage.recordEnding (OggEnding::cutAt (nextFrame, sampleRate));
}
