/*
 * Checks the arithmetic and text of loudness metadata without touching a file. Readings are turned
 * into ReplayGain and R128 texts and into the binary fields of a bext chunk, and then read back as
 * stated loudness. The last test compares such statements with measured values and fixes the
 * wording of a disagreement.
 */
#include "measuring/StatedLoudness.h"
#include "tagging/BextChunk.h"
#include "tagging/GainTagText.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (GainTagText, WritesReplayGainAndR128AsPlayersReadThem)
{
    // The gain is what brings the loudness to -18 LUFS: -18 - (-13.77) = -4.23. The peak is an
    // amplitude, 10^(dB / 20), so -6.0206 dB gives 0.5 and minus infinity gives 0.
    EXPECT_EQ (GainTagText::replayGain (-13.77f), "-4.23 dB");
    EXPECT_EQ (GainTagText::replayGain (-20.5f), "2.50 dB");
    EXPECT_EQ (GainTagText::replayGainPeak (0.0f), "1.000000");
    EXPECT_EQ (GainTagText::replayGainPeak (-6.0206f), "0.500000");
    EXPECT_EQ (GainTagText::replayGainPeak (-INFINITY), "0.000000");
    // Q7.8 relative to -23 LUFS: round (256 * (-23 - measured)).
    EXPECT_EQ (GainTagText::r128Gain (-16.0f), "-1792");
    EXPECT_EQ (GainTagText::r128Gain (-30.3f), "1869");
    // 256 * 277 = 70912 does not fit in 16 bits, so the gain stops at the largest value, 32767.
    EXPECT_EQ (GainTagText::r128Gain (-300.0f), "32767");
}

TEST (GainTagText, ReadsOnlyPlainGains)
{
    // An empty lufs means that the text must be refused.
    struct Case { const char* text; bool r128; std::optional<float> lufs; };
    // Accepted ReplayGain texts may carry a plus sign, outer spaces, a unit in either case, or no
    // space before it. Exponents, hex, doubled signs and "nan" are refused although a lenient
    // number parser might take them, as are gains out of range: 40000 exceeds 16 bits.
    const Case cases[] {
        { "-4.23 dB", false, -13.77f },
        { "+5.00 dB", false, -23.0f },
        { "5 DB", false, -23.0f },
        { " -0.5db ", false, -17.5f },
        { "abc dB", false, std::nullopt },
        { "--4 dB", false, std::nullopt },
        { "1.2.3 dB", false, std::nullopt },
        { ". dB", false, std::nullopt },
        { "", false, std::nullopt },
        { "1e3 dB", false, std::nullopt },
        { "nan dB", false, std::nullopt },
        { "400 dB", false, std::nullopt },
        { "-1792", true, -16.0f },
        { "0", true, -23.0f },
        { "1.5", true, std::nullopt },
        { "40000", true, std::nullopt },
        { "0x10", true, std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto read = c.r128 ? GainTagText::loudnessOfR128Gain (c.text) : GainTagText::loudnessOfReplayGain (c.text);
        // Stops at a mismatch, so that both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ (read.has_value(), c.lufs.has_value()) << c.text;
        if (read)
        {
            EXPECT_NEAR (*read, *c.lufs, 1.0e-4) << c.text;
        }
    }
}

TEST (BextChunk, SetsTheLoudnessInHundredthsAndKeepsTheRest)
{
    juce::MemoryBlock version1 ((size_t) BextChunk::fixedSize, true);
    version1.copyFrom ("Archive take 3", 0, 14);
    // Sets the low byte of the little-endian version field; the high byte is already zero.
    version1[BextChunk::versionOffset] = 1;

    BextChunk bext (version1);
    EXPECT_FALSE (bext.statement()) << "a version 1 chunk has no loudness";

    MeterSnapshot readings;
    readings.integratedLufs = -16.234f;
    readings.loudnessRangeLu = 7.5f;
    readings.truePeakMaxDbtp = -0.996f;
    readings.maxMomentaryLufs = -9.0f;
    readings.maxShortTermLufs = -12.345f;
    bext.setLoudness (readings);

    const auto* bytes = static_cast<const char*> (bext.getFixedPart().getData());
    // The cast restores the sign: -1623 is stored as 0xF9A9, which would read as 63913 unsigned.
    const auto valueAt = [bytes] (int offset) { return (juce::int16) juce::ByteOrder::littleEndianShort (bytes + offset); };
    EXPECT_EQ (juce::String (bytes, 14), "Archive take 3");
    EXPECT_EQ (valueAt (BextChunk::versionOffset), 2);
    // Values are rounded, not cut off: -16.234 * 100 = -1623.4 gives -1623, and -0.996 gives -100.
    EXPECT_EQ (valueAt (BextChunk::loudnessValueOffset), -1623);
    EXPECT_EQ (valueAt (BextChunk::loudnessRangeOffset), 750);
    EXPECT_EQ (valueAt (BextChunk::maxTruePeakLevelOffset), -100);
    EXPECT_EQ (valueAt (BextChunk::maxMomentaryLoudnessOffset), -900);
    EXPECT_EQ (valueAt (BextChunk::maxShortTermLoudnessOffset), -1235);

    const auto stated = bext.statement();
    ASSERT_TRUE (stated);
    EXPECT_EQ (stated->source, "bext");
    // The statement comes from the stored hundredths, so it returns -16.23 and not the -16.234
    // that went in.
    EXPECT_FLOAT_EQ (stated->lufs, -16.23f);
    EXPECT_FLOAT_EQ (*stated->truePeakDbtp, -1.0f);
}

TEST (BextChunk, MarksValuesThatDoNotExist)
{
    MeterSnapshot tooShort;
    tooShort.integratedLufs = -20.0f;
    tooShort.truePeakMaxDbtp = -3.0f;
    tooShort.maxMomentaryLufs = -18.0f;

    BextChunk bext;
    bext.setLoudness (tooShort);
    const auto* bytes = static_cast<const char*> (bext.getFixedPart().getData());
    // The snapshot never had these two readings set. 0x7fff marks them as absent, where 0 would
    // read as a real level.
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes + BextChunk::maxShortTermLoudnessOffset), 0x7fff);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes + BextChunk::loudnessRangeOffset), 0x7fff);

    // The same chunk stated -20 LUFS a moment ago, so this also shows that a new reading without
    // loudness replaces the old statement.
    MeterSnapshot silent;
    bext.setLoudness (silent);
    EXPECT_FALSE (bext.statement()) << "a file without integrated loudness states none";
}

