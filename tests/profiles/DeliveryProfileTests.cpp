/*
 * Checks delivery profiles from two sources: the built-in table and house profiles written as TOML
 * text. One list of expected numbers drives the table, menu and tolerance tests, so a changed
 * built-in profile needs its row changed too. For a verdict, a profile becomes a DeliveryTarget,
 * which then judges a snapshot of readings. House profiles are mostly parsed from strings under
 * the name house.toml, with which the expected errors begin; the clash with a built-in name goes
 * through a temporary file instead.
 */
#include "profiles/DeliveryTarget.h"
#include "profiles/HouseProfileFile.h"
#include "profiles/ProfileTable.h"
#include "profiles/TargetPresets.h"

#include <gtest/gtest.h>

namespace
{
    struct ProfileNumbers
    {
        const char* name;
        float target, tolerance, ceiling;
        bool tolerancePublished;
        // Empty means the profile is expected to set no short-term limit, which is compared just
        // like a number would be.
        std::optional<float> maxShortTerm;
    };

    // The first four rows must stay in the order of the editor menu, because the table test
    // matches row i with preset i. The rows are otherwise looked up by name.
    const ProfileNumbers expectedProfiles[] {
        { "music", -14.0f, 1.0f, -1.0f, false, {} },
        { "voice", -16.0f, 1.0f, -1.0f, false, {} },
        { "broadcast", -23.0f, 1.0f, -1.0f, false, {} },
        { "loud", -9.0f, 1.0f, -1.0f, false, {} },
        { "ebu-r128", -23.0f, 0.5f, -1.0f, true, {} },
        { "ebu-r128-live", -23.0f, 1.0f, -1.0f, true, {} },
        { "ebu-r128-s1", -23.0f, 0.5f, -1.0f, true, -18.0f },
        { "atsc-a85", -24.0f, 2.0f, -2.0f, true, {} },
        { "apple-podcasts", -16.0f, 1.0f, -1.0f, true, {} },
        { "spotify", -14.0f, 1.0f, -1.0f, false, {} },
        { "youtube", -14.0f, 1.0f, -1.0f, false, {} },
        { "amazon-music", -14.0f, 1.0f, -2.0f, false, {} },
        { "aes-streaming", -18.0f, 2.0f, -1.0f, true, {} },
    };

    // Makes integrated loudness the only reading that can decide a verdict. The peak of -30 lies
    // below every ceiling in the list, and the short-term value follows the integrated one, so
    // ebu-r128-s1 stays under its -18 limit even at -22.4.
    MeterSnapshot readingsAt (float integratedLufs)
    {
        MeterSnapshot readings;
        readings.integratedLufs = integratedLufs;
        readings.truePeakMaxDbtp = -30.0f;
        readings.maxShortTermLufs = integratedLufs;
        readings.maxMomentaryLufs = integratedLufs;
        return readings;
    }

    /** The profile file's error for this text, or "" when it was read. */
    juce::String houseFileError (const std::string& text)
    {
        return HouseProfileFile::parse (text, "house.toml").error;
    }

    // Builds a dotted key with the given number of parts, "promo" being the first: 3 gives
    // "promo.x.x".
    std::string dottedName (int parts)
    {
        std::string name = "promo";
        for (int i = 1; i < parts; ++i)
            name += ".x";
        return name;
    }
}

