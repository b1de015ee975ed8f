/*
 * Connects libavformat to a JUCE stream through read and seek callbacks, so the library never
 * handles a file name. Opening builds the I/O context first, then the format context on top of it,
 * then probes the streams; the destructor takes them down in the opposite order. When opening
 * fails, problem holds the reason and the query methods must not be called, since they use the
 * format context unchecked.
 */
#include "FFmpegContainer.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <cerrno>

namespace
{
    constexpr int ioBufferSize = 1 << 16;

    // No audio file needs a single block of memory this large (a day of AAC
    // indexes in 16 MB); a header that claims more is refused by the library's
    // allocator instead of being believed.
    constexpr size_t largestAllocation = (size_t) 1 << 27;

    juce::InputStream& streamOf (void* source)
    {
        return *static_cast<juce::InputStream*> (source);
    }

    /** The name among libavformat's family names ("mov,mp4,m4a,3gp,3g2,mj2")
        that the file's own brand names. */
    juce::String movFamilyMember (const AVFormatContext& context)
    {
        const auto* brand = av_dict_get (context.metadata, "major_brand", nullptr, 0);
        const auto name = brand != nullptr ? juce::String (brand->value).trim().toLowerCase() : juce::String();

        if (name == "qt")
            return "mov";
        if (name.startsWith ("m4a") || name.startsWith ("m4b"))
            return "m4a";
        if (name.startsWith ("3g"))
            return "3gp";
        // Other brands, such as "isom", and a missing brand end up here.
        return "mp4";
    }
}

FFmpegContainer::FFmpegContainer (juce::InputStream& source, FFmpegLog& logToUse)
    : log (logToUse)
{
    // The limit is global to the library, so a static initialiser sets it once per process, before
    // the first container is opened.
    static const bool allocationsLimited = [] { av_max_alloc (largestAllocation); return true; }();
    juce::ignoreUnused (allocationsLimited);
    FFmpegLog::Scope scope (log);

    if (! open (source))
    {
        const auto reason = log.getLastError();
        problem = reason.isEmpty() ? juce::String ("not a readable WAV, AIFF, FLAC or Ogg file, nor any format FFmpeg reads")
                                   : "not readable: " + reason;
    }
}

FFmpegContainer::~FFmpegContainer()
{
    FFmpegLog::Scope scope (log);
    avformat_close_input (&context);

    // With custom I/O, closing the input leaves io alone. The buffer is taken from io because the
    // library may have replaced the one it was given.
    if (io != nullptr)
        av_freep (&io->buffer);

    avio_context_free (&io);
}

bool FFmpegContainer::open (juce::InputStream& source)
{
    auto* buffer = static_cast<std::uint8_t*> (av_malloc (ioBufferSize));
    const bool seekable = source.getTotalLength() >= 0;
    // Without a seek callback the library treats the source as forward-only, which a stream of
    // unknown length needs.
    io = buffer != nullptr ? avio_alloc_context (buffer, ioBufferSize, 0, &source, readBytes, nullptr, seekable ? seekBytes : nullptr)
                           : nullptr;
    context = avformat_alloc_context();

    if (io == nullptr || context == nullptr)
    {
        // Once io exists it holds the buffer, and the destructor frees both; only a buffer that io
        // never took is freed here.
        av_free (io == nullptr ? buffer : nullptr);
        return false;
    }

    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->error_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
    context->io_open = refuseOtherFiles;

    // On failure libavformat frees the context it was given.
    if (avformat_open_input (&context, nullptr, nullptr, nullptr) < 0)
        return false;

    // Reads some packets ahead to fill in stream parameters that the header leaves out.
    return avformat_find_stream_info (context, nullptr) >= 0;
}

AVStream* FFmpegContainer::findAudioStream (int number) const
{
    // The number is counted down on audio streams alone: with video, audio, audio, number 2 gives
    // index 2. Zero or less never matches and gives null.
    for (unsigned int i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && --number == 0)
            return context->streams[i];

    return nullptr;
}

int FFmpegContainer::countAudioStreams() const
{
    int count = 0;

    for (unsigned int i = 0; i < context->nb_streams; ++i)
        count += context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? 1 : 0;

    return count;
}

juce::String FFmpegContainer::getName() const
{
    const juce::String family (context->iformat->name);

    if (family.startsWith ("mov,"))
        return movFamilyMember (*context);

    // Keeps the first name of a family, so "matroska,webm" becomes "matroska".
    return family.upToFirstOccurrenceOf (",", false, false);
}

juce::int64 FFmpegContainer::statedFrames (const AVStream& stream, int sampleRate) const
{
    if (context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE || sampleRate <= 0)
        return -1;

    // An unknown duration is a negative marker and fails this test. A duration of 10000 ticks of
    // 1/1000 s at 44100 Hz gives 441000 frames.
    if (stream.duration > 0)
        return av_rescale_q (stream.duration, stream.time_base, AVRational { 1, sampleRate });

    if (context->duration > 0)
        return av_rescale_q (context->duration, AVRational { 1, AV_TIME_BASE }, AVRational { 1, sampleRate });

    return -1;
}

int FFmpegContainer::readPacket (AVPacket& packet)
{
    FFmpegLog::Scope scope (log);
    return av_read_frame (context, &packet);
}

int FFmpegContainer::readBytes (void* source, std::uint8_t* buffer, int size)
{
    const auto count = streamOf (source).read (buffer, size);
    // The library expects an end-of-file code rather than 0, so a failed read also looks like the
    // end of the data.
    return count > 0 ? count : AVERROR_EOF;
}

std::int64_t FFmpegContainer::seekBytes (void* source, std::int64_t offset, int whence)
{
    auto& stream = streamOf (source);
    const auto length = stream.getTotalLength();
    // This flag is a hint combined with the real mode and has to go before the comparisons below.
    whence &= ~AVSEEK_FORCE;

    // A size query must leave the position unchanged.
    if (whence == AVSEEK_SIZE)
        return length >= 0 ? length : AVERROR (ENOSYS);

    const auto base = whence == SEEK_CUR ? stream.getPosition() : whence == SEEK_END ? length : 0;
    const auto position = base + offset;

    if (position < 0 || ! stream.setPosition (position))
        return AVERROR (EIO);

    return stream.getPosition();
}

int FFmpegContainer::refuseOtherFiles (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}
