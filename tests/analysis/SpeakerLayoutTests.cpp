/*
 * Checks how a SpeakerLayout is built from a WAVE channel mask, a named order, a list of labels, a
 * channel count or a JUCE channel set, and how its channels map onto the set that is measured. The
 * tests turn layouts into strings of speaker labels and compare those with tables. A layout keeps
 * the order of the file, while indexInChannelSet gives the place of each channel in the measured
 * set. A refused input gives an empty layout.
 */
#include "analysis/SpeakerLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // An empty layout gives an empty string, which is how the tables below express a refusal.
    juce::String labelsOf (const SpeakerLayout& layout)
    {
        juce::StringArray labels;
        for (int c = 0; c < layout.size(); ++c)
            labels.add (SpeakerLayout::labelOf (layout[c]));
        return labels.joinIntoString (" ");
    }

    /** The file's channel that lands on each channel of the measured set. */
    juce::String channelSetOrder (const SpeakerLayout& layout)
    {
        // Inverts the mapping: each label is written at the set index of its channel. For film
        // with six channels, C is file channel 1 but goes to index 2, and the result reads L R C
        // LFE Ls Rs. An index out of range throws from at(), and an index used twice leaves
        // another label empty.
        std::vector<juce::String> order ((size_t) layout.size());
        for (int c = 0; c < layout.size(); ++c)
            order.at ((size_t) layout.indexInChannelSet (c)) = SpeakerLayout::labelOf (layout[c]);
        juce::StringArray labels;
        for (const auto& label : order)
            labels.add (label);
        return labels.joinIntoString (" ");
    }
}

TEST (SpeakerLayout, WaveChannelMasks)
{
    // Set bits name speakers from the lowest bit up, and their number must equal the channel
    // count: 0x2d03f has six bits in 0x3f and four above, so ten channels. A back or side pair
    // alone becomes Ls Rs; when both are there, as in 0x637, they become Lrs Rrs and Lss Rss.
    const struct
    {
        std::uint64_t mask;
        int channels;
        const char* labels;   // empty: no layout
        const char* name;     // the measured set, empty when there is none
    } cases[] {
        { 0x4, 1, "C", "mono" },
        { 0x3, 2, "L R", "stereo" },
        { 0x37, 5, "L R C Ls Rs", "5.0" },              // back pair as the surround pair
        { 0x607, 5, "L R C Ls Rs", "5.0" },             // side pair as the surround pair
        { 0x3f, 6, "L R C LFE Ls Rs", "5.1" },
        { 0x60f, 6, "L R C LFE Ls Rs", "5.1" },
        { 0x637, 7, "L R C Lrs Rrs Lss Rss", "7.0" },
        { 0x63f, 8, "L R C LFE Lrs Rrs Lss Rss", "7.1" },
        { 0x7, 3, "L R C", "3.0" },
        { 0x33, 4, "L R Ls Rs", "quad" },
        { 0x13f, 7, "L R C LFE Ls Rs Cs", "6.1" },
        { 0x2d03f, 10, "L R C LFE Ls Rs Ltf Rtf Ltr Rtr", "5.1.4" },
        { 0x2d63f, 12, "L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr", "7.1.4" },
        { 0x300000063f, 10, "L R C LFE Lrs Rrs Lss Rss Lts Rts", "7.1.2" },       // FFmpeg's top side bits
        { 0x318002d63f, 16, "L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr Lw Rw Lts Rts", "9.1.6" },   // and wide
        { 0x300000003f, 8, "L R C LFE Ls Rs Lts Rts", "5.1.2" },
        { 0x503f, 8, "L R C LFE Ls Rs Ltf Rtf", "L R C LFE Ls Rs Ltf Rtf" },       // front heights: measured, unnamed
        { 0x3f, 5, "", "" },                            // six speakers named for five channels
        { 0x3f, 8, "", "" },
        { 0x63f, 12, "", "" },                          // eight speakers named for twelve channels
        { 0, 2, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto layout = SpeakerLayout::fromWaveChannelMask (c.mask, c.channels);
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.mask) + " with " + juce::String (c.channels));
        EXPECT_EQ (labelsOf (layout), c.labels);
        // A set is disabled exactly in the rows without a name, so an unnamed layout such as the
        // front heights must still have one.
        EXPECT_EQ (layout.getChannelSet().isDisabled(), juce::String (c.name).isEmpty());
        if (juce::String (c.name).isNotEmpty())
            EXPECT_EQ (layout.getName(), c.name);
    }
}

