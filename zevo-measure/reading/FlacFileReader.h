#pragma once

#include "CheckedAudioReader.h"
#include "DecodeDamage.h"

#include <FLAC/stream_decoder.h>

/** Reads a FLAC stream through libFLAC itself, so that every frame the decoder
    cannot decode is counted: JUCE's own FLAC reader drops those reports. */
class FlacFileReader : public CheckedAudioReader
{
public:
    /** Takes ownership of the stream and reads the stream info; a reader that
        cannot be used says why in getProblem(). */
    explicit FlacFileReader (juce::InputStream* sourceStream);
    ~FlacFileReader() override;

    const juce::String& getProblem() const { return problem; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::String getDamage() const override;

private:
    bool openStream();
    bool decodeMore();
    bool seekTo (juce::int64 frame);

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte[], size_t*, void*);
    static FLAC__StreamDecoderSeekStatus seekBytes (const FLAC__StreamDecoder*, FLAC__uint64, void*);
    static FLAC__StreamDecoderTellStatus tellBytes (const FLAC__StreamDecoder*, FLAC__uint64*, void*);
    static FLAC__StreamDecoderLengthStatus streamLength (const FLAC__StreamDecoder*, FLAC__uint64*, void*);
    static FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void*);
    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*);
    static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*);
    static void takeError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*);

    FLAC__StreamDecoder* decoder = nullptr;
    juce::String problem;
    bool hasStreamInfo = false;
    DecodeDamage damage { "undecodable FLAC frame", "undecodable FLAC frames" };

    /** Decoded frames not yet handed out; the first of them is frame nextFrame of the file. */
    juce::AudioBuffer<float> pending;
    int pendingStart = 0;
    int pendingCount = 0;
    juce::int64 nextFrame = 0;
};
