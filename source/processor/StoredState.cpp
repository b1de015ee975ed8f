/*
 * Saves the shared settings as XML attributes in JUCE's binary envelope and restores them from
 * data that may be damaged. apply() first sends the bytes through parseEnvelope(), which checks
 * the header, the UTF-8 and the markup before the XML parser sees the text. A failure there,
 * another root tag or an unsupported version leaves the settings as they were. After that each
 * attribute is read, brought into range and stored by itself, so one unreadable number does not
 * hold back the others.
 */
#include "StoredState.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    constexpr auto rootTag = "ZEVOLoudness";
    constexpr auto versionAttribute = "version";
    constexpr auto targetAttribute = "target";
    constexpr auto peakLimitAttribute = "peakLimit";
    constexpr auto graphWindowAttribute = "graphWindow";
    constexpr auto editorWidthAttribute = "editorWidth";
    constexpr auto resetOnPlayStartAttribute = "resetOnPlayStart";
    constexpr auto measureOnlyWhilePlayingAttribute = "measureOnlyWhilePlaying";
    constexpr int firstVersionWithTransportOptions = 3;

    // The envelope starts with two little-endian 32-bit words, this number and the text's byte
    // length; the XML text follows them.
    constexpr std::uint32_t envelopeMagic = 0x21324356;
    constexpr int envelopeHeaderBytes = 8;

    // Created once, on first use, and kept. With it strtod_l reads '.' as the decimal point
    // whatever locale the host has set.
    locale_t cNumericLocale()
    {
        static const locale_t locale = newlocale (LC_ALL_MASK, "C", nullptr);
        return locale;
    }

    int countOf (const char* text, char wanted)
    {
        int count = 0;

        for (; *text != 0; ++text)
            if (*text == wanted)
                ++count;

        return count;
    }
}

//==============================================================================
void StoredState::write (const SharedSettings& shared, juce::MemoryBlock& destData)
{
    const auto settings = shared.load();

    juce::XmlElement xml (rootTag);
    xml.setAttribute (versionAttribute, formatVersion);
    xml.setAttribute (targetAttribute, (double) settings.target);
    xml.setAttribute (peakLimitAttribute, (double) settings.peakLimit);
    xml.setAttribute (graphWindowAttribute, settings.graphWindow);
    xml.setAttribute (editorWidthAttribute, settings.editorWidth);
    xml.setAttribute (resetOnPlayStartAttribute, settings.resetOnPlayStart ? 1 : 0);
    xml.setAttribute (measureOnlyWhilePlayingAttribute, settings.measureOnlyWhilePlaying ? 1 : 0);

    juce::AudioProcessor::copyXmlToBinary (xml, destData);
}

