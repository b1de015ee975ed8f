#pragma once

#include "FFmpegLog.h"

#include <juce_core/juce_core.h>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

/** A container read by libavformat from a stream of bytes: MP3, MP4/M4A/MOV,
    Matroska/WebM, Ogg, MXF, MPEG-TS, CAF, W64, WavPack, raw AAC and AC-3, and
    whatever else the library knows, recognised by the content alone. It never
    opens another file or address that the container refers to. */
class FFmpegContainer
{
public:
    /** Reads the container's header from the stream, which must outlive this.
        A stream without a length (a pipe) is read from start to end without
        seeking. */
    FFmpegContainer (juce::InputStream& source, FFmpegLog&);
    ~FFmpegContainer();
    FFmpegContainer (const FFmpegContainer&) = delete;
    FFmpegContainer& operator= (const FFmpegContainer&) = delete;

    /** Empty when the container was read, otherwise why not. */
    const juce::String& getProblem() const { return problem; }

    /** The n-th audio stream, from 1; null when there is none such. */
    AVStream* findAudioStream (int number) const;
    int countAudioStreams() const;

    /** The container's short name, as in "mp3", "mp4", "mov", "matroska", "mpegts". */
    juce::String getName() const;

    /** The stream's length in frames at its sample rate as the container
        states it; negative when the container states none, or only an estimate
        from the bit rate. */
    juce::int64 statedFrames (const AVStream&, int sampleRate) const;

    /** The next packet of any stream: 0, AVERROR_EOF at the end, or another error. */
    int readPacket (AVPacket&);

private:
    bool open (juce::InputStream&);

    static int readBytes (void* source, std::uint8_t* buffer, int size);
    static std::int64_t seekBytes (void* source, std::int64_t offset, int whence);
    static int refuseOtherFiles (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

    FFmpegLog& log;
    AVFormatContext* context = nullptr;
    AVIOContext* io = nullptr;
    juce::String problem;
};
