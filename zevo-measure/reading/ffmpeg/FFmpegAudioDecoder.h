#pragma once

#include "FFmpegLog.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

/** One audio stream's decoder from libavcodec, with every check it has turned
    on (CRCs where the format carries them, bitstream and buffer checks), and
    the conversion of what it decodes into floating-point channels. Encoder
    delay and padding that the container states are trimmed by the library. */
class FFmpegAudioDecoder
{
public:
    FFmpegAudioDecoder (const AVCodecParameters&, FFmpegLog&);
    ~FFmpegAudioDecoder();
    FFmpegAudioDecoder (const FFmpegAudioDecoder&) = delete;
    FFmpegAudioDecoder& operator= (const FFmpegAudioDecoder&) = delete;

    /** Empty when the decoder is ready, otherwise why not. */
    const juce::String& getProblem() const { return problem; }

    /** The codec's short name, as in "mp3", "aac", "opus", "alac". */
    const juce::String& getCodecName() const { return codecName; }

    /** True for codecs that discard part of the audio (MP3, AAC, Opus, AC-3 ...). */
    bool isLossy() const;

    /** The channels as the stream's layout names them; channels it leaves
        unnamed are discrete. */
    juce::AudioChannelSet getChannelLayout() const;

    /** The speakers the stream names, as a channel mask with the bits of a
        WAV file's (FFmpeg uses the same); 0 when it names none. */
    std::uint64_t getChannelMask() const;

    int getSampleRate() const { return sampleRate; }
    int getChannelCount() const { return channelCount; }

    /** Hands the decoder a packet, or null at the end of the stream: 0 or an error. */
    int send (const AVPacket*);

    /** The next decoded frame: 0, AVERROR(EAGAIN) when it needs a packet,
        AVERROR_EOF when drained, or another error. */
    int receive (AVFrame&);

    /** Whether a decoded frame can be converted: a sample format and channel
        count that match the stream's. */
    bool canConvert (const AVFrame&) const;

    /** Copies frames [first, first + count) of a decoded frame's channel as floats. */
    static void copyChannel (const AVFrame&, int channel, int first, int count, float* destination);

private:
    FFmpegLog& log;
    juce::String codecName;
    AVCodecContext* context = nullptr;
    int channelCount = 0;
    int sampleRate = 0;
    juce::String problem;
};