TEST (SpeakerLayout, FileOrdersComeIntoTheOrderOfTheMeasuredSet)
{
    // In the measured set of 7.1.4 the heights come before the rear pair, in the named order after
    // it: Lrs is channel 6 of the file and lands at index 10.
    const struct
    {
        SpeakerLayout layout;
        const char* setOrder;
    } cases[] {
        { SpeakerLayout::fileDefault (8), "L R C LFE Lss Rss Lrs Rrs" },     // WAV 7.1: rear pair first
        { SpeakerLayout::parse ("film", 6), "L R C LFE Ls Rs" },
        { SpeakerLayout::parse ("film", 8), "L R C LFE Lss Rss Lrs Rrs" },
        { SpeakerLayout::parse ("itu", 5), "L R C Ls Rs" },
        { SpeakerLayout::parse ("Rs, Ls, LFE, C, R, L", 6), "L R C LFE Ls Rs" },
        { SpeakerLayout::parse ("7.1.4", 12), "L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs" },
        { SpeakerLayout::fromWaveChannelMask (0x2d63f, 12), "L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs" },
        { SpeakerLayout::parse ("9.1.6", 16), "L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs Lw Rw Lts Rts" },
        { SpeakerLayout::parse ("5.1.2", 8), "L R C LFE Ls Rs Lts Rts" },
    };

    for (const auto& c : cases)
    {
        // Without a measured set there are no places to look up, so the test stops before asking
        // for them.
        ASSERT_FALSE (c.layout.getChannelSet().isDisabled()) << labelsOf (c.layout);
        EXPECT_EQ (channelSetOrder (c.layout), c.setOrder) << labelsOf (c.layout);
    }
}

TEST (SpeakerLayout, NamedOrdersAndDefaults)
{
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("film", 5)), "L C R Ls Rs");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("film", 6)), "L C R Ls Rs LFE");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("FILM", 8)), "L C R Lss Rss Lrs Rrs LFE");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("itu", 6)), "L R C LFE Ls Rs");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("itu", 8)), "L R C LFE Lss Rss Lrs Rrs");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("l,r,c,lfe,lss,rss,lrs,rrs", 8)), "L R C LFE Lss Rss Lrs Rrs");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("5.1.4", 10)), "L R C LFE Ls Rs Ltf Rtf Ltr Rtr");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("7.1.2", 10)), "L R C LFE Lss Rss Lrs Rrs Lts Rts");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("7.1.4", 12)), "L R C LFE Lss Rss Lrs Rrs Ltf Rtf Ltr Rtr");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("9.1.6", 16)), "L R C LFE Lss Rss Lrs Rrs Lw Rw Ltf Rtf Lts Rts Ltr Rtr");
    EXPECT_EQ (labelsOf (SpeakerLayout::parse ("L,R,C,LFE,Lc,Rc,Cs,Tc", 8)), "L R C LFE Lc Rc Cs Tc");

    for (const auto* name : { "itu", "FILM", "5.1.2", "7.1.4", " 9.1.6 " })
        EXPECT_TRUE (SpeakerLayout::isOrderName (name)) << name;
    // A list of labels is no order name although parse accepts it, and 7.1 is no order name
    // either.
    for (const auto* name : { "7.1", "L,R", "atmos", "" })
        EXPECT_FALSE (SpeakerLayout::isOrderName (name)) << name;

    // Each entry is the text and, after the last colon, the channel count. Refused are a count
    // that the order does not have, a speaker named twice, an unknown label, more or fewer names
    // than channels, an empty text and a gap in the list, which L,R,,C shows with four channels.
    for (const auto* refused : { "film:2", "itu:3", "L,L:2", "L,R,X:3", "L,R,C:2", ":2", "L,R,,C:4", "5.1:6", "7.1.4:8", "9.1.6:12" })
    {
        const auto text = juce::String (refused).upToLastOccurrenceOf (":", false, false);
        const auto channels = juce::String (refused).fromLastOccurrenceOf (":", false, false).getIntValue();
        EXPECT_TRUE (SpeakerLayout::parse (text, channels).isEmpty()) << refused;
    }

    EXPECT_EQ (labelsOf (SpeakerLayout::fileDefault (5)), "L R C Ls Rs");
    EXPECT_EQ (labelsOf (SpeakerLayout::fileDefault (6)), "L R C LFE Ls Rs");
    for (const int channels : { 0, 3, 4, 7, 9 })
        EXPECT_TRUE (SpeakerLayout::fileDefault (channels).isEmpty()) << channels;

    // The rear pair comes before the side pair here, while the itu order for eight channels has
    // the side pair first.
    EXPECT_EQ (labelsOf (SpeakerLayout::flacDefault (8)), "L R C LFE Lrs Rrs Lss Rss");
    EXPECT_EQ (labelsOf (SpeakerLayout::flacDefault (7)), "L R C LFE Cs Lss Rss");
}