TEST (StatedLoudness, NamesStatementsMoreThanATenthAway)
{
    MeterSnapshot measured;
    measured.integratedLufs = -16.2f;
    measured.truePeakMaxDbtp = -1.0f;

    struct Case { StatedLoudness::Statement statement; int disagreements; const char* first; };
    // A difference of exactly 0.1, as in -16.1 against -16.2, is still agreement, while 0.2 is
    // named. The expected texts use the typographic minus sign, hence fromUTF8 below.
    const Case cases[] {
        { { "bext", -16.25f, -1.04f }, 0, "" },
        { { "ReplayGain", -16.1f, std::nullopt }, 0, "" },
        { { "bext", -23.0f, -1.0f }, 1, "bext states −23.0 LUFS, measured −16.2" },
        { { "bext", -16.2f, -0.5f }, 1, "bext states a true peak of −0.5 dBTP, measured −1.0" },
        { { "R128", -16.4f, std::nullopt }, 1, "R128 states −16.4 LUFS, measured −16.2" },
    };

    for (const auto& c : cases)
    {
        const auto disagreements = StatedLoudness { { c.statement } }.disagreementsWith (measured);
        ASSERT_EQ (disagreements.size(), c.disagreements) << c.statement.source << " " << c.statement.lufs;
        if (c.disagreements > 0)
        {
            EXPECT_EQ (disagreements[0], juce::String::fromUTF8 (c.first));
        }
    }

    // A default snapshot has an integrated loudness of minus infinity, and a stated number still
    // disagrees with it.
    const StatedLoudness stated { { { "bext", -23.0f, std::nullopt } } };
    EXPECT_EQ (stated.disagreementsWith (MeterSnapshot())[0], juce::String::fromUTF8 ("bext states −23.0 LUFS, measured −∞"));
}
