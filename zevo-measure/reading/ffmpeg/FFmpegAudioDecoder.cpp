/*
 * Wraps one libavcodec decoder context: packets go in through send, frames come out through
 * receive, and copyChannel turns a frame's samples into floats. The constructor either opens the
 * decoder or leaves a text in problem, which has to be checked before anything else is called. The
 * channel count and rate stored at opening are the yardstick by which canConvert judges later
 * frames, and a frame should pass it before its channels are copied.
 */
#include "FFmpegAudioDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <algorithm>

namespace
{
    // Planar formats keep each channel in an array of its own, packed ones interleave them in the
    // first array. In packed stereo, frame 3 of channel 1 is sample 1 + 3 * 2 = 7.
    template <typename Sample>
    void convert (const AVFrame& frame, int channel, int first, int count, float* destination, float (*toFloat) (Sample))
    {
        const bool planar = av_sample_fmt_is_planar ((AVSampleFormat) frame.format) != 0;
        const int stride = planar ? 1 : frame.ch_layout.nb_channels;
        const auto* samples = reinterpret_cast<const Sample*> (frame.extended_data[planar ? channel : 0]) + (planar ? 0 : channel);

        for (int i = 0; i < count; ++i)
            destination[i] = toFloat (samples[(first + i) * stride]);
    }
}

FFmpegAudioDecoder::FFmpegAudioDecoder (const AVCodecParameters& parameters, FFmpegLog& logToUse)
    : log (logToUse),
      codecName (avcodec_get_name (parameters.codec_id))
{
    FFmpegLog::Scope scope (log);
    const auto* codec = avcodec_find_decoder (parameters.codec_id);

    if (codec == nullptr)
    {
        problem = parameters.codec_id == AV_CODEC_ID_NONE ? juce::String ("has audio in a codec FFmpeg does not know")
                                                          : "has audio in " + codecName + ", which FFmpeg cannot decode";
        // The context is still null here, and the methods that read the layout or the codec's
        // properties do not check for that.
        return;
    }

    context = avcodec_alloc_context3 (codec);

    if (context == nullptr || avcodec_parameters_to_context (context, &parameters) < 0)
    {
        problem = "cannot set up the " + getCodecName() + " decoder";
        return;
    }

    context->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
    // Frame threading would return frames several packets late, so damage would be noted further
    // from the packet that caused it.
    context->thread_count = 1;

    if (avcodec_open2 (context, codec, nullptr) < 0)
        problem = "cannot open the " + getCodecName() + " decoder"
                  + (log.getLastError().isNotEmpty() ? ": " + log.getLastError() : juce::String());

    // A decoder may change its channels or rate mid-stream; the stream keeps those it started with.
    channelCount = context->ch_layout.nb_channels;
    sampleRate = context->sample_rate;
}

FFmpegAudioDecoder::~FFmpegAudioDecoder()
{
    // Accepts a null context, as left behind when no decoder was found.
    avcodec_free_context (&context);
}

bool FFmpegAudioDecoder::isLossy() const
{
    const auto* descriptor = avcodec_descriptor_get (context->codec_id);
    // A codec without a descriptor counts as lossy; one that has both lossy and lossless modes
    // counts as lossless.
    return descriptor == nullptr || (descriptor->props & AV_CODEC_PROP_LOSSLESS) == 0;
}

std::uint64_t FFmpegAudioDecoder::getChannelMask() const
{
    // The mask member of the union is only meaningful in native order; other orders keep different
    // data there.
    return context->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? context->ch_layout.u.mask : 0;
}

