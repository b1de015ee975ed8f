#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <initializer_list>

/** The loudspeaker that each channel of a programme feeds, in channel order.

    Every speaker with a known position is measured, weighed by that position.
    The plug-in offers mono, stereo, 5.0, 5.1, 7.0, 7.1, 5.1.2, 5.1.4, 7.1.2,
    7.1.4 and 9.1.6 to hosts, and inside it the channels always come in the
    order of the host's channel set; a file states its own order (a WAV
    channel mask, FLAC's channel assignment, a decoder's layout, or the user's
    --layout), and getChannelSet() with indexInChannelSet() tell how to bring
    it into the set's order. */
class SpeakerLayout
{
public:
    using Speaker = juce::AudioChannelSet::ChannelType;

    static constexpr int maxChannels = 16;

    SpeakerLayout() = default;
    SpeakerLayout (std::initializer_list<Speaker>);

    /** The speakers of a channel set, in its order; empty for more than maxChannels. */
    static SpeakerLayout of (const juce::AudioChannelSet&);

    /** JUCE's usual layout of that many channels when the plug-in offers it (5: 5.0,
        6: 5.1, 7: 7.0, 8: 7.1), otherwise empty. */
    static SpeakerLayout forChannelCount (int numChannels);

    /** The layouts the plug-in offers to hosts. */
    static bool isMeasurable (const juce::AudioChannelSet&);

    /** The layouts the plug-in offers with that many channels, the plain ones
        before the beds with heights (8: 7.1, 5.1.2; 10: 5.1.4, 7.1.2). */
    static juce::Array<juce::AudioChannelSet> offeredWith (int numChannels);

    /** A WAVE_FORMAT_EXTENSIBLE channel mask (also FLAC's WAVEFORMATEXTENSIBLE_CHANNEL_MASK
        tag, and FFmpeg's native channel mask, whose bits above the WAV ones add wide,
        top side and second LFE speakers). A back pair is the 5.x surround pair unless
        the mask also has a side pair, as in 7.1. Empty when the mask names a different
        number of speakers than there are channels. */
    static SpeakerLayout fromWaveChannelMask (std::uint64_t mask, int numChannels);

    /** FLAC's channel assignment for a stream without a mask tag. */
    static SpeakerLayout flacDefault (int numChannels);

    /** The order of a file that states none: 1 mono, 2 stereo, 5 L R C Ls Rs, 6 L R C LFE Ls Rs,
        8 the WAV order L R C LFE Lrs Rrs Lss Rss; empty for any other count. */
    static SpeakerLayout fileDefault (int numChannels);

    /** The user's name for an order: "itu" (L R C LFE Ls Rs, 7.x with the side pair before
        the rear pair), "film" (L C R Ls Rs LFE), an immersive bed in the order BS.2051 and
        Dolby's renderers give it, side pair before rear pair ("5.1.2", "5.1.4", "7.1.2",
        "7.1.4", "9.1.6": L R C LFE Lss Rss Lrs Rrs Lw Rw Ltf Rtf Lts Rts Ltr Rtr, less what
        the bed lacks) or a comma list of
        channel labels. Empty when the text is none of these or does not name numChannels
        distinct speakers. */
    static SpeakerLayout parse (const juce::String& text, int numChannels);

    /** Whether the text is one of the names parse() takes for an order ("itu", "film", "7.1.4", ...). */
    static bool isOrderName (const juce::String& text);

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    Speaker operator[] (int channel) const noexcept { return speakers[(size_t) channel]; }

    /** The channel set made of these speakers, or a disabled set when one of them has no
        known position. */
    juce::AudioChannelSet getChannelSet() const;

    /** Where channel `channel` of this order lies in getChannelSet()'s order. */
    int indexInChannelSet (int channel) const;

    /** "mono", "stereo", "5.0", "5.1", "7.0", "7.1", "5.1.2", "5.1.4", "7.1.2", "7.1.4",
        "9.1.6", "3.0", "quad", "6.0", "6.1", "7.1 wide", or the labels for any other set. */
    juce::String getName() const;

    /** "L", "R", "C", "LFE", "Ls", "Rs", "Lss", "Rss", "Lrs", "Rrs", "Lw", "Rw", "Ltf", "Rtf",
        "Lts", "Rts", "Ltr", "Rtr", …; JUCE's abbreviation for a speaker without a known position,
        "?" for one without even that. */
    static juce::String labelOf (Speaker);

    /** libebur128's channel type: the position decides the weight, the LFE is left out. */
    static int engineChannelOf (Speaker);

private:
    std::array<Speaker, maxChannels> speakers {};
    int count = 0;
};
