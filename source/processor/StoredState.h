#pragma once

#include "meter/SharedSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

/** The user settings as the host stores them with its project: a single
    ZEVOLoudness element in the framework's binary XML envelope.

    Reading never fails loudly: whatever cannot be used is ignored, and values
    outside their ranges are clamped. Each setting is loaded and stored by
    itself, so no lock is needed and the running measurement is untouched. */
class StoredState
{
public:
    static constexpr int formatVersion = 3;

    /** The meter writes a state of under 300 bytes; anything much larger is
        not one of its states and is refused before it is looked at. */
    static constexpr int maxStateBytes = 4096;

    /** A real state has two '<' and no '&'. Documents with more of either are
        refused before parsing, which bounds the depth of the framework's
        recursive parser and the cost of its entity handling. */
    static constexpr int maxMarkupOpenings = 64;
    static constexpr int maxEntityReferences = 64;

    /** Replaces the contents of destData with the current settings. */
    static void write (const SharedSettings&, juce::MemoryBlock& destData);

    /** Applies the settings held by a stored state, as far as they are usable. */
    static void apply (SharedSettings&, const void* data, int sizeInBytes);

private:
    /** The XML text inside the envelope, parsed; nullptr when the data is not
        a usable document, including text that is not well-formed UTF-8. */
    static std::unique_ptr<juce::XmlElement> parseEnvelope (const void* data, int sizeInBytes);

    /** False for text that the framework's XML parser cannot be trusted with:
        too much markup or too many entities, a processing instruction other
        than the leading declaration (one inside an element followed by text
        makes the parser loop for ever), a DTD (its entities can expand into
        themselves without end) or a hexadecimal character reference (one cut
        off by the end of the text makes the parser read past it). */
    static bool isSafeToParse (const juce::String& xmlText);

    /** True for text that is UTF-8 by the letter: no overlong forms, surrogates,
        code points beyond U+10FFFF, stray continuation bytes or characters cut
        short. The framework's decoder reads an overlong "<" (C0 BC) as "<",
        which would slip markup past the checks above and sends its parser into
        an endless recursion. Stops at a zero byte. */
    static bool isWellFormedUtf8 (const char* text, int numBytes);

    /** True when "<?" appears anywhere but as the first markup of the text. */
    static bool hasInstructionAfterStart (const char* text);

    /** A whole, finite decimal number in C-locale syntax, or nothing. */
    static std::optional<double> parseDecimal (const juce::String& text);

    static std::optional<double> readReal (const juce::XmlElement& xml, const char* name, double defaultValue);

    /** An option written as 0 or 1; other numbers are clamped to those. States
        from before the transport options keep the meter as it was: both off. */
    static bool readTransportOption (const juce::XmlElement& xml, int version, const char* name, bool defaultValue);
};
