/*
 * Turns the ways a channel order can be stated (a channel count, a bit mask, an order's name, a
 * list of labels) into an array of JUCE speakers, and that array into a channel set, a display
 * name or an engine channel. Constant tables drive the lookups, and namedSpeakers also decides
 * which speakers count as known. Input that does not fit the channel count gives an empty layout,
 * while an unknown or repeated speaker in a finished layout shows up only when getChannelSet()
 * returns a disabled set.
 */
#include "SpeakerLayout.h"

#include <ebur128.h>

#include <algorithm>

namespace
{
    using Set = juce::AudioChannelSet;

    // One channel set with its display name. The order of the rows matters, because offeredWith()
    // returns its matches in table order: for 8 channels 7.1 comes before 5.1.2.
    struct NamedSet
    {
        Set set;
        const char* name;
        // When false, the set still gets its name from getName(), but isMeasurable() rejects it
        // and offeredWith() leaves it out.
        bool inPlugIn;
    };

    // The plug-in's layouts, and the other common ones a file may state.
    const NamedSet namedSets[] {
        { Set::mono(), "mono", true },
        { Set::stereo(), "stereo", true },
        { Set::create5point0(), "5.0", true },
        { Set::create5point1(), "5.1", true },
        { Set::create7point0(), "7.0", true },
        { Set::create7point1(), "7.1", true },
        { Set::create5point1point2(), "5.1.2", true },
        { Set::create5point1point4(), "5.1.4", true },
        { Set::create7point1point2(), "7.1.2", true },
        { Set::create7point1point4(), "7.1.4", true },
        { Set::create9point1point6(), "9.1.6", true },
        { Set::createLCR(), "3.0", false },
        { Set::quadraphonic(), "quad", false },
        { Set::create6point0(), "6.0", false },
        { Set::create6point1(), "6.1", false },
        { Set::create7point1SDDS(), "7.1 wide", false },
    };

    // One known speaker. A type without a row here makes getChannelSet() return a disabled set, so
    // a new row is what makes a speaker acceptable. The LFE rows are known speakers too, although
    // their engine channel is unused.
    struct NamedSpeaker
    {
        Set::ChannelType speaker;
        const char* label;
        int engineChannel;
    };

    // BS.1770-4: speakers within 30° of the horizontal plane at 60° to 120°
    // azimuth weigh 1.41, every other one 1.0; the LFE is not measured. The
    // engine's channel type names the position (BS.2051) and so the weight.
    const NamedSpeaker namedSpeakers[] {
        { Set::left, "L", EBUR128_Mp030 },
        { Set::right, "R", EBUR128_Mm030 },
        { Set::centre, "C", EBUR128_Mp000 },
        { Set::LFE, "LFE", EBUR128_UNUSED },
        { Set::leftSurround, "Ls", EBUR128_Mp110 },
        { Set::rightSurround, "Rs", EBUR128_Mm110 },
        { Set::leftSurroundSide, "Lss", EBUR128_Mp090 },
        { Set::rightSurroundSide, "Rss", EBUR128_Mm090 },
        { Set::leftSurroundRear, "Lrs", EBUR128_Mp135 },
        { Set::rightSurroundRear, "Rrs", EBUR128_Mm135 },
        { Set::wideLeft, "Lw", EBUR128_Mp060 },
        { Set::wideRight, "Rw", EBUR128_Mm060 },
        { Set::leftCentre, "Lc", EBUR128_Mp030 },       // ±15°: weighed as the front pair
        { Set::rightCentre, "Rc", EBUR128_Mm030 },
        { Set::centreSurround, "Cs", EBUR128_Mp180 },
        { Set::topFrontLeft, "Ltf", EBUR128_Up045 },
        { Set::topFrontRight, "Rtf", EBUR128_Um045 },
        { Set::topFrontCentre, "Ctf", EBUR128_Up000 },
        { Set::topSideLeft, "Lts", EBUR128_Up090 },
        { Set::topSideRight, "Rts", EBUR128_Um090 },
        { Set::topMiddle, "Tc", EBUR128_Tp000 },
        { Set::topRearLeft, "Ltr", EBUR128_Up135 },
        { Set::topRearRight, "Rtr", EBUR128_Um135 },
        { Set::topRearCentre, "Ctr", EBUR128_Up180 },
        { Set::LFE2, "LFE2", EBUR128_UNUSED },
    };

