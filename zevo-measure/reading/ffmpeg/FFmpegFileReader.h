#pragma once

#include "FFmpegAudioDecoder.h"
#include "FFmpegContainer.h"
#include "FFmpegLog.h"
#include "reading/checked/BlockDecodingReader.h"

#include <memory>

struct AVFrame;
struct AVPacket;
struct AVStream;

/** Reads one audio stream of any container and codec that FFmpeg's libraries
    read (MP3, AAC, ALAC, Opus, WavPack, AC-3 and E-AC-3, FLAC or PCM in MP4,
    MOV, Matroska, MXF or MPEG-TS, W64, CAF ...), at the stream's own rate,
    with the encoder delay and padding that the container states trimmed.
    Everything the libraries report while reading counts as damage: a packet
    the demuxer drops or marks corrupt, a frame the decoder rejects or marks
    damaged, an error they log, and a stream that ends well before the length
    its container states. */
class FFmpegFileReader : public BlockDecodingReader
{
public:
    /** Takes ownership of the stream and reads the audioStream-th audio stream
        (from 1); a reader that cannot be used says why in getProblem(). */
    FFmpegFileReader (juce::InputStream* sourceStream, int audioStream);
    ~FFmpegFileReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** The channels as the stream's layout names them. */
    juce::AudioChannelSet getChannelLayout() override;

private:
    bool selectStream (int audioStream);
    bool moveTo (juce::int64 frame) override;
    bool decodeMore() override;
    void copyPending (int channel, int first, int count, float* destination) const override;
    void feedDecoder();
    void takeFrame();
    void noteCorruptPacket (bool corrupt, bool previousCounts = true);
    void noteLoggedErrors();
    void noteEarlyEnd();

    FFmpegLog log;
    std::unique_ptr<FFmpegContainer> container;
    std::unique_ptr<FFmpegAudioDecoder> decoder;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    juce::int64 statedLength = -1;
    juce::int64 corruptPacketAt = -1;
    int errorsLogged = 0;
    bool drained = false;
    bool endChecked = false;
    bool flushed = false;
};
