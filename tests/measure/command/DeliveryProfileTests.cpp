/*
 * Follows delivery profiles from the option table to the verdict, and checks the quality figures
 * reported next to it. Some tests call the parser or QcDetails directly with made-up values; the
 * AudioFileFolder tests write signals of known level, run the tool on them and read its JSON, its
 * prose or its history file. Expected numbers come from the signal's arithmetic, so changing a
 * level, length or gain means working out the expectations again.
 */
#include "AudioFileFolder.h"

#include "measuring/QcDetails.h"
#include "command/MeasureArguments.h"

#include <gtest/gtest.h>

TEST (DeliveryProfiles, ProfileAndPresetChooseFromTheSameTableAndOptionsOverrideIt)
{
    struct Case { juce::StringArray arguments; float target, ceiling, tolerance; const char* profile; };
    // The middle row names a profile through --preset, which shows that both options look names up
    // in one table. In the last row explicit options replace the profile's ceiling and tolerance
    // while its target and name stay.
    const Case cases[] {
        { { "--profile", "atsc-a85" }, -24.0f, -2.0f, 2.0f, "atsc-a85" },
        { { "--preset", "ebu-r128" }, -23.0f, -1.0f, 0.5f, "ebu-r128" },
        { { "--profile", "ebu-r128", "--tolerance", "1", "--ceiling", "-3" }, -23.0f, -3.0f, 1.0f, "ebu-r128" },
    };

    for (const auto& c : cases)
    {
        MeasureArguments parsed;
        ASSERT_TRUE (parsed.parse (c.arguments)) << parsed.getError();
        EXPECT_EQ (parsed.delivery->targetLufs, c.target);
        EXPECT_EQ (parsed.delivery->ceilingDbtp, c.ceiling);
        EXPECT_EQ (parsed.delivery->toleranceLu, c.tolerance);
        EXPECT_EQ (parsed.delivery->profileName, c.profile);
    }

    // Three refusals that have to name --profile: an unknown name, a profile together with a
    // preset, and an unknown name next to an explicit target.
    for (const juce::StringArray& refused : { juce::StringArray { "--profile", "ebu" },
                                              juce::StringArray { "--profile", "ebu-r128", "--preset", "music" },
                                              juce::StringArray { "--profile", "spotify", "--target", "-14" } })
    {
        MeasureArguments parsed;
        EXPECT_FALSE (parsed.parse (refused)) << refused.joinIntoString (" ");
        EXPECT_TRUE (parsed.getError().contains ("--profile")) << parsed.getError();
    }
}

TEST_F (AudioFileFolder, MalformedHouseFileIsAUsageErrorBeforeAnythingIsMeasured)
{
    const auto audio = writeWav ("tone.wav", testsignals::sine (1, 48000, 48000.0, 1000.0, 0.1f), 48000.0);
    const auto profiles = folder.getChildFile ("house.toml");
    // The bad value stands on the fourth line of the text, after the section header, target and
    // tolerance. The error has to give that position as path:4:.
    ASSERT_TRUE (profiles.replaceWithText ("[promo]\ntarget = -23\ntolerance = 0.5\nceiling = -1dB\n"));

    const auto run = runTool ({ "--profiles-file", profiles.getFullPathName(), "--profile", "promo", "--json", audio.getFullPathName() });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains (profiles.getFullPathName() + ":4:")) << run.output;
    // Each measured file would print a JSON object, so the absence of a brace shows that the tool
    // stopped before measuring.
    EXPECT_FALSE (run.output.contains ("{")) << "nothing measured";

    ASSERT_TRUE (profiles.replaceWithText ("[promo]\ntarget = -23\ntolerance = 0.5\nceiling = -1\nsource = \"Promos\"\n"));
    // Listing needs no audio file. The output has to hold both a built-in profile and the one from
    // the house file.
    const auto listed = runTool ({ "--profiles-file", profiles.getFullPathName(), "--profiles" });
    EXPECT_EQ (listed.exitCode, 0);
    EXPECT_TRUE (listed.output.contains ("ebu-r128-s1")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("promo")) << listed.output;
}

