/*
 * Decodes a FLAC stream by driving libFLAC, which calls back into the static functions here with
 * the reader as client data. Opening runs the decoder through the metadata, where takeMetadata
 * fills in the format. After that decodeMore steps the decoder until takeFrame has left a block in
 * pending, from which copyPending hands out samples. Damage is recorded at the frame position
 * reached so far, whether it comes from the decoder's error callback, its state or a block that
 * does not fit the stream.
 */
#include "FlacFileReader.h"

namespace
{
    FlacFileReader& readerOf (void* clientData)
    {
        return *static_cast<FlacFileReader*> (clientData);
    }
}

FlacFileReader::FlacFileReader (juce::InputStream* sourceStream)
    : BlockDecodingReader (sourceStream, "FLAC file", "undecodable FLAC frame", "undecodable FLAC frames")
{
    usesFloatingPointData = true;
    codecName = containerName = "flac";

    // openStream runs takeMetadata, so the sample rate is known by the time the next test looks at
    // it.
    if (! openStream())
        problem = "not a readable FLAC stream";
    else if (sampleRate <= 0.0)
        problem = "the FLAC stream info says a sample rate of 0 Hz";
}

FlacFileReader::~FlacFileReader()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
}

bool FlacFileReader::openStream()
{
    decoder = FLAC__stream_decoder_new();

    // The order matters: libFLAC accepts metadata settings only before the decoder is initialised,
    // and passes on just the stream info unless comments are asked for. hasStreamInfo comes last
    // because the metadata pass is what sets it.
    return decoder != nullptr
           && FLAC__stream_decoder_set_metadata_respond (decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT)
           && FLAC__stream_decoder_init_stream (decoder, readBytes, seekBytes, tellBytes, streamLength, isAtEnd,
                                                takeFrame, takeMetadata, takeError, this) == FLAC__STREAM_DECODER_INIT_STATUS_OK
           && FLAC__stream_decoder_process_until_end_of_metadata (decoder)
           && hasStreamInfo;
}

void FlacFileReader::copyPending (int channel, int first, int count, float* destination) const
{
    std::memcpy (destination, pending.getReadPointer (channel, first), (size_t) count * sizeof (float));
}

bool FlacFileReader::decodeMore()
{
    // One step of the decoder need not yield audio, for example when it meets an error, so this
    // repeats until takeFrame has delivered something or the stream has ended.
    while (pendingCount == 0 && ! hasEnded())
    {
        const auto state = FLAC__stream_decoder_get_state (decoder);

        // libFLAC's states after END_OF_STREAM are failures such as a seek error or an abort, so
        // they count as damage, while a plain end does not.
        if (state > FLAC__STREAM_DECODER_END_OF_STREAM)
            damage.record (nextFrame);

        if (state >= FLAC__STREAM_DECODER_END_OF_STREAM || ! FLAC__stream_decoder_process_single (decoder))
            return false;
    }

    return pendingCount > 0;
}

bool FlacFileReader::moveTo (juce::int64 frame)
{
    // Both are set before the seek because libFLAC may call takeFrame from inside it, with a block
    // that starts at the wanted sample; resetting them afterwards would throw that block away or
    // misplace it.
    pendingCount = 0;
    nextFrame = frame;

    if (! hasEnded() && FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) frame))
        return true;

    // A failed seek counts as damage at the target, and the stream is taken to end there.
    damage.record (frame);
    endAt (frame);
    return false;
}