TEST (DeliveryProfiles, TableHoldsEachProfilesNumbersAndTheEditorMenuReadsItsFirstEntries)
{
    const ProfileTable table;

    for (const auto& expected : expectedProfiles)
    {
        const auto* profile = table.find (expected.name);
        // Ends the test on a missing profile, since the pointer is dereferenced below.
        ASSERT_NE (profile, nullptr) << expected.name;
        EXPECT_EQ (profile->targetLufs, expected.target) << expected.name;
        EXPECT_EQ (profile->toleranceLu, expected.tolerance) << expected.name;
        EXPECT_EQ (profile->ceilingDbtp, expected.ceiling) << expected.name;
        EXPECT_EQ (profile->tolerancePublished, expected.tolerancePublished) << expected.name;
        EXPECT_EQ (profile->maxShortTermLufs, expected.maxShortTerm) << expected.name;
        EXPECT_TRUE (profile->source.isNotEmpty()) << expected.name;
    }

    const juce::StringArray menu { "Music  /  -14 LUFS", "Voice  /  -16 LUFS", "Broadcast  /  -23 LUFS", "Loud mix  /  -9 LUFS" };
    // Must hold before the loop starts, because i indexes the presets, the menu texts and
    // expectedProfiles alike.
    ASSERT_EQ (TargetPresets::count, menu.size());
    for (int i = 0; i < TargetPresets::count; ++i)
    {
        EXPECT_EQ (TargetPresets::get (i).menuText, menu[i]);
        EXPECT_EQ (TargetPresets::get (i).targetLufs, expectedProfiles[i].target);
    }

    // The listing marks the tolerances no source publishes.
    const auto listing = table.listing();
    // The space after each name keeps "ebu-r128" from also matching ebu-r128-live and ebu-r128-s1.
    // The check compares two booleans: the starred tolerance has to be in the spotify line and
    // absent from the ebu-r128 line.
    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.startsWith ("spotify ") || line.startsWith ("ebu-r128 "))
            EXPECT_EQ (line.contains (juce::String::fromUTF8 ("±1.0 LU*")), line.startsWith ("spotify")) << line;
    EXPECT_TRUE (listing.contains ("no tolerance published")) << listing;
}

TEST (DeliveryProfiles, EachToleranceEdgeHasAFileJustInsideAndOneJustOutside)
{
    const ProfileTable table;

    for (const auto& expected : expectedProfiles)
    {
        const auto delivery = DeliveryTarget::fromProfile (*table.find (expected.name));

        // The sign picks the edge and also the direction of the extra 0.1 LU. For ebu-r128, at -23
        // with a tolerance of 0.5, the readings -23.5 and -22.5 pass while -23.6 and -22.4 fail.
        for (const float side : { -1.0f, 1.0f })
        {
            const auto edge = expected.target + side * expected.tolerance;
            EXPECT_TRUE (delivery.judge (readingsAt (edge)).compliant) << expected.name << " at " << edge;
            EXPECT_FALSE (delivery.judge (readingsAt (edge + side * 0.1f)).compliant) << expected.name << " past " << edge;
        }
    }
}