TEST_F (AudioFileFolder, ShortFormProfileFailsOnShortTermAndSaysWhen)
{
    // 6 s at -40 dBFS, then 4 s at -10 dBFS: the short-term loudness is highest
    // once its 3 s window lies wholly in the loud part, from 9.0 s on.
    constexpr double rate = 16000.0;
    auto audio = testsignals::sine (1, 160000, rate, 1000.0, 0.01f);
    // At 16000 Hz, frame 96000 is 6 s in and 64000 frames last 4 s. A gain of 31.62 is 30 dB,
    // which lifts the 0.01 amplitude to about 0.316, or -10 dBFS.
    audio.applyGain (96000, 64000, 31.6227766f);
    const auto file = writeWav ("spot.wav", audio, rate);

    // The wide tolerance leaves the short-term rule the only one that can fail.
    const auto run = runTool ({ "--json", "--profile", "ebu-r128-s1", "--tolerance", "30", file.getFullPathName() });
    EXPECT_EQ (run.exitCode, 4) << run.output;
    const auto json = firstJsonObject (run.output);
    EXPECT_EQ (json["profile"].toString(), "ebu-r128-s1");
    EXPECT_FALSE ((bool) json["compliant"]);

    // Rounded to one decimal so that it can be compared as text with the figure in the FAIL line.
    const auto maxShortTerm = juce::String ((double) json["maxShortTermLufs"], 1);
    const auto verdict = runTool ({ "--profile", "ebu-r128-s1", "--tolerance", "30", file.getFullPathName() }).output;
    const auto reason = verdict.fromFirstOccurrenceOf ("FAIL: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // The loud part is a steady tone, so from 9.0 to 10.0 s the windows read nearly the same and
    // tiny differences decide which is highest. Either spelling of the time is therefore accepted.
    EXPECT_TRUE (reason.startsWith ("short-term reached " + maxShortTerm + " LUFS at 0:09.")
                 || reason.startsWith ("short-term reached " + maxShortTerm + " LUFS at 0:10.0")) << reason;
    EXPECT_TRUE (reason.endsWith (", the profile allows -18")) << reason;
    // One channel of a 1 kHz sine at -10 dBFS reads about 3 LU less than the same tone in two
    // channels, hence -13, well over the -18 allowed.
    EXPECT_NEAR ((double) json["maxShortTermLufs"], -13.0, 0.2);
}

TEST_F (AudioFileFolder, PlrAndOversFollowAKnownSignal)
{
    // A -20 dBFS sine with three 40 ms bursts at 0.95 inside the steps ending at 1.1, 2.6 and 4.1 s.
    constexpr double rate = 48000.0;
    auto audio = testsignals::sine (2, 240000, rate, 997.0, 0.1f);
    // The first burst runs from 1.03 to 1.07 s and so stays inside one 100 ms step; a burst across
    // a step boundary could count twice. The gain lifts the amplitude from 0.1 to 0.95, about
    // -0.45 dBFS, which is over the -1 ceiling.
    for (const double start : { 1.03, 2.53, 4.03 })
        audio.applyGain ((int) (start * rate), (int) (0.04 * rate), 9.5f);
    const auto file = writeWav ("bursts.wav", audio, rate);
    const auto history = folder.getChildFile ("history.csv");

    // The target is there because a ceiling without one is a usage error; the verdict itself is
    // not checked.
    const auto run = runTool ({ "--json", "--ceiling", "-1", "--target", "-20", "--history", history.getFullPathName(),
                                file.getFullPathName() });
    const auto json = firstJsonObject (run.output);
    EXPECT_EQ ((int) json["truePeakOvers"], 3) << run.output;
    const auto* overSeconds = json["truePeakOverSeconds"].getArray();
    ASSERT_NE (overSeconds, nullptr);
    EXPECT_EQ (*overSeconds, juce::Array<juce::var> ({ 1.1, 2.6, 4.1 }));
    // The bursts' abrupt edges lift the true peak a little over their 0.95 sample peak.
    EXPECT_GT ((double) json["truePeakMaxDbtp"], 20.0 * std::log10 (0.95));
    EXPECT_LT ((double) json["truePeakMaxDbtp"], 1.0);
    // The allowance is just over one hundredth, since the ratio is recomputed here from two
    // figures that may already be rounded.
    EXPECT_NEAR ((double) json["plrLu"], (double) json["truePeakMaxDbtp"] - (double) json["integratedLufs"], 0.011);

    // The history's true-peak column holds each step's peak: its highest is the file's.
    auto lines = juce::StringArray::fromLines (history.loadFileAsString().trim());
    // The header has to go: its last field is text, which would parse as 0.0 and could pass for
    // the highest peak.
    lines.remove (0);
    double highest = -1000.0;
    for (const auto& line : lines)
        highest = std::max (highest, line.fromLastOccurrenceOf (",", false, false).getDoubleValue());
    EXPECT_NEAR (highest, (double) json["truePeakMaxDbtp"], 0.006);
}

TEST (QcDetails, RangeIsFirmFromSixtySecondsOfGatedAudio)
{
    // The first short-term value, at 3.0 s, covers 3 s; each further one 0.1 s more.
    for (const auto [steps, firm] : { std::pair { 570, false }, std::pair { 571, true } })
    {
        MeasurementResult result;
        // Short-term values begin at k = 29, the point at 3.0 s, so the 29 extra points leave
        // exactly the wanted number of valid ones. With 570 they cover 3 + 569 × 0.1 = 59.9 s,
        // just short of firm; with 571 they cover 60.0 s.
        for (int k = 0; k < steps + 29; ++k)
            result.history.push_back ({ (k + 1) / 10.0, -20.0f, k < 29 ? MeterSnapshot::negativeInfinity : -20.0f, -10.0f });

        const auto details = QcDetails::of (result, -1.0f);
        EXPECT_DOUBLE_EQ (details.rangeGatedSeconds, 3.0 + (steps - 1) * 0.1) << steps;
        EXPECT_EQ (details.rangeIsFirm(), firm) << steps;
        EXPECT_EQ (details.rangeNote().isEmpty(), firm) << steps;
        EXPECT_EQ (details.overs, 0);
    }

    // A stretch 30 LU down is gated out: the windows on either side of it count, each once.
    MeasurementResult gapped;
    // Points 29 to 328 and 400 to 699 are loud, 300 on each side, and each run covers 3 + 299 ×
    // 0.1 = 32.9 s. The 71 quiet points between them are more than a 3 s window, so the two runs
    // share no audio.
    for (int k = 0; k < 700; ++k)
        gapped.history.push_back ({ (k + 1) / 10.0, -20.0f, k < 29 ? MeterSnapshot::negativeInfinity : k >= 329 && k < 400 ? -50.0f : -20.0f,
                                    -10.0f });
    EXPECT_DOUBLE_EQ (QcDetails::of (gapped, -1.0f).rangeGatedSeconds, 32.9 + 32.9);
}

TEST_F (AudioFileFolder, FilesJustInsideAndJustOutsideTheEbuR128ToleranceAreJudgedSo)
{
    // A stereo 1 kHz sine reads its peak level in LUFS, plus 0.007: -23 dBFS
    // reads -22.993 LUFS. The deviation is judged as shown, to a tenth, so the
    // edges of ±0.5 LU lie at ±0.55: these files read 0.02 to 0.04 LU from them.
    struct Case { const char* name; double levelDbfs; bool compliant; };
    // Traced for the low side: -23.52 reads -23.513, which is 0.513 under the target, shown as 0.5
    // and passed. -23.58 reads -23.573, which is shown as 0.6 and fails. The high side mirrors
    // this.
    const Case cases[] { { "inside-low", -23.52, true }, { "outside-low", -23.58, false },
                         { "inside-high", -22.48, true }, { "outside-high", -22.42, false } };

    juce::StringArray files { "--json", "--quiet", "--profile", "ebu-r128" };
    for (const auto& c : cases)
        files.add (writeWav (juce::String (c.name) + ".wav",
                             testsignals::sine (2, 48000 * 3, 48000.0, 1000.0, (float) std::pow (10.0, c.levelDbfs / 20.0)),
                             48000.0).getFullPathName());

    const auto run = runTool (files);
    // Two of the four files miss the target, and a missed target ends the run with 4.
    EXPECT_EQ (run.exitCode, 4) << run.output;

    // Matching from the slash to the closing quote keeps "inside-low" from also matching the path
    // of "outside-low".
    for (const auto& line : juce::StringArray::fromLines (run.output))
        for (const auto& c : cases)
            if (line.contains (juce::String ("/") + c.name + ".wav\""))
                EXPECT_EQ ((bool) juce::JSON::parse (line)["compliant"], c.compliant) << line;
    // The loop above checks nothing for a file whose line is absent, so the count of braces makes
    // sure that all four objects were printed.
    EXPECT_EQ (run.output.retainCharacters ("{").length(), 4) << run.output;
}
