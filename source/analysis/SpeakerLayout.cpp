#include "SpeakerLayout.h"

#include <ebur128.h>

#include <algorithm>

namespace
{
    using Set = juce::AudioChannelSet;

    struct MeasurableSet
    {
        Set set;
        const char* name;
    };

    const MeasurableSet measurableSets[] {
        { Set::mono(), "mono" },
        { Set::stereo(), "stereo" },
        { Set::create5point0(), "5.0" },
        { Set::create5point1(), "5.1" },
        { Set::create7point0(), "7.0" },
        { Set::create7point1(), "7.1" },
    };

    struct NamedSpeaker
    {
        Set::ChannelType speaker;
        const char* label;
        int engineChannel;
    };

    // BS.1770-4: ±60° to ±120° weigh 1.41, the rest 1.0; the LFE is not measured.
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
    };

    const NamedSpeaker* findSpeaker (Set::ChannelType speaker)
    {
        for (const auto& named : namedSpeakers)
            if (named.speaker == speaker)
                return &named;

        return nullptr;
    }

    const NamedSpeaker* findLabel (const juce::String& label)
    {
        for (const auto& named : namedSpeakers)
            if (label.equalsIgnoreCase (named.label))
                return &named;

        return nullptr;
    }

    const MeasurableSet* findMeasurable (const Set& set)
    {
        for (const auto& measurable : measurableSets)
            if (measurable.set == set)
                return &measurable;

        return nullptr;
    }

    SpeakerLayout fromLabels (const char* labels)
    {
        return SpeakerLayout::parse (labels, juce::StringArray::fromTokens (labels, ",", "").size());
    }

    // WAVE_FORMAT_EXTENSIBLE speaker bits, lowest first.
    constexpr std::uint32_t frontLeft = 0x1, frontRight = 0x2, frontCentre = 0x4, lowFrequency = 0x8,
                            backLeft = 0x10, backRight = 0x20, frontLeftOfCentre = 0x40, frontRightOfCentre = 0x80,
                            backCentre = 0x100, sideLeft = 0x200, sideRight = 0x400;

    Set::ChannelType speakerOfMaskBit (std::uint32_t bit, bool sidesAndBacks)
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
            default:                 return Set::unknown;
        }
    }
}

SpeakerLayout::SpeakerLayout (std::initializer_list<Speaker> list)
{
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
    return isMeasurable (set) ? of (set) : SpeakerLayout();
}

bool SpeakerLayout::isMeasurable (const juce::AudioChannelSet& set)
{
    return findMeasurable (set) != nullptr;
}

SpeakerLayout SpeakerLayout::fromWaveChannelMask (std::uint32_t mask, int numChannels)
{
    if (juce::countNumberOfBits (mask) != numChannels || numChannels > maxChannels)
        return {};

    const bool sidesAndBacks = (mask & (backLeft | backRight)) != 0 && (mask & (sideLeft | sideRight)) != 0;
    SpeakerLayout layout;

    for (std::uint32_t bit = 1; bit != 0; bit <<= 1)
        if ((mask & bit) != 0)
            layout.speakers[(size_t) layout.count++] = speakerOfMaskBit (bit, sidesAndBacks);

    return layout;
}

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
        case 8:  return fromLabels ("L,R,C,LFE,Lrs,Rrs,Lss,Rss");
        default: return {};
    }
}

SpeakerLayout SpeakerLayout::parse (const juce::String& text, int numChannels)
{
    struct NamedOrder
    {
        const char* name;
        int channels;
        const char* labels;
    };

    static const NamedOrder namedOrders[] {
        { "itu", 5, "L,R,C,Ls,Rs" },
        { "itu", 6, "L,R,C,LFE,Ls,Rs" },
        { "itu", 7, "L,R,C,Lss,Rss,Lrs,Rrs" },
        { "itu", 8, "L,R,C,LFE,Lss,Rss,Lrs,Rrs" },
        { "film", 5, "L,C,R,Ls,Rs" },
        { "film", 6, "L,C,R,Ls,Rs,LFE" },
        { "film", 7, "L,C,R,Lss,Rss,Lrs,Rrs" },
        { "film", 8, "L,C,R,Lss,Rss,Lrs,Rrs,LFE" },
    };

    bool named = false;

    for (const auto& order : namedOrders)
    {
        if (! text.trim().equalsIgnoreCase (order.name))
            continue;

        if (order.channels == numChannels)
            return fromLabels (order.labels);

        named = true;
    }

    if (named)
        return {};

    const auto labels = juce::StringArray::fromTokens (text, ",", "");

    if (labels.size() != numChannels || numChannels > maxChannels)
        return {};

    SpeakerLayout layout;

    for (const auto& label : labels)
    {
        const auto* named = findLabel (label.trim());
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
        set.addChannel (speakers[(size_t) c]);

    return set.size() == count && isMeasurable (set) ? set : Set::disabled();
}

int SpeakerLayout::indexInChannelSet (int channel) const
{
    return getChannelSet().getChannelIndexForType (speakers[(size_t) channel]);
}

juce::String SpeakerLayout::getName() const
{
    const auto set = getChannelSet();

    if (const auto* measurable = findMeasurable (set))
        return measurable->name;

    juce::StringArray labels;

    for (int c = 0; c < count; ++c)
        labels.add (labelOf (speakers[(size_t) c]));

    return labels.joinIntoString (" ");
}

juce::String SpeakerLayout::labelOf (Speaker speaker)
{
    if (const auto* named = findSpeaker (speaker))
        return named->label;

    return Set::getAbbreviatedChannelTypeName (speaker);
}

int SpeakerLayout::engineChannelOf (Speaker speaker)
{
    if (const auto* named = findSpeaker (speaker))
        return named->engineChannel;

    return EBUR128_UNUSED;
}