TEST (HouseProfiles, AFileWithAnErrorIsRefusedNamingTheLineAndTheField)
{
    struct Case { std::string text; const char* error; };
    // Each error is only the start of the expected message, so a row ending after the line number
    // leaves the wording open. Lines count from 1 at the heading: a missing field is reported
    // there, a bad one on its own line, and a crossed range on the line of range-min. The bytes
    // \xc0\xbc are not valid UTF-8. A name of 33 parts is the first length past the limit of 32.
    const Case cases[] {
        { "[promo]\ntarget = -23\ntolerance = 0.5\nceiling = -1\nmax-short-term = \n", "house.toml:5:" },
        { "[promo]\ntarget = -23\ntolerance = \"half\"\nceiling = -1\n",
          "house.toml:3: profile \"promo\", field \"tolerance\": needs a positive number of LU, not 'half'" },
        { "[promo]\ntarget = -23\ntolerance = 0.5\nceiling = 3\n", "house.toml:4: profile \"promo\", field \"ceiling\"" },
        { "[promo]\ntarget = -23\ntolerance = 0.5\nceiling = -1\nmax-shortterm = -18\n",
          "house.toml:5: profile \"promo\", field \"max-shortterm\": is not a field of a profile" },
        { "[promo]\ntolerance = 0.5\nceiling = -1\n", "house.toml:1: profile \"promo\" has no target field" },
        { "[promo]\ntarget = -23\ntolerance = 0.5\nceiling = -1\nrange-min = 9\nrange-max = 4\n",
          "house.toml:5: profile \"promo\", field \"range-min\": must not be above range-max" },
        { "target = -23\n", "house.toml:1: \"target\" is not a profile" },
        { "", "house.toml:1: holds no profile" },
        { "[promo]\ntarget = -23\ntolerance = 0.5\nceiling = -1\nsource = \"EBU \xc0\xbc R128\"\n", "house.toml:5:" },
        // Names nested deeper than a profile file needs; 100,000 parts overflowed the parser's stack.
        { dottedName (33) + " = 1\n", "house.toml: names nested more than 32 deep" },
        { "[" + dottedName (100000) + "]\n", "house.toml: names nested more than 32 deep" },
        { "[promo]\n" + dottedName (100000) + " = 1\n", "house.toml: names nested more than 32 deep" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (houseFileError (c.text).startsWith (c.error)) << houseFileError (c.text) << "\nexpected: " << c.error;

    // Dots in texts and comments nest nothing.
    const std::string dots (40, '.');
    // Forty dots would exceed the limit of 32 if they were counted. They stand in a comment and on
    // both sides of an escaped quote, so a scan that took \" for the end of the text would count
    // the second group.
    EXPECT_EQ (houseFileError ("[promo] # " + dots + "\ntarget = -23.0\ntolerance = 0.5\nceiling = -1\nsource = \"" + dots
                               + "\\\"" + dots + "\"\n"),
               "");
}

TEST (HouseProfiles, AreReadWithAllTheirRulesAndMayNotTakeABuiltInName)
{
    const auto loaded = HouseProfileFile::parse ("[promo]\ntarget = -24\ntolerance = 1\nceiling = -2\nmax-short-term = -20\n"
                                                 "max-momentary = -15.5\nrange-min = 3\nrange-max = 12\n"
                                                 "source = \"Promos, house rules 2026\"\n", "house.toml");
    ASSERT_EQ (loaded.error, "");
    // Ends the test unless there is exactly one profile, because profiles[0] is read next.
    ASSERT_EQ (loaded.profiles.size(), 1u);
    const auto& promo = loaded.profiles[0];
    EXPECT_EQ (promo.name, "promo");
    EXPECT_EQ (promo.targetLufs, -24.0f);
    EXPECT_EQ (promo.toleranceLu, 1.0f);
    EXPECT_EQ (promo.ceilingDbtp, -2.0f);
    EXPECT_EQ (promo.maxShortTermLufs, -20.0f);
    EXPECT_EQ (promo.maxMomentaryLufs, -15.5f);
    EXPECT_EQ (promo.minRangeLu, 3.0f);
    EXPECT_EQ (promo.maxRangeLu, 12.0f);
    EXPECT_EQ (promo.source, "Promos, house rules 2026");

    // A profile's rules join its verdict.
    auto readings = readingsAt (-24.0f);
    // Breaks just two rules: -15.0 is above the momentary limit of -15.5, and a range of 2 is
    // below the minimum of 3. Loudness is on target and short-term, at -24, is under -20, so the
    // reason holds these two parts, joined by a semicolon.
    readings.maxMomentaryLufs = -15.0f;
    readings.loudnessRangeLu = 2.0f;
    EXPECT_EQ (DeliveryTarget::fromProfile (promo).judge (readings).reason,
               "momentary reached -15.0 LUFS, the profile allows -15.5; loudness range 2.0 LU, the profile asks for at least 3 LU");

    const auto file = juce::File::createTempFile (".toml");
    ASSERT_TRUE (file.replaceWithText ("[ebu-r128]\ntarget = -23\ntolerance = 1\nceiling = -1\n"));
    ProfileTable table;
    EXPECT_TRUE (table.addHouseFile (file).contains ("profile \"ebu-r128\" exists already"));
    // The refused file asked for a tolerance of 1, so finding 0.5 shows that the built-in profile
    // was not overwritten.
    EXPECT_EQ (table.find ("ebu-r128")->toleranceLu, 0.5f);
    file.deleteFile();
}