juce::AudioChannelSet FFmpegAudioDecoder::getChannelLayout() const
{
    using Type = juce::AudioChannelSet::ChannelType;
    static const std::pair<AVChannel, Type> named[] {
        { AV_CHAN_FRONT_LEFT, juce::AudioChannelSet::left },
        { AV_CHAN_FRONT_RIGHT, juce::AudioChannelSet::right },
        { AV_CHAN_FRONT_CENTER, juce::AudioChannelSet::centre },
        { AV_CHAN_LOW_FREQUENCY, juce::AudioChannelSet::LFE },
        { AV_CHAN_BACK_LEFT, juce::AudioChannelSet::leftSurroundRear },
        { AV_CHAN_BACK_RIGHT, juce::AudioChannelSet::rightSurroundRear },
        { AV_CHAN_SIDE_LEFT, juce::AudioChannelSet::leftSurroundSide },
        { AV_CHAN_SIDE_RIGHT, juce::AudioChannelSet::rightSurroundSide },
        { AV_CHAN_BACK_CENTER, juce::AudioChannelSet::centreSurround },
    };

    const auto& layout = context->ch_layout;

    // Without a native order only the number of channels is used: six channels become JUCE's usual
    // 5.1 set.
    if (layout.order != AV_CHANNEL_ORDER_NATIVE)
        return juce::AudioChannelSet::canonicalChannelSet (layout.nb_channels);

    juce::AudioChannelSet channels;

    for (int i = 0; i < layout.nb_channels; ++i)
    {
        const auto channel = av_channel_layout_channel_from_index (&layout, (unsigned int) i);
        const auto* found = std::find_if (std::begin (named), std::end (named), [channel] (const auto& n) { return n.first == channel; });
        // Adding the index gives each unnamed channel a discrete type of its own; a set holds a
        // type only once, so a shared type would lose channels.
        channels.addChannel (found != std::end (named) ? found->second : (Type) (juce::AudioChannelSet::discreteChannel0 + i));
    }

    // A mono stream is named front centre; the meter measures it as its one channel.
    return layout.nb_channels == 1 ? juce::AudioChannelSet::mono() : channels;
}


// Call this once receive has returned EAGAIN: a decoder that still holds finished frames may
// refuse a packet.
int FFmpegAudioDecoder::send (const AVPacket* packet)
{
    FFmpegLog::Scope scope (log);
    return avcodec_send_packet (context, packet);
}

int FFmpegAudioDecoder::receive (AVFrame& frame)
{
    FFmpegLog::Scope scope (log);
    return avcodec_receive_frame (context, &frame);
}

bool FFmpegAudioDecoder::canConvert (const AVFrame& frame) const
{
    // Mapping planar formats to their packed twins lets one case serve both. The formats accepted
    // here must match those in copyChannel, where an unlisted one turns into silence.
    switch (av_get_packed_sample_fmt ((AVSampleFormat) frame.format))
    {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
            return frame.ch_layout.nb_channels == channelCount && frame.sample_rate == sampleRate
                   && frame.extended_data != nullptr && frame.nb_samples >= 0;
        default:
            return false;
    }
}

void FFmpegAudioDecoder::copyChannel (const AVFrame& frame, int channel, int first, int count, float* destination)
{
    // Integers are divided by the size of their negative range, so 16-bit -32768 becomes -1.0 and
    // 32767 just under 1.0. Unsigned 8-bit is centred on 128 first. Floating-point samples pass
    // unclipped and may exceed 1.0.
    switch (av_get_packed_sample_fmt ((AVSampleFormat) frame.format))
    {
        case AV_SAMPLE_FMT_U8:  return convert<std::uint8_t> (frame, channel, first, count, destination, [] (std::uint8_t s) { return (float) (s - 128) / 128.0f; });
        case AV_SAMPLE_FMT_S16: return convert<std::int16_t> (frame, channel, first, count, destination, [] (std::int16_t s) { return (float) s / 32768.0f; });
        case AV_SAMPLE_FMT_S32: return convert<std::int32_t> (frame, channel, first, count, destination, [] (std::int32_t s) { return (float) ((double) s / 2147483648.0); });
        case AV_SAMPLE_FMT_S64: return convert<std::int64_t> (frame, channel, first, count, destination, [] (std::int64_t s) { return (float) ((double) s / 9223372036854775808.0); });
        case AV_SAMPLE_FMT_FLT: return convert<float> (frame, channel, first, count, destination, [] (float s) { return s; });
        case AV_SAMPLE_FMT_DBL: return convert<double> (frame, channel, first, count, destination, [] (double s) { return (float) s; });
        default:                return juce::FloatVectorOperations::clear (destination, count);
    }
}