    const NamedSpeaker* findSpeaker (Set::ChannelType speaker)
    {
        for (const auto& named : namedSpeakers)
            if (named.speaker == speaker)
                return &named;

        return nullptr;
    }

    // Ignores case but not surrounding spaces, so parse() trims each label before it asks.
    const NamedSpeaker* findLabel (const juce::String& label)
    {
        for (const auto& named : namedSpeakers)
            if (label.equalsIgnoreCase (named.label))
                return &named;

        return nullptr;
    }

    // Channel sets compare by the speakers they hold, not by the order a file gave them: a layout
    // in the order L C R Ls Rs LFE still finds the row for "5.1".
    const NamedSet* findNamedSet (const Set& set)
    {
        for (const auto& named : namedSets)
            if (named.set == set)
                return &named;

        return nullptr;
    }

    // One order for one channel count. A name can have several rows, and parse() takes the one
    // whose count also matches: "itu" gives L R C Ls Rs for 5 channels and L R C LFE Ls Rs for 6.
    struct NamedOrder
    {
        const char* name;
        int channels;
        // Read back through parse(), so each label must have a row in namedSpeakers, none may
        // repeat, and their number must equal channels; otherwise the order comes out empty.
        const char* labels;
    };

    const NamedOrder namedOrders[] {
        { "5.1.2", 8, "L,R,C,LFE,Ls,Rs,Lts,Rts" },
        { "5.1.4", 10, "L,R,C,LFE,Ls,Rs,Ltf,Rtf,Ltr,Rtr" },
        { "7.1.2", 10, "L,R,C,LFE,Lss,Rss,Lrs,Rrs,Lts,Rts" },
        { "7.1.4", 12, "L,R,C,LFE,Lss,Rss,Lrs,Rrs,Ltf,Rtf,Ltr,Rtr" },
        { "9.1.6", 16, "L,R,C,LFE,Lss,Rss,Lrs,Rrs,Lw,Rw,Ltf,Rtf,Lts,Rts,Ltr,Rtr" },
        { "itu", 5, "L,R,C,Ls,Rs" },
        { "itu", 6, "L,R,C,LFE,Ls,Rs" },
        { "itu", 7, "L,R,C,Lss,Rss,Lrs,Rrs" },
        { "itu", 8, "L,R,C,LFE,Lss,Rss,Lrs,Rrs" },
        { "film", 5, "L,C,R,Ls,Rs" },
        { "film", 6, "L,C,R,Ls,Rs,LFE" },
        { "film", 7, "L,C,R,Lss,Rss,Lrs,Rrs" },
        { "film", 8, "L,C,R,Lss,Rss,Lrs,Rrs,LFE" },
    };

    SpeakerLayout fromLabels (const char* labels)
    {
        // The count comes from the list itself, so the size check in parse() holds. parse() calls
        // this function in turn, but the recursion ends after one level because a list of labels
        // equals no order name.
        return SpeakerLayout::parse (labels, juce::StringArray::fromTokens (labels, ",", "").size());
    }

    // WAVE_FORMAT_EXTENSIBLE speaker bits, lowest first, and beyond them the
    // bits FFmpeg's channel masks add for wide and top side speakers.
    constexpr std::uint64_t frontLeft = 0x1, frontRight = 0x2, frontCentre = 0x4, lowFrequency = 0x8,
                            backLeft = 0x10, backRight = 0x20, frontLeftOfCentre = 0x40, frontRightOfCentre = 0x80,
                            backCentre = 0x100, sideLeft = 0x200, sideRight = 0x400, topCentre = 0x800,
                            topFrontLeft = 0x1000, topFrontCentre = 0x2000, topFrontRight = 0x4000,
                            topBackLeft = 0x8000, topBackCentre = 0x10000, topBackRight = 0x20000,
                            wideLeft = 0x80000000ull, wideRight = 0x100000000ull, lowFrequency2 = 0x800000000ull,
                            topSideLeft = 0x1000000000ull, topSideRight = 0x2000000000ull;

