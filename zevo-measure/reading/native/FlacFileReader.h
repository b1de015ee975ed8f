#pragma once

#include "reading/checked/BlockDecodingReader.h"

#include <FLAC/stream_decoder.h>

/** Reads a FLAC stream through libFLAC itself, so that every frame the decoder
    cannot decode is counted: JUCE's own FLAC reader drops those reports. */
class FlacFileReader : public BlockDecodingReader
{
public:
    /** Takes ownership of the stream and reads the stream info; a reader that
        cannot be used says why in getProblem(). */
    explicit FlacFileReader (juce::InputStream* sourceStream);
    ~FlacFileReader() override;

private:
    bool openStream();
    bool moveTo (juce::int64 frame) override;
    bool decodeMore() override;
    void copyPending (int channel, int first, int count, float* destination) const override;

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte[], size_t*, void*);
    static FLAC__StreamDecoderSeekStatus seekBytes (const FLAC__StreamDecoder*, FLAC__uint64, void*);
    static FLAC__StreamDecoderTellStatus tellBytes (const FLAC__StreamDecoder*, FLAC__uint64*, void*);
    static FLAC__StreamDecoderLengthStatus streamLength (const FLAC__StreamDecoder*, FLAC__uint64*, void*);
    static FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void*);
    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*);
    static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*);
    void takeChannelMask (const FLAC__StreamMetadata_VorbisComment&);
    static void takeError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*);

    FLAC__StreamDecoder* decoder = nullptr;
    bool hasStreamInfo = false;

    /** The frames of the last FLAC frame decoded. */
    juce::AudioBuffer<float> pending;
};
