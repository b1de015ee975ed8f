/*
 * Reads and writes the loudness values in the fixed part of a bext chunk. The constructor takes
 * over the existing bytes, setLoudness replaces only the version and the five loudness fields, and
 * statement reads the result back. Values are stored as 16-bit hundredths.
 */
#include "BextChunk.h"

#include <cmath>

namespace
{
    constexpr float hundred = 100.0f;
}

BextChunk::BextChunk (const juce::MemoryBlock& existing)
    : fixedPart ((size_t) fixedSize, true)
{
    // A shorter chunk leaves the rest zero; anything beyond the fixed part is not copied.
    fixedPart.copyFrom (existing.getData(), 0, juce::jmin (existing.getSize(), (size_t) fixedSize));
}

juce::int16 BextChunk::hundredths (float value)
{
    // Infinity and NaN have no number here and get the marker; −23.0 becomes −2300.
    if (! std::isfinite (value))
        return unset;

    // The largest value stays below the marker of a value that does not exist.
    const auto scaled = std::lround (value * hundred);
    return (juce::int16) juce::jlimit ((long) -32768, (long) unset - 1, scaled);
}

void BextChunk::setLoudness (const MeterSnapshot& readings)
{
    // The version is only ever raised, and compared unsigned.
    setValueAt (versionOffset, (juce::int16) juce::jmax ((int) (juce::uint16) valueAt (versionOffset), loudnessVersion));
    setValueAt (loudnessValueOffset, hundredths (readings.integratedLufs));
    // The range needs short-term loudness: a file too short for one has none.
    setValueAt (loudnessRangeOffset, std::isfinite (readings.maxShortTermLufs) ? hundredths (readings.loudnessRangeLu) : unset);
    setValueAt (maxTruePeakLevelOffset, hundredths (readings.truePeakMaxDbtp));
    setValueAt (maxMomentaryLoudnessOffset, hundredths (readings.maxMomentaryLufs));
    setValueAt (maxShortTermLoudnessOffset, hundredths (readings.maxShortTermLufs));
}

std::optional<StatedLoudness::Statement> BextChunk::statement() const
{
    const auto loudness = valueAt (loudnessValueOffset);

    // Before this version the loudness bytes carry no statement.
    if ((juce::uint16) valueAt (versionOffset) < loudnessVersion || loudness == unset)
        return std::nullopt;

    StatedLoudness::Statement stated { "bext", (float) loudness / hundred, std::nullopt };
    if (const auto peak = valueAt (maxTruePeakLevelOffset); peak != unset)
        stated.truePeakDbtp = (float) peak / hundred;
    return stated;
}

juce::int16 BextChunk::valueAt (int offset) const
{
    return (juce::int16) juce::ByteOrder::littleEndianShort (static_cast<const char*> (fixedPart.getData()) + offset);
}

void BextChunk::setValueAt (int offset, juce::int16 value)
{
    auto* bytes = static_cast<juce::uint8*> (fixedPart.getData()) + offset;
    // Low byte first on any machine: −2300 is 0xF704, stored as 04 F7.
    bytes[0] = (juce::uint8) ((juce::uint16) value & 0xff);
    bytes[1] = (juce::uint8) ((juce::uint16) value >> 8);
}