    // The speaker for a single mask bit. A back or side pair on its own becomes Ls Rs, so masks
    // 0x3F and 0x60F both read as L R C LFE Ls Rs. When both are present they must stay apart:
    // 0x63F reads as L R C LFE Lrs Rrs Lss Rss.
    Set::ChannelType speakerOfMaskBit (std::uint64_t bit, bool sidesAndBacks)
    {
        switch (bit)
        {
            case frontLeft:          return Set::left;
            case frontRight:         return Set::right;
            case frontCentre:        return Set::centre;
            case lowFrequency:       return Set::LFE;
            case backLeft:           return sidesAndBacks ? Set::leftSurroundRear : Set::leftSurround;
            case backRight:          return sidesAndBacks ? Set::rightSurroundRear : Set::rightSurround;
            case frontLeftOfCentre:  return Set::leftCentre;
            case frontRightOfCentre: return Set::rightCentre;
            case backCentre:         return Set::centreSurround;
            case sideLeft:           return sidesAndBacks ? Set::leftSurroundSide : Set::leftSurround;
            case sideRight:          return sidesAndBacks ? Set::rightSurroundSide : Set::rightSurround;
            case topCentre:          return Set::topMiddle;
            case topFrontLeft:       return Set::topFrontLeft;
            case topFrontCentre:     return Set::topFrontCentre;
            case topFrontRight:      return Set::topFrontRight;
            case topBackLeft:        return Set::topRearLeft;
            case topBackCentre:      return Set::topRearCentre;
            case topBackRight:       return Set::topRearRight;
            case wideLeft:           return Set::wideLeft;
            case wideRight:          return Set::wideRight;
            case lowFrequency2:      return Set::LFE2;
            case topSideLeft:        return Set::topSideLeft;
            case topSideRight:       return Set::topSideRight;
            // The channel keeps its place in the layout, but unknown has no row in namedSpeakers,
            // so getChannelSet() will return a disabled set.
            default:                 return Set::unknown;
        }
    }
}

SpeakerLayout::SpeakerLayout (std::initializer_list<Speaker> list)
{
    // Leaves count at 0, so a list that is too long gives an empty layout and not a shortened one.
    if (list.size() > (size_t) maxChannels)
        return;

    std::copy (list.begin(), list.end(), speakers.begin());
    count = (int) list.size();
}

SpeakerLayout SpeakerLayout::of (const juce::AudioChannelSet& set)
{
    SpeakerLayout layout;

    if (set.size() > maxChannels)
        return layout;

    for (int c = 0; c < set.size(); ++c)
        layout.speakers[(size_t) c] = set.getTypeOfChannel (c);

    layout.count = set.size();
    return layout;
}

SpeakerLayout SpeakerLayout::forChannelCount (int numChannels)
{
    if (numChannels < 1 || numChannels > maxChannels)
        return {};

    const auto set = Set::canonicalChannelSet (numChannels);
    // JUCE has a usual set for counts the plug-in does not offer: 3 channels give left, right and
    // centre, which namedSets marks as not offered, so the result is empty.
    return isMeasurable (set) ? of (set) : SpeakerLayout();
}

bool SpeakerLayout::isMeasurable (const juce::AudioChannelSet& set)
{
    const auto* named = findNamedSet (set);
    return named != nullptr && named->inPlugIn;
}

juce::Array<juce::AudioChannelSet> SpeakerLayout::offeredWith (int numChannels)
{
    juce::Array<juce::AudioChannelSet> offered;

    for (const auto& named : namedSets)
        if (named.inPlugIn && named.set.size() == numChannels)
            offered.add (named.set);

    return offered;
}

SpeakerLayout SpeakerLayout::fromWaveChannelMask (std::uint64_t mask, int numChannels)
{
    // This check also bounds the loop below: it writes one speaker for each set bit, so there can
    // be no more than maxChannels of them.
    if (juce::countNumberOfBits ((juce::uint64) mask) != numChannels || numChannels > maxChannels)
        return {};

    const bool sidesAndBacks = (mask & (backLeft | backRight)) != 0 && (mask & (sideLeft | sideRight)) != 0;
    SpeakerLayout layout;

    // Channels follow the set bits from the lowest up. Shifting the highest bit out leaves 0,
    // which ends the loop after 64 rounds.
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1)
        if ((mask & bit) != 0)
            layout.speakers[(size_t) layout.count++] = speakerOfMaskBit (bit, sidesAndBacks);

    return layout;
}

// Lists only the counts where FLAC differs from fileDefault(); 1, 2, 5, 6 and 8 channels share its
// orders, and any other count comes back empty.
SpeakerLayout SpeakerLayout::flacDefault (int numChannels)
{
    switch (numChannels)
    {
        case 3:  return { Set::left, Set::right, Set::centre };
        case 4:  return { Set::left, Set::right, Set::leftSurround, Set::rightSurround };
        case 7:  return { Set::left, Set::right, Set::centre, Set::LFE, Set::centreSurround,
                          Set::leftSurroundSide, Set::rightSurroundSide };
        default: return fileDefault (numChannels);
    }
}

