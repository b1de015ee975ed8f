#pragma once

#include "measuring/StatedLoudness.h"
#include "meter/MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The fixed part of a broadcast WAV's bext chunk (EBU Tech 3285): the
    description, originator, dates, time reference, version, UMID and, from
    version 2, five loudness values in hundredths; the coding history follows
    it in the chunk. */
class BextChunk
{
public:
    /** The fixed part's size; the coding history starts after it. */
    static constexpr int fixedSize = 602;
    static constexpr int versionOffset = 346;
    static constexpr int loudnessValueOffset = 412;
    static constexpr int loudnessRangeOffset = 414;
    static constexpr int maxTruePeakLevelOffset = 416;
    static constexpr int maxMomentaryLoudnessOffset = 418;
    static constexpr int maxShortTermLoudnessOffset = 420;
    static constexpr int loudnessVersion = 2;
    /** A loudness value that does not exist. */
    static constexpr juce::int16 unset = 0x7fff;

    /** The fixed part of an existing chunk (a shorter one filled with zeros),
        or of a new one when given nothing. */
    explicit BextChunk (const juce::MemoryBlock& fixedPart = {});

    /** Sets the five loudness values from the readings and the version to 2
        (or keeps a later one); the rest is kept as it was. */
    void setLoudness (const MeterSnapshot&);

    /** The loudness value and true peak this chunk states; nothing before
        version 2 or when its loudness value is not set. */
    std::optional<StatedLoudness::Statement> statement() const;

    const juce::MemoryBlock& getFixedPart() const { return fixedPart; }

    /** A reading in hundredths, or unset for one that does not exist. */
    static juce::int16 hundredths (float value);

private:
    juce::int16 valueAt (int offset) const;
    void setValueAt (int offset, juce::int16 value);

    juce::MemoryBlock fixedPart;
};