FLAC__StreamDecoderReadStatus FlacFileReader::readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
{
    // The cap of 1 MiB keeps libFLAC's size_t request within the int that the stream takes; a
    // smaller read is allowed, as libFLAC asks again. A negative result becomes 0 below and is
    // reported as the end of the stream.
    const auto count = readerOf (clientData).input->read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 20));
    *bytes = (size_t) juce::jmax (0, count);
    return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderSeekStatus FlacFileReader::seekBytes (const FLAC__StreamDecoder*, FLAC__uint64 position, void* clientData)
{
    return readerOf (clientData).input->setPosition ((juce::int64) position) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                             : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus FlacFileReader::tellBytes (const FLAC__StreamDecoder*, FLAC__uint64* position, void* clientData)
{
    *position = (FLAC__uint64) readerOf (clientData).input->getPosition();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FlacFileReader::streamLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* clientData)
{
    // A negative total means the length is unknown; libFLAC is then told that it is unsupported,
    // not that the stream is empty.
    const auto total = readerOf (clientData).input->getTotalLength();
    *length = (FLAC__uint64) juce::jmax ((juce::int64) 0, total);
    return total >= 0 ? FLAC__STREAM_DECODER_LENGTH_STATUS_OK : FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
}

FLAC__bool FlacFileReader::isAtEnd (const FLAC__StreamDecoder*, void* clientData)
{
    return readerOf (clientData).input->isExhausted();
}

FLAC__StreamDecoderWriteStatus FlacFileReader::takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                          const FLAC__int32* const buffer[], void* clientData)
{
    auto& reader = readerOf (clientData);
    const auto& header = frame->header;
    const int frames = (int) header.blocksize;
    const bool matches = header.channels == reader.numChannels && header.bits_per_sample > 0;
    // Full scale is 2^(bits - 1): at 16 bits, -32768 becomes -1.0 and 16384 becomes 0.5. The shift
    // is done in 64 bits so that 32-bit samples do not overflow it, and is skipped for 0 bits,
    // where its count would be negative.
    const float scale = matches ? 1.0f / (float) ((FLAC__int64) 1 << (header.bits_per_sample - 1)) : 0.0f;

    // A frame whose layout differs from the stream's is damage that the CRCs did not catch.
    if (! matches)
        reader.damage.record (reader.nextFrame + reader.pendingCount);

    // Old contents are not kept and the memory is reused where it suffices, as block sizes can
    // vary from frame to frame.
    reader.pending.setSize ((int) reader.numChannels, frames, false, false, true);

    for (int c = 0; c < (int) reader.numChannels && matches; ++c)
    {
        auto* samples = reader.pending.getWritePointer (c);
        for (int i = 0; i < frames; ++i)
            samples[i] = (float) buffer[c][i] * scale;
    }

    // A block that does not match is still passed on with its length, and the flag tells that no
    // samples were written to pending for it.
    reader.takeBlock (0, frames, matches);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacFileReader::takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
{
    auto& reader = readerOf (clientData);

    // The mask is checked against the channel count, so comments are of use only once the stream
    // info has been taken.
    if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT && reader.hasStreamInfo)
        reader.takeChannelMask (metadata->data.vorbis_comment);

    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || reader.hasStreamInfo)
        return;

    const auto& info = metadata->data.stream_info;
    reader.hasStreamInfo = true;
    reader.sampleRate = info.sample_rate;
    reader.numChannels = info.channels;
    reader.statedLayout = SpeakerLayout::flacDefault ((int) info.channels);
    reader.bitsPerSample = info.bits_per_sample;
    // FLAC writes a total of 0 when the length is unknown, so 0 is turned into the markers for an
    // unstated length and not into an empty file.
    reader.claimedLength = info.total_samples > 0 ? (juce::int64) info.total_samples : -1;
    reader.lengthInSamples = info.total_samples > 0 ? (juce::int64) info.total_samples : unstatedLength;
}

void FlacFileReader::takeChannelMask (const FLAC__StreamMetadata_VorbisComment& comments)
{
    // A stream whose speakers differ from FLAC's assignment for its channel
    // count names them in a tag, as a WAV file's channel mask; a tag that does
    // not fit the channel count is passed over.
    const juce::String tag ("WAVEFORMATEXTENSIBLE_CHANNEL_MASK=");

    for (FLAC__uint32 i = 0; i < comments.num_comments; ++i)
    {
        const auto& entry = comments.comments[i];
        const auto text = juce::String::fromUTF8 ((const char*) entry.entry, (int) entry.length);

        if (! text.startsWithIgnoreCase (tag))
            continue;

        const auto value = text.substring (tag.length()).trim();
        // The value is read as hexadecimal with or without the prefix: both "0x3F" and "3F" give
        // 63.
        const auto mask = (std::uint32_t) (value.startsWithIgnoreCase ("0x") ? value.substring (2) : value).getHexValue64();
        const auto named = SpeakerLayout::fromWaveChannelMask (mask, (int) numChannels);
        // The mask is kept even when it names no usable layout; in that case statedLayout keeps
        // FLAC's default.
        statedChannelMask = mask;

        if (! named.isEmpty())
            statedLayout = named;
    }
}

void FlacFileReader::takeError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData)
{
    auto& reader = readerOf (clientData);
    // nextFrame alone would point at the start of the pending block; adding its length places the
    // damage after what has been decoded.
    reader.damage.record (reader.nextFrame + reader.pendingCount);
}