SpeakerLayout SpeakerLayout::fileDefault (int numChannels)
{
    switch (numChannels)
    {
        case 1:  return { Set::centre };
        case 2:  return { Set::left, Set::right };
        case 5:  return fromLabels ("L,R,C,Ls,Rs");
        case 6:  return fromLabels ("L,R,C,LFE,Ls,Rs");
        // The rear pair comes before the side pair, as in mask 0x63F. This differs from "itu" with
        // 8 channels, which puts the side pair first.
        case 8:  return fromLabels ("L,R,C,LFE,Lrs,Rrs,Lss,Rss");
        default: return {};
    }
}

bool SpeakerLayout::isOrderName (const juce::String& text)
{
    // Looks at the name alone, whatever the channel count, so a true answer does not mean that
    // parse() succeeds: "9.1.6" is an order name, yet parse() returns an empty layout for it with
    // 2 channels.
    return std::any_of (std::begin (namedOrders), std::end (namedOrders),
                        [&] (const NamedOrder& order) { return text.trim().equalsIgnoreCase (order.name); });
}

SpeakerLayout SpeakerLayout::parse (const juce::String& text, int numChannels)
{
    bool namesOrderOfOtherSize = false;

    for (const auto& order : namedOrders)
    {
        if (! text.trim().equalsIgnoreCase (order.name))
            continue;

        if (order.channels == numChannels)
            return fromLabels (order.labels);

        // The search goes on, because a later row may have the same name and the right count:
        // "film" with 8 channels passes over the rows for 5, 6 and 7 first.
        namesOrderOfOtherSize = true;
    }

    if (namesOrderOfOtherSize)
        return {};

    const auto labels = juce::StringArray::fromTokens (text, ",", "");

    if (labels.size() != numChannels || numChannels > maxChannels)
        return {};

    SpeakerLayout layout;

    for (const auto& label : labels)
    {
        const auto* named = findLabel (label.trim());
        // Marks the end of the slots filled so far, so the search for a repeat ignores the unused
        // ones. "L,R,l" with 3 channels fails at its third label, since case is ignored and left
        // is already taken.
        const auto end = layout.speakers.begin() + layout.count;

        if (named == nullptr || std::find (layout.speakers.begin(), end, named->speaker) != end)
            return {};

        layout.speakers[(size_t) layout.count++] = named->speaker;
    }

    return layout;
}

juce::AudioChannelSet SpeakerLayout::getChannelSet() const
{
    Set set;

    for (int c = 0; c < count; ++c)
    {
        if (findSpeaker (speakers[(size_t) c]) == nullptr)
            return Set::disabled();

        set.addChannel (speakers[(size_t) c]);
    }

    // A channel set holds each speaker once, so a repeat makes it smaller than the layout: left
    // given twice yields size 1 against a count of 2, and the result is disabled. An empty layout
    // passes this test and returns an empty set.
    return set.size() == count ? set : Set::disabled();
}

// For a file in the order L C R Ls Rs LFE, channel 1 (C) gives 2 and channel 5 (LFE) gives 3, as
// the set's order is L R C LFE Ls Rs. The channel must be below size(). The result is -1 when the
// set is disabled, so check that first. The set is built again on each call.
int SpeakerLayout::indexInChannelSet (int channel) const
{
    return getChannelSet().getChannelIndexForType (speakers[(size_t) channel]);
}

juce::String SpeakerLayout::getName() const
{
    // A disabled set matches no row, so a layout with an unknown or repeated speaker falls through
    // to its labels, in channel order.
    if (const auto* named = findNamedSet (getChannelSet()))
        return named->name;

    juce::StringArray labels;

    for (int c = 0; c < count; ++c)
        labels.add (labelOf (speakers[(size_t) c]));

    return labels.joinIntoString (" ");
}

juce::String SpeakerLayout::labelOf (Speaker speaker)
{
    if (const auto* named = findSpeaker (speaker))
        return named->label;

    const auto abbreviation = Set::getAbbreviatedChannelTypeName (speaker);
    return abbreviation.isNotEmpty() ? abbreviation : juce::String ("?");
}

// An unknown speaker and an LFE both give EBUR128_UNUSED, so this result cannot tell them apart;
// getChannelSet() can.
int SpeakerLayout::engineChannelOf (Speaker speaker)
{
    if (const auto* named = findSpeaker (speaker))
        return named->engineChannel;

    return EBUR128_UNUSED;
}