void StoredState::apply (SharedSettings& settings, const void* data, int sizeInBytes)
{
    const auto xml = parseEnvelope (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return;

    // A state without a version attribute counts as version 1.
    const int version = xml->getIntAttribute (versionAttribute, 1);

    if (version < 1 || version > formatVersion)
        return;

    // An absent attribute gives the default, a malformed one gives nothing and keeps the current
    // target: "-50" is stored as -36, "e" changes nothing.
    if (const auto target = readReal (*xml, targetAttribute, MeterSettings::defaultTarget))
        settings.setTarget (MeterSettings::clampTarget (*target));

    if (const auto peakLimit = readReal (*xml, peakLimitAttribute, MeterSettings::defaultPeakLimit))
        settings.setPeakLimit (MeterSettings::clampPeakLimit (*peakLimit));

    // Text that is not a number reads as 0, which becomes a 60 second graph here and the minimum
    // width of 936 pixels below.
    const auto graphWindow = xml->getIntAttribute (graphWindowAttribute, MeterSettings::defaultGraphWindow);
    settings.setGraphWindow (MeterSettings::usableGraphWindow (graphWindow));

    const auto editorWidth = xml->getIntAttribute (editorWidthAttribute, MeterSettings::defaultEditorWidth);
    settings.setEditorWidth (MeterSettings::clampEditorWidth (editorWidth));

    settings.setResetOnPlayStart (readTransportOption (*xml, version, resetOnPlayStartAttribute,
                                                       MeterSettings::defaultResetOnPlayStart));
    settings.setMeasureOnlyWhilePlaying (readTransportOption (*xml, version, measureOnlyWhilePlayingAttribute,
                                                              MeterSettings::defaultMeasureOnlyWhilePlaying));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> StoredState::parseEnvelope (const void* data, int sizeInBytes)
{
    // Data that is only a header is refused too, so both header words can be read below.
    if (data == nullptr || sizeInBytes <= envelopeHeaderBytes || sizeInBytes > maxStateBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != envelopeMagic)
        return {};

    // A length above the int maximum turns negative in the cast and is refused along with 0.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    // The framework's decoder is lenient: it steps over a malformed sequence by
    // the length its first byte announces (past the end of the text when it
    // comes last) and decodes overlong forms. Only well-formed text is decoded.
    const auto* utf8 = bytes + envelopeHeaderBytes;
    // The shorter length wins: of 100 bytes that declare 500, 92 are read; if they declare 40, 40
    // are.
    const auto textLength = juce::jmin (sizeInBytes - envelopeHeaderBytes, declaredLength);

    if (! isWellFormedUtf8 (utf8, textLength))
        return {};

    const auto text = juce::String::fromUTF8 (utf8, textLength);

    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

// Counts and searches the raw characters without regard to context, so a '<' inside a comment
// counts as well. Hexadecimal character references are refused outright, while decimal ones only
// count towards the limit on '&'.
bool StoredState::isSafeToParse (const juce::String& xmlText)
{
    const char* text = xmlText.toRawUTF8();

    return countOf (text, '<') <= maxMarkupOpenings
           && countOf (text, '&') <= maxEntityReferences
           && ! hasInstructionAfterStart (text)
           && std::strstr (text, "<!DOCTYPE") == nullptr
           && std::strstr (text, "&#x") == nullptr
           && std::strstr (text, "&#X") == nullptr;
}

bool StoredState::isWellFormedUtf8 (const char* text, int numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (int i = 0; i < numBytes && bytes[i] != 0;)
    {
        const unsigned char lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte gives the length and the range of the second byte, which
        // rules out overlong forms, surrogates and code points beyond U+10FFFF.
        int length = 0;
        // For example, E0 80 80 fails because its second byte is below A0, and ED A0 80 because
        // its second byte is above 9F.
        unsigned char secondLow = 0x80, secondHigh = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 { length = 3; secondLow = 0xa0; }
        else if (lead == 0xed)                 { length = 3; secondHigh = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 { length = 4; secondLow = 0x90; }
        else if (lead == 0xf4)                 { length = 4; secondHigh = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else                                   return false;

        // The length is tested first, so the second byte is read only when the whole sequence
        // fits; a lead byte at the very end fails here.
        if (numBytes - i < length || bytes[i + 1] < secondLow || bytes[i + 1] > secondHigh)
            return false;

        for (int k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

// One "<?" is allowed if it is also the first '<' of the text, as in an XML declaration. One after
// an element, or a second one anywhere, gives true.
bool StoredState::hasInstructionAfterStart (const char* text)
{
    const char* instruction = std::strstr (text, "<?");

    if (instruction == nullptr)
        return false;

    return instruction != std::strchr (text, '<') || std::strstr (instruction + 2, "<?") != nullptr;
}

std::optional<double> StoredState::parseDecimal (const juce::String& text)
{
    // Only these characters keep strtod to plain decimal numbers (no hex, inf or nan).
    if (text.isEmpty() || ! text.containsOnly ("+-.0123456789eE"))
        return {};

    const char* start = text.toRawUTF8();
    char* end = nullptr;
    const double value = strtod_l (start, &end, cNumericLocale());

    // strtod_l stops at the first character it cannot use, so end shows whether the whole text was
    // one number: "1.5-2" stops after 1.5 and is refused. "1e999" overflows to infinity and is
    // refused as well.
    if (end != start + std::strlen (start) || ! std::isfinite (value))
        return {};

    return value;
}

//==============================================================================
std::optional<double> StoredState::readReal (const juce::XmlElement& xml, const char* name, double defaultValue)
{
    if (! xml.hasAttribute (name))
        return defaultValue;

    return parseDecimal (xml.getStringAttribute (name).trim());
}

bool StoredState::readTransportOption (const juce::XmlElement& xml, int version, const char* name, bool defaultValue)
{
    // Before version 3 both options read as off, even resetOnPlayStart, whose default is on.
    if (version < firstVersionWithTransportOptions)
        return false;

    // Out-of-range integers are clamped first: 7 counts as on, -2 as off.
    return juce::jlimit (0, 1, xml.getIntAttribute (name, defaultValue ? 1 : 0)) == 1;
}