TEST (SpeakerLayout, ThePlugInOffersItsElevenLayoutsAndNoOthers)
{
    using Set = juce::AudioChannelSet;

    for (const auto& set : { Set::mono(), Set::stereo(), Set::create5point0(), Set::create5point1(), Set::create7point0(),
                             Set::create7point1(), Set::create5point1point2(), Set::create5point1point4(),
                             Set::create7point1point2(), Set::create7point1point4(), Set::create9point1point6() })
        EXPECT_TRUE (SpeakerLayout::isMeasurable (set)) << set.getDescription();

    // Narrower than MeasurableFormat::isMeasurable, which accepts LCR: these sets are not offered
    // even where their speakers have known positions.
    for (const auto& set : { Set::createLCR(), Set::quadraphonic(), Set::create6point1(), Set::create7point0point2(),
                             Set::create7point1point6(), Set::discreteChannels (16), Set::ambisonic (3), Set::disabled() })
        EXPECT_FALSE (SpeakerLayout::isMeasurable (set)) << set.getDescription();
}

TEST (SpeakerLayout, ChannelCountsOfThePlugInsLayouts)
{
    // Only a count with an entry here gets a layout; three and four channels give none, although
    // masks can describe 3.0 and quad.
    const struct { int channels; const char* labels; } cases[] {
        { 1, "C" }, { 2, "L R" }, { 5, "L R C Ls Rs" }, { 6, "L R C LFE Ls Rs" },
        { 7, "L R C Lss Rss Lrs Rrs" }, { 8, "L R C LFE Lss Rss Lrs Rrs" },
        { 0, "" }, { 3, "" }, { 4, "" }, { 9, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (labelsOf (SpeakerLayout::forChannelCount (c.channels)), c.labels) << c.channels;
}

TEST (SpeakerLayout, LayoutsOfferedForEachChannelCount)
{
    // Two counts are shared: eight channels fit 7.1 and 5.1.2, ten fit 5.1.4 and 7.1.2. The names
    // are joined as returned, so the order of the offers is tested too.
    const struct { int channels; const char* names; } cases[] {
        { 1, "mono" }, { 2, "stereo" }, { 5, "5.0" }, { 6, "5.1" }, { 7, "7.0" }, { 8, "7.1 5.1.2" },
        { 10, "5.1.4 7.1.2" }, { 12, "7.1.4" }, { 16, "9.1.6" },
        { 0, "" }, { 3, "" }, { 4, "" }, { 9, "" }, { 11, "" }, { 14, "" }, { 17, "" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray names;
        for (const auto& set : SpeakerLayout::offeredWith (c.channels))
            names.add (SpeakerLayout::of (set).getName());
        EXPECT_EQ (names.joinIntoString (" "), c.names) << c.channels;
    }
}
