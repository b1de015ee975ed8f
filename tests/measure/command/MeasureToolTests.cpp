/*
 * Tests the measuring tool from its parser and measuring classes up to whole runs of the built
 * program. The AudioFileFolder tests write audio into a folder, run the tool on it and compare
 * exit code, JSON, table, CSV and history with values worked out from the signals. Later tests
 * damage files byte by byte, send signals to the tool or its worker processes, and run it on a
 * pseudo-terminal. Those that watch processes find them through /proc and rely on workers having
 * their file's path on the command line, so they need Linux.
 */
#include "AudioFileFolder.h"
#include "command/MeasureArguments.h"
#include "measuring/OfflineMeasurement.h"
#include "signals/ReferenceProgrammeReader.h"
#include "reporting/ResultFormatter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable. It is passed to posix_spawn so that the
// tool inherits the test's environment.
extern char** environ;

namespace
{
    // Compares two measurements of the same audio, first the final readings and then the history
    // point by point. It reports through gtest and returns nothing, so a mismatch fails the
    // calling test without ending it.
    void expectSameReadings (const MeasurementResult& a, const MeasurementResult& b, const juce::String& context)
    {
        SCOPED_TRACE (context.toStdString());
        constexpr float tolerance = 0.001f;
        const auto& x = a.snapshot;
        const auto& y = b.snapshot;
        EXPECT_NEAR (x.momentaryLufs, y.momentaryLufs, tolerance);
        EXPECT_NEAR (x.shortTermLufs, y.shortTermLufs, tolerance);
        EXPECT_NEAR (x.integratedLufs, y.integratedLufs, tolerance);
        EXPECT_NEAR (x.loudnessRangeLu, y.loudnessRangeLu, tolerance);
        EXPECT_NEAR (x.truePeakMaxDbtp, y.truePeakMaxDbtp, tolerance);
        EXPECT_NEAR (x.maxMomentaryLufs, y.maxMomentaryLufs, tolerance);
        EXPECT_NEAR (x.maxShortTermLufs, y.maxShortTermLufs, tolerance);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (x.samplePeakDbfs[c], y.samplePeakDbfs[c], tolerance);
            EXPECT_NEAR (x.rmsDbfs[c], y.rmsDbfs[c], tolerance);
        }
        EXPECT_DOUBLE_EQ (x.measuredSeconds, y.measuredSeconds);
        // Has to be an ASSERT: it leaves the helper on a difference, and the loop below indexes
        // both histories with the size of the first.
        ASSERT_EQ (a.history.size(), b.history.size());
        for (size_t k = 0; k < a.history.size(); ++k)
        {
            // The FLOAT_EQ form also accepts two equal infinities, which suits early points that
            // have no loudness value yet.
            EXPECT_FLOAT_EQ (a.history[k].momentaryLufs, b.history[k].momentaryLufs) << "point " << k;
            EXPECT_FLOAT_EQ (a.history[k].shortTermLufs, b.history[k].shortTermLufs) << "point " << k;
        }
    }
}

TEST (MeasureArguments, ParsesOptionsAndFilesAndRejectsUsageErrors)
{
    MeasureArguments defaults;
    ASSERT_TRUE (defaults.parse ({}));
    EXPECT_EQ (defaults.blockSize, 65536);
    EXPECT_FALSE (defaults.json);
    EXPECT_TRUE (defaults.files.isEmpty());

    MeasureArguments full;
    // The bare "--" ends the options, so the name after it is taken as a file although it starts
    // with dashes. File names before and after the options end up in one list, in the order given.
    ASSERT_TRUE (full.parse ({ "a.wav", "--json", "--block", "4096", "--history", "h.csv", "--", "--odd name.wav" }));
    EXPECT_TRUE (full.json);
    EXPECT_EQ (full.blockSize, 4096);
    EXPECT_EQ (full.historyPath, "h.csv");
    EXPECT_EQ (full.files, juce::StringArray ({ "a.wav", "--odd name.wav" }));

    // Block sizes are refused at zero, below zero, one above the default of 65536, with trailing
    // letters, and with a number too large for 32 bits. The other rows lack a value, name an
    // unknown option, or give "-" to an option that does not take it.
    const juce::StringArray usageErrors[] {
        { "--block" }, { "--block", "0" }, { "--block", "65537" }, { "--block", "12x" }, { "--block", "-5" },
        { "--block", "99999999999" }, { "--history" }, { "--verbose" }, { "--tag", "-" }, { "--skip-tagged", "-" },
    };
    for (const auto& arguments : usageErrors)
    {
        MeasureArguments parsed;
        EXPECT_FALSE (parsed.parse (arguments)) << arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.getError().isNotEmpty());
    }
}

TEST_F (AudioFileFolder, SameFileGivesTheSameReadingsAtEveryHostBlockSize)
{
    // 11025 Hz puts the 100 ms steps on rounded frame numbers (1103, 2205, ...).
    const double rate = 11025.0;
    // 3.6 s is long enough to fill the 3 s short-term window, so that reading is compared too. The
    // length is 39690 frames, or 36 steps of 1102.5 frames.
    const auto file = writeWav ("programme.wav", varyingProgramme (2, (int) (rate * 3.6), rate), rate);

    // The reference uses a block size that is not in the list below, so no run is compared with
    // itself.
    const auto reference = OfflineMeasurement (8192).measureFile (file);
    ASSERT_EQ (reference.outcome, MeasurementResult::Outcome::measured);
    ASSERT_EQ (reference.historyCount, 36u);
    ASSERT_EQ (reference.history.size(), 36u);
    // Guards the comparison: a short-term value missing from both sides would prove nothing.
    EXPECT_TRUE (std::isfinite (reference.snapshot.shortTermLufs));

    // The extremes matter most: with 1 frame each step boundary falls between blocks, and with
    // 65536 the whole file of 39690 frames fits into one block and the steps have to be cut inside
    // it.
    for (int blockSize : { 1, 64, 512, 4096, 65536 })
        expectSameReadings (OfflineMeasurement (blockSize).measureFile (file), reference, "block size " + juce::String (blockSize));
}

TEST (ReferenceProgramme, ReadsMinus23Lufs)
{
    ReferenceProgrammeReader reference;
    const auto result = OfflineMeasurement (512).measureReader ("reference", reference);

    EXPECT_EQ (result.outcome, MeasurementResult::Outcome::measured);
    EXPECT_DOUBLE_EQ (result.snapshot.measuredSeconds, 20.0);
    EXPECT_NEAR (result.snapshot.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR (result.snapshot.momentaryLufs, -23.0, 0.1);
    EXPECT_NEAR (result.snapshot.shortTermLufs, -23.0, 0.1);
    // The snapshot holds the levels of the latest step and the result those of the whole file. On
    // a steady tone the two have to agree; FileLevelsCoverTheWholeFile covers the case where they
    // differ.
    EXPECT_NEAR (result.snapshot.samplePeakDbfs[1], -23.0, 0.01);
    EXPECT_NEAR (result.samplePeakDbfs[1], -23.0, 0.01);
    // 20 s at one point per 100 ms.
    EXPECT_EQ (result.historyCount, 200u);

    // A steady tone's range ends read what its integrated loudness reads, to the hundredth.
    EXPECT_EQ (juce::String (result.rangeBounds.lowLufs, 2), juce::String (result.snapshot.integratedLufs, 2));
    EXPECT_EQ (juce::String (result.rangeBounds.highLufs, 2), juce::String (result.snapshot.integratedLufs, 2));
}

// The per-channel levels of a file are those of the whole file, not of its
// last 100 ms: a file loud at the start and quiet at the end shows its loud
// start's peak, and the table leads with the loudness maxima.
TEST_F (AudioFileFolder, FileLevelsCoverTheWholeFile)
{
    const double rate = 48000.0;
    juce::AudioBuffer<float> audio (2, (int) rate * 5);
    // The loop below writes channel 0 alone. Clearing first makes channel 1 true silence, which
    // the check for a missing level depends on.
    audio.clear();
    for (int f = 0; f < audio.getNumSamples(); ++f)
        audio.setSample (0, f, (f < (int) rate ? 0.5f : 0.01f) * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * f / rate));
    const auto file = writeWav ("loud-then-quiet.wav", audio, rate);

    const auto json = firstJsonObject (runTool ({ "--json", file.getFullPathName() }).output);
    ASSERT_TRUE (json.isObject());
    EXPECT_NEAR ((double) json["samplePeakDbfs"][0], 20.0 * std::log10 (0.5), 0.01);
    EXPECT_TRUE (json["samplePeakDbfs"][1].isVoid()) << "a silent channel has no level";
    // A sine's mean square is half its squared amplitude: 0.125 for 1 s and 0.00005 for 4 s.
    // Averaged over 5 s that gives 0.02504, or about -16.0 dBFS.
    const double meanSquare = (0.25 / 2.0 * 1.0 + 0.0001 / 2.0 * 4.0) / 5.0;
    EXPECT_NEAR ((double) json["rmsDbfs"][0], 10.0 * std::log10 (meanSquare), 0.01);
    // The tone drops from 0.5 to 0.01, about 34 dB, and the last momentary window lies wholly in
    // the quiet part. A margin of 20 is therefore met with room to spare.
    EXPECT_LT ((double) json["momentaryLufs"], (double) json["maxMomentaryLufs"] - 20.0);

    const auto table = runTool ({ file.getFullPathName() }).output;
    EXPECT_TRUE (table.contains ("Momentary max     " + juce::String ((double) json["maxMomentaryLufs"], 1) + " LUFS (at the end "))
        << table;
    // An amplitude of 0.5 is -6.02 dBFS. Had the table shown the last step instead, it would read
    // -40.0.
    EXPECT_TRUE (table.contains ("Sample peak L/R   -6.0 / ")) << table;
}

TEST (ResultFormatter, MissingValuesAreNullInJsonAndMinusInfinityInTheTable)
{
    // Fields not set here keep their defaults, and the checks below rely on those defaults
    // counting as missing readings. There is one channel, so index 1 of the level arrays has no
    // entry.
    MeasurementResult result;
    result.name = "quote\"d.wav";
    result.outcome = MeasurementResult::Outcome::measured;
    result.sampleRate = 44100.0;
    result.channels = 1;
    result.snapshot.integratedLufs = -18.25f;
    result.samplePeakDbfs = { -3.5f };
    result.rmsDbfs = { -0.001f };
    result.snapshot.measuredSeconds = 1.5;
    result.historyCount = 15;

    const auto json = juce::JSON::parse (ResultFormatter::toJson (result));
    ASSERT_TRUE (json.isObject());
    EXPECT_EQ (json["file"].toString(), "quote\"d.wav");
    EXPECT_DOUBLE_EQ ((double) json["integratedLufs"], -18.25);
    EXPECT_TRUE (json["momentaryLufs"].isVoid());
    EXPECT_DOUBLE_EQ ((double) json["samplePeakDbfs"][0], -3.5);
    EXPECT_TRUE (json["samplePeakDbfs"][1].isVoid());
    EXPECT_EQ ((int) json["historyCount"], 15);
    EXPECT_FALSE ((bool) json["analysisFailed"]);
    // The tool prints one object per line and its readers split the output at line ends, so an
    // object must not contain a line break.
    EXPECT_FALSE (ResultFormatter::toJson (result).containsAnyOf ("\n"));
    EXPECT_TRUE (json["loudnessRangeLowLufs"].isVoid());
    EXPECT_TRUE (json["loudnessRangeHighLufs"].isVoid());
    EXPECT_FALSE (json.hasProperty ("compliant")) << "no verdict without a target";

    // A spreadsheet reads the name back as it was, and a missing reading as an empty cell.
    EXPECT_EQ (ResultFormatter::toCsvRow (result), "\"quote\"\"d.wav\",1.500,-18.25,0.00,,,,,,,,0,,"
                                                   "\"only 0.0 s of gated audio, under the 60 s a loudness range needs to be firm (EBU Tech 3342)\","
                                                   ",,,,-3.50,0.00,,,,");

    const auto table = ResultFormatter::toTable (result);
    EXPECT_TRUE (table.contains (juce::String::fromUTF8 ("−∞ LUFS")));
    EXPECT_FALSE (table.contains ("-0.0")) << "a level that rounds to zero is written without a sign";
    // -18.25 lies exactly halfway between two tenths, so either rounding is accepted.
    EXPECT_TRUE (table.contains ("-18.3 LUFS") || table.contains ("-18.2 LUFS"));
    EXPECT_FALSE (table.containsIgnoreCase ("inf"));
}

TEST_F (AudioFileFolder, ToolReportsEveryFileAndExitsWithTheMostSeriousOutcome)
{
    // 24000 frames at 48000 Hz are 0.5 s, the duration checked further down. The amplitude of 0.1
    // in both channels gives the -20 LUFS that the target cases count on.
    const auto good = writeWav ("good.wav", testsignals::sine (2, 24000, 48000.0, 1000.0, 0.1f), 48000.0);
    const auto nineChannels = writeWav ("nine.wav", testsignals::sine (9, 4800, 48000.0, 1000.0, 0.1f), 48000.0);
    // The 4000 Hz file can be read but not analysed, which sets it apart from the unreadable ones:
    // it leads to exit code 3 instead of 1.
    const auto tooSlow = writeWav ("slow.wav", testsignals::sine (1, 4000, 4000.0, 100.0, 0.1f), 4000.0);
    const auto empty = writeWav ("empty.wav", juce::AudioBuffer<float> (2, 0), 48000.0);
    const auto garbage = folder.getChildFile ("garbage.wav");
    ASSERT_TRUE (garbage.replaceWithText ("this is not audio"));
    const auto missing = folder.getChildFile ("missing.wav");
    const auto overstated = writeOverstatedWav (good);

    struct Case { juce::StringArray arguments; int exitCode; const char* message; };
    // Exit codes are 0 for success, 1 for a file that could not be read, 2 for wrong usage, 3 for
    // a failed analysis and 4 for a missed target. Seriousness does not follow the numbers: the
    // mixed rows show that 1 wins over 4, and that 3 wins over both 1 and 4. An empty file
    // succeeds on its own but misses any target, as it has no loudness to judge.
    const Case cases[] {
        { { "--json", good.getFullPathName() }, 0, "" },
        { { "--json", empty.getFullPathName() }, 0, "" },
        { { "--json", overstated.getFullPathName() }, 0, "" },
        { { "--json", missing.getFullPathName(), good.getFullPathName() }, 1, "no such file" },
        { { garbage.getFullPathName() }, 1, "not a readable" },
        { { nineChannels.getFullPathName() }, 1, "has 9 channels and states no layout" },
        { { tooSlow.getFullPathName(), garbage.getFullPathName() }, 3, "ANALYSIS ERROR" },
        { { "--block", "0", good.getFullPathName() }, 2, "--block" },
        { { "--loud" }, 2, "unknown option" },
        // The good file reads about -20 LUFS, its true peak about -20 dBTP.
        { { "--target", "-20", good.getFullPathName() }, 0, "PASS" },
        { { "--preset", "voice", good.getFullPathName() }, 4, "FAIL: 4.0 LU too quiet" },
        { { "--target", "-20", "--ceiling", "-25", good.getFullPathName() }, 4, "over the ceiling" },
        { { "--target", "-20", empty.getFullPathName() }, 4, "no integrated loudness" },
        { { "--preset", "voice", missing.getFullPathName(), good.getFullPathName() }, 1, "no such file" },
        { { "--preset", "voice", good.getFullPathName(), tooSlow.getFullPathName() }, 3, "ANALYSIS ERROR" },
        { { "--preset", "podcast", good.getFullPathName() }, 2, "--preset" },
        { { "--target", "-14", "--tolerance", "0", good.getFullPathName() }, 2, "--tolerance" },
        { { "--target", "-80", good.getFullPathName() }, 2, "--target" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        const auto context = c.arguments.joinIntoString (" ") + "\n" + run.output;
        EXPECT_EQ (run.exitCode, c.exitCode) << context;
        EXPECT_TRUE (run.output.contains (c.message)) << context;
    }

    const auto usageError = runTool ({ "--loud" });
    EXPECT_TRUE (usageError.output.contains ("Try 'zevo-measure --help'")) << usageError.output;
    EXPECT_FALSE (usageError.output.contains ("Exit status:")) << "a usage error names the fault, not the whole help";

    // The missing file comes first on purpose: stopping at the first error would leave no object
    // to read.
    const auto goodJson = firstJsonObject (runTool ({ "--json", missing.getFullPathName(), good.getFullPathName() }).output);
    EXPECT_EQ (goodJson["file"].toString(), good.getFullPathName()) << "the readable file is still measured";
    EXPECT_DOUBLE_EQ ((double) goodJson["measuredSeconds"], 0.5);

    // The sound file lasts 0.5 s, so a duration much above that would mean the header's claim was
    // believed.
    const auto overstatedJson = firstJsonObject (runTool ({ "--json", overstated.getFullPathName() }).output);
    EXPECT_LE ((double) overstatedJson["measuredSeconds"], 0.51) << "only the audio the file holds is measured";

    const auto emptyJson = firstJsonObject (runTool ({ "--json", empty.getFullPathName() }).output);
    EXPECT_DOUBLE_EQ ((double) emptyJson["measuredSeconds"], 0.0);
    EXPECT_TRUE (emptyJson["integratedLufs"].isVoid());
}

TEST_F (AudioFileFolder, FolderInParallelGivesTheLinesOfOneAtATimeInTheSameOrder)
{
    ASSERT_TRUE (folder.getChildFile ("b/deeper").createDirectory());
    writeWav ("b/deeper/z.wav", varyingProgramme (1, 44100 * 4, 44100.0), 44100.0);
    writeWav ("b/a.wav", testsignals::sine (2, 48000 * 2, 48000.0, 1000.0, 0.5f), 48000.0);
    // The upper-case extension checks that files are picked by type whatever the case, and the
    // capital letter also tests the order below.
    writeWav ("C.WAV", varyingProgramme (2, 48000 * 5, 48000.0), 48000.0);
    writeWav ("a.wav", testsignals::sine (1, 22050, 22050.0, 1000.0, 0.1f), 22050.0);
    ASSERT_TRUE (folder.getChildFile ("broken.flac").replaceWithText ("not audio"));
    // Not an audio extension, so the file must be passed over without an error line. The broken
    // .flac, in contrast, is picked up and reported.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not measured"));

    const auto path = folder.getFullPathName();
    const auto csv = folder.getChildFile ("summary.csv");
    // Quiet: the summary line holds the wall time, which differs from run to run.
    const auto one = runTool ({ "--quiet", "--json", "--preset", "music", "--jobs", "1", path });
    const auto two = runTool ({ "--quiet", "--json", "--preset", "music", "--jobs", "2", "--csv", csv.getFullPathName(), path });

    // One file misses the target and another is unreadable; the unreadable one decides the code,
    // as in the single-file cases.
    EXPECT_EQ (one.exitCode, 1) << one.output;
    EXPECT_EQ (two.exitCode, 1) << two.output;
    // With two jobs files may finish in any order, so equal text shows that the results are put
    // back into folder order before printing.
    EXPECT_EQ (two.output, one.output);

    // Paths sort by character code: capitals come before small letters, and "/b/" comes before
    // "/broken" because the slash sorts before "r". The broken file therefore fills the last CSV
    // row.
    const juce::StringArray expectedOrder { "/C.WAV", "/a.wav", "/b/a.wav", "/b/deeper/z.wav" };
    juce::StringArray measured;
    for (const auto& line : juce::StringArray::fromLines (two.output))
        if (line.startsWith ("{"))
            measured.add (juce::JSON::parse (line)["file"].toString().fromFirstOccurrenceOf (path, false, false));
    EXPECT_EQ (measured, expectedOrder);
    EXPECT_TRUE (two.output.contains (path + "/broken.flac: not a readable")) << two.output;

    // One row per file, the unreadable one included, in the same order.
    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    ASSERT_EQ (rows.size(), 6);
    EXPECT_EQ (rows[0], "file,duration_s,integrated_lufs,loudness_range_lu,range_low_lufs,range_high_lufs,"
                        "true_peak_dbtp,max_momentary_lufs,max_short_term_lufs,verdict,"
                        "plr_lu,true_peak_overs,first_overs_s,range_note,codec,container,"
                        "layout,channels,sample_peak_dbfs,rms_dbfs,"
                        "stated_bext_lufs,stated_replaygain_lufs,stated_r128_lufs,stated_disagreement");
    // An unreadable file puts its error into the verdict column and leaves all columns but the
    // name empty. The message holds a comma, hence the quotes.
    EXPECT_EQ (rows[5], path + "/broken.flac,,,,,,,,,\"ERROR: not a readable WAV, AIFF, FLAC or Ogg file, nor any format FFmpeg reads\",,,,,,,,,,,,,,");

    const auto json = firstJsonObject (two.output);
    // The expected row is rebuilt from the JSON of the same run, so the test checks that both
    // reports agree without fixing the programme's loudness here. Fields have to be added in the
    // order of the header above.
    juce::StringArray expectedRow { path + "/C.WAV" };
    for (const char* key : { "measuredSeconds", "integratedLufs", "loudnessRangeLu", "loudnessRangeLowLufs",
                             "loudnessRangeHighLufs", "truePeakMaxDbtp", "maxMomentaryLufs", "maxShortTermLufs" })
        expectedRow.add (juce::String ((double) json[key], juce::StringRef (key) == juce::StringRef ("measuredSeconds") ? 3 : 2));
    // The deviation's sign picks the wording and its size is printed without one: +2.3 becomes
    // "2.3 LU too loud".
    const auto deviation = (double) json["targetDeviationLu"];
    expectedRow.add ("FAIL: " + juce::String (std::abs (deviation), 1) + (deviation > 0 ? " LU too loud" : " LU too quiet"));
    expectedRow.add (juce::String ((double) json["plrLu"], 2));
    expectedRow.add (json["truePeakOvers"].toString());
    // The column for the times of overs is expected to be empty, so the programme has to stay
    // under the ceiling.
    expectedRow.add ({});
    // 5 s of audio is far from the 60 s a firm range needs, so a note is present. It is quoted
    // because its text holds a comma.
    expectedRow.add ("\"" + json["loudnessRangeNote"].toString() + "\"");
    expectedRow.addArray ({ "pcm", "wav" });
    expectedRow.add (json["layout"].toString());
    expectedRow.add (json["channelLabels"][0].toString() + " " + json["channelLabels"][1].toString());
    for (const char* key : { "samplePeakDbfs", "rmsDbfs" })
        expectedRow.add (juce::String ((double) json[key][0], 2) + " " + juce::String ((double) json[key][1], 2));
    // The four columns for stated loudness stay empty, as the file written above carries no such
    // tags.
    expectedRow.addArray ({ {}, {}, {}, {} });
    EXPECT_EQ (rows[1], expectedRow.joinIntoString (","));

    // Both ends and the range may be rounded separately, so the difference is allowed to be one
    // hundredth off.
    EXPECT_NEAR ((double) json["loudnessRangeHighLufs"] - (double) json["loudnessRangeLowLufs"],
                 (double) json["loudnessRangeLu"], 0.011);
    EXPECT_FALSE ((bool) json["compliant"]);
}

namespace
{
    /** The ids of the processes whose command line mentions the text, found through /proc. */
    /** A process's command line, or what could be read of it before it ended. */
    std::string commandLineOf (const juce::File& processFolder)
    {
        std::string commandLine;
        const int descriptor = ::open (processFolder.getChildFile ("cmdline").getFullPathName().toRawUTF8(), O_RDONLY);
        // A process can end between the listing of /proc and this call, and some folders there
        // belong to no process. Both give an empty text, which matches no search.
        if (descriptor < 0)
            return commandLine;

        char chunk[4096];
        // Files in /proc report no useful size, so reading goes on in chunks until read returns 0
        // at the end or a negative value on an error.
        for (ssize_t got; (got = ::read (descriptor, chunk, sizeof (chunk))) > 0;)
            commandLine.append (chunk, (size_t) got);

        ::close (descriptor);
        return commandLine;
    }

    // Lists the ids of the processes whose command line contains the text, by scanning the folders
    // of /proc. The result is a moment's view, so callers poll it until it shows what they wait
    // for.
    std::vector<pid_t> processesMentioning (const juce::String& text)
    {
        std::vector<pid_t> found;

        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            auto commandLine = commandLineOf (entry);
            // The kernel separates arguments with NUL characters. Turning them into spaces lets a
            // search text run across two arguments.
            std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');
            // The folder of a process is named after its id, so the name converts straight to a
            // pid.
            if (commandLine.find (text.toStdString()) != std::string::npos)
                found.push_back ((pid_t) entry.getFileName().getIntValue());
        }

        return found;
    }
}

TEST_F (AudioFileFolder, InterruptStopsTheWorkersAndWritesNoSummaryNorReport)
{
    // A minute of audio per file keeps the workers busy long enough to be seen and interrupted.
    // With three files and two jobs, one file is still waiting when the signal comes.
    const auto minute = varyingProgramme (2, 48000 * 60, 48000.0);
    for (int i = 0; i < 3; ++i)
        writeWav ("long-" + juce::String (i) + ".wav", minute, 48000.0);

    const auto csv = folder.getChildFile ("summary.csv");
    const auto page = folder.getChildFile ("summary.html");
    // argv holds bare pointers into these strings, so each needs a named variable that outlives
    // the posix_spawn call; c_str() on a temporary would dangle.
    const std::string tool (ZEVO_MEASURE_PATH), jobs ("--jobs"), two ("2"), csvOption ("--csv"), reportOption ("--report");
    const std::string csvPath (csv.getFullPathName().toStdString()), folderPath (folder.getFullPathName().toStdString());
    const std::string pagePath (page.getFullPathName().toStdString());
    const char* argv[] { tool.c_str(), jobs.c_str(), two.c_str(), csvOption.c_str(), csvPath.c_str(),
                         reportOption.c_str(), pagePath.c_str(), folderPath.c_str(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t parent = 0;
    // Spawned directly instead of through runTool, because the test needs the pid to signal and
    // the raw wait status afterwards.
    ASSERT_EQ (posix_spawn (&parent, tool.c_str(), &actions, nullptr, const_cast<char**> (argv), environ), 0);
    posix_spawn_file_actions_destroy (&actions);

    // The parent's own command line names the folder but not a file in it. Searching for the path
    // up to "/long-" therefore finds the workers and leaves the parent out.
    const auto workerFiles = folder.getFullPathName() + "/long-";
    // Waits until both workers are up; an earlier signal could end the parent before there was
    // anything to stop.
    EXPECT_TRUE (testsignals::waitUntil ([&] { return processesMentioning (workerFiles).size() == 2; }));
    ::kill (parent, SIGINT);

    int state = 0;
    ASSERT_EQ (::waitpid (parent, &state, 0), parent);
    // The parent has to die of the signal itself, not exit with an ordinary code, so that a
    // calling shell can tell that the run was interrupted.
    EXPECT_TRUE (WIFSIGNALED (state) && WTERMSIG (state) == SIGINT);
    // Workers are processes of their own and could outlive the parent, so their end is polled
    // after the parent has been reaped.
    EXPECT_TRUE (testsignals::waitUntil ([&] { return processesMentioning (workerFiles).empty(); }, 1000))
        << "workers left running";
    EXPECT_FALSE (csv.exists());
    EXPECT_FALSE (page.exists());
    // The pattern has wildcards on both sides, so it also catches a temporary file whose name is
    // built around that of the summary or report.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*summary*").isEmpty())
        << "no temporary summary or report left behind";
}

TEST_F (AudioFileFolder, HistoryFileHoldsOnePointPer100Ms)
{
    const auto file = writeWav ("one-second.wav", testsignals::sine (1, 44100, 44100.0, 1000.0, 0.1f), 44100.0);
    const auto history = folder.getChildFile ("history.csv");

    ASSERT_EQ (runTool ({ "--history", history.getFullPathName(), file.getFullPathName() }).exitCode, 0);
    const auto lines = juce::StringArray::fromLines (history.loadFileAsString().trim());
    // One header line and ten points for one second.
    ASSERT_EQ (lines.size(), 11);
    EXPECT_EQ (lines[0], "time_s,momentary_lufs,short_term_lufs,true_peak_dbtp");

    // A -20 dBFS sine: every step has its true peak, from the first on; no short-term within 3 s.
    for (int step = 1; step <= 10; ++step)
    {
        const auto fields = juce::StringArray::fromTokens (lines[step], ",", "");
        ASSERT_EQ (fields.size(), 4) << lines[step];
        EXPECT_EQ (fields[0], juce::String (step / 10.0, 1));
        // A momentary value needs a full 400 ms window, so steps 1 to 3 leave the field empty and
        // step 4, at 0.4 s, is the first to fill it.
        EXPECT_EQ (fields[1].isEmpty(), step < 4) << lines[step];
        EXPECT_TRUE (fields[2].isEmpty()) << lines[step];
        EXPECT_NEAR (fields[3].getDoubleValue(), -20.0, 0.1) << lines[step];
    }

    // With more than one input each file gets its own history, numbered before the extension.
    // Naming the same file twice counts as two inputs.
    ASSERT_EQ (runTool ({ "--history", history.getFullPathName(), file.getFullPathName(), file.getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (folder.getChildFile ("history-1.csv").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("history-2.csv").existsAsFile());
}

namespace
{
    // Returns the position of the first match. If the tag does not occur, std::search yields the
    // end and the result equals the block's size, so callers need a tag that is known to be
    // present.
    size_t offsetOf (const juce::MemoryBlock& bytes, const char* tag)
    {
        const auto* begin = static_cast<const char*> (bytes.getData());
        return (size_t) (std::search (begin, begin + bytes.getSize(), tag, tag + std::strlen (tag)) - begin);
    }

    // Overwrites size bytes in place with the lowest byte first, as WAV stores its numbers: 7 in
    // two bytes becomes 07 00. The range must lie inside the block, which is not enlarged.
    void putLittleEndian (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value, int size)
    {
        for (int k = 0; k < size; ++k)
            bytes[offset + (size_t) k] = (char) (value >> (8 * k));
    }

    // The mirror image for AIFF, with the highest byte first: 7 in two bytes becomes 00 07.
    void putBigEndian (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value, int size)
    {
        for (int k = 0; k < size; ++k)
            bytes[offset + (size_t) k] = (char) (value >> (8 * (size - 1 - k)));
    }

    /** Zeroes 32 bytes in the middle of a file: in a FLAC stream one frame, in an Ogg stream one page. */
    void zeroTheMiddle (juce::MemoryBlock& bytes)
    {
        // The middle lies well past the headers of these test files, so the stream still opens and
        // the damage shows up during decoding.
        for (size_t k = 0; k < 32; ++k)
            bytes[bytes.getSize() / 2 + k] = 0;
    }

    /** The time of the first damage in a line such as "damaged: 2 ..., the first at 1.4 s". */
    double firstDamageSeconds (const juce::String& output)
    {
        // Skips to the text after "damaged: ", then to the number after the next " at ".
        // getDoubleValue reads "1.4 s" as 1.4 because it stops at the first character that is not
        // part of a number.
        return output.fromFirstOccurrenceOf ("damaged: ", false, false).fromFirstOccurrenceOf (" at ", false, false).getDoubleValue();
    }
}

TEST_F (AudioFileFolder, DamagedFilesAreRefusedOrReportedAsDamagedAndNeverMeasuredAsSound)
{
    const auto programme = varyingProgramme (2, 48000 * 3, 48000.0);
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto wav = writeAudio ("sound.wav", programme, 48000.0, wavFormat, 16);
    // The same programme in four containers. The cases below refer to these files and edit copies
    // of their bytes, so the originals stay intact.
    const juce::File sound[] { wav, writeAudio ("sound.aiff", programme, 48000.0, aiff, 16),
                               writeAudio ("sound.flac", programme, 48000.0, flac, 16),
                               writeAudio ("sound.ogg", programme, 48000.0, ogg, 16) };

    using Edit = std::function<void (juce::MemoryBlock&)>;
    // The 8 skips the chunk's name and size, so offsets count from its contents: encoding at 0,
    // channels at 2, sample rate at 4 and bits per sample at 14.
    const auto formatChunk = [] (juce::MemoryBlock& b) { return offsetOf (b, "fmt ") + 8; };
    // Counted from the contents as well: the sample size is at 6, and the sample rate at 8 is a
    // 10-byte extended float, which is why zeroing it takes ten bytes.
    const auto aiffCommon = [] (juce::MemoryBlock& b) { return offsetOf (b, "COMM") + 8; };
    const auto cutInHalf = [] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); };

    struct Case { const char* name; const juce::File& source; Edit edit; int exitCode; const char* message; };
    // Header edits leave the audio untouched and have to be refused with the value found. Renaming
    // the data chunk to "junk" keeps the file's structure whole but hides its audio. A WAV cut in
    // half still holds 1.5 s of complete samples, so it is measured with a warning and exits 0,
    // whereas a cut FLAC or Ogg stream counts as damaged and exits 1.
    const Case cases[] {
        { "bits-7.wav", wav, [&] (auto& b) { putLittleEndian (b, formatChunk (b) + 14, 7, 2); }, 1,
          "bits-7.wav: the format chunk says 7 bits per sample" },
        { "format-past-end.wav", wav, [&] (auto& b) { putLittleEndian (b, offsetOf (b, "fmt ") + 4, 0xfffffff0, 4); }, 1,
          "the 'fmt ' chunk claims 4294967280 bytes, but only" },
        { "65535-channels.wav", wav, [&] (auto& b) { putLittleEndian (b, formatChunk (b) + 2, 65535, 2); }, 1, "65535 channels" },
        { "no-channels.wav", wav, [&] (auto& b) { putLittleEndian (b, formatChunk (b) + 2, 0, 2); }, 1, "the format chunk says 0 channels" },
        { "rate-0.wav", wav, [&] (auto& b) { putLittleEndian (b, formatChunk (b) + 4, 0, 4); }, 1, "a sample rate of 0 Hz" },
        { "adpcm.wav", wav, [&] (auto& b) { putLittleEndian (b, formatChunk (b), 2, 2); }, 1, "encoding 0x0002" },
        { "no-data.wav", wav, [&] (auto& b) { b.copyFrom ("junk", (int) offsetOf (b, "data"), 4); }, 1, "the file has no data chunk" },
        { "cut-short.wav", wav, cutInHalf, 0, "warning: the header claims 3.0 s of audio, the file holds 1.5 s" },
        { "bits-7.aiff", sound[1], [&] (auto& b) { putBigEndian (b, aiffCommon (b) + 6, 7, 2); }, 1,
          "the COMM chunk says 7 bits per sample" },
        { "rate-0.aiff", sound[1], [&] (auto& b) { for (int k = 0; k < 10; ++k) b[aiffCommon (b) + 8 + (size_t) k] = 0; }, 1,
          "a sample rate of 0 Hz" },
        { "frame.flac", sound[2], zeroTheMiddle, 1, "damaged: 1 undecodable FLAC frame, at 1." },
        { "cut-short.flac", sound[2], cutInHalf, 1, "undecodable FLAC frame" },
        { "page.ogg", sound[3], zeroTheMiddle, 1, "damaged: 1 gap in the Ogg Vorbis stream, at 1." },
        { "cut-short.ogg", sound[3], cutInHalf, 1, "damaged: the Ogg stream is cut" },
    };

    // The untouched files have to pass first; otherwise a failure below could come from the file
    // itself and not from the edit.
    for (const auto& file : sound)
    {
        const auto run = runTool ({ file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("Status            OK")) << run.output;
    }

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        // Loaded anew for each case, so edits do not add up.
        ASSERT_TRUE (c.source.loadFileAsData (bytes));
        c.edit (bytes);
        const auto damaged = folder.getChildFile (c.name);
        ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = runTool ({ damaged.getFullPathName() });
        EXPECT_EQ (run.exitCode, c.exitCode) << c.name << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.name << "\n" << run.output;
    }
}

TEST_F (AudioFileFolder, DamagedFileNeverPassesAndCarriesItsDamageIntoJsonAndCsv)
{
    juce::FlacAudioFormat flac;
    const auto sound = writeAudio ("sound.flac", varyingProgramme (2, 48000 * 3, 48000.0), 48000.0, flac, 16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (sound.loadFileAsData (bytes));
    zeroTheMiddle (bytes);
    const auto damaged = folder.getChildFile ("damaged.flac");
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));

    // A target the sound file meets: only the damage can fail the other.
    const auto soundLufs = (double) firstJsonObject (runTool ({ "--json", sound.getFullPathName() }).output)["integratedLufs"];
    // Rounding to a tenth moves the target by at most 0.05 LU, well within the default tolerance
    // of 1 LU, so the sound file is sure to pass.
    const auto target = juce::String (soundLufs, 1);
    const auto csv = folder.getChildFile ("report.csv");
    const auto run = runTool ({ "--json", "--target", target, "--csv", csv.getFullPathName(),
                                damaged.getFullPathName(), sound.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;

    juce::Array<juce::var> objects;
    // Error lines are mixed into the output, so only lines that open an object are parsed. They
    // keep the order of the arguments: the damaged file first, then the sound one.
    for (const auto& line : juce::StringArray::fromLines (run.output))
        if (line.startsWith ("{"))
            objects.add (juce::JSON::parse (line));
    ASSERT_EQ (objects.size(), 2) << run.output;
    EXPECT_FALSE ((bool) objects[0]["compliant"]);
    EXPECT_TRUE (objects[0]["damage"].toString().startsWith ("1 undecodable FLAC frame, at ")) << run.output;
    EXPECT_TRUE ((bool) objects[1]["compliant"]) << run.output;
    EXPECT_TRUE (objects[1]["damage"].isVoid());
    // The zeroed bytes sit at half the file's size. FLAC frames vary in size, so that is only
    // roughly half of the 3 s, hence the wide allowance.
    EXPECT_NEAR (firstDamageSeconds (run.output), 1.5, 0.3) << run.output;

    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    ASSERT_EQ (rows.size(), 3);
    // Damage takes the place of the verdict in the CSV, in quotes because the text holds a comma.
    EXPECT_TRUE (rows[1].contains (",\"DAMAGED: " + objects[0]["damage"].toString() + "\",")) << rows[1];
    EXPECT_TRUE (rows[1].contains (",flac,flac,stereo,")) << rows[1];
    EXPECT_TRUE (rows[2].contains (",PASS,")) << rows[2];
    EXPECT_TRUE (rows[2].contains (",flac,flac,stereo,")) << rows[2];
}

TEST_F (AudioFileFolder, WorkerEndedFromOutsideReportsItsFileAndTheOthersAreMeasured)
{
    writeWav ("a.wav", testsignals::sine (1, 48000, 48000.0, 1000.0, 0.1f), 48000.0);
    // Three minutes of audio keep this worker alive long enough to be found and killed. Its name
    // sorts between the two short files, so one is measured before the kill and one after it.
    writeWav ("b-long.wav", varyingProgramme (1, 48000 * 180, 48000.0), 48000.0);
    writeWav ("c.wav", testsignals::sine (1, 48000, 48000.0, 1000.0, 0.1f), 48000.0);

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start ({ ZEVO_MEASURE_PATH, "--json", "--jobs", "1", folder.getFullPathName() }));

    const auto longFile = folder.getChildFile ("b-long.wav").getFullPathName();
    std::vector<pid_t> workers;
    // The assignment inside the condition keeps the list that met it, so the pid killed below is
    // the one just seen. The tool's own command line names just the folder and does not match.
    ASSERT_TRUE (testsignals::waitUntil ([&] { return (workers = processesMentioning (longFile)).size() == 1; }));
    ::kill (workers.front(), SIGKILL);

    // Output is read to its end before the wait. Waiting first could hang, as the tool would block
    // once the pipe was full.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (30000));
    EXPECT_EQ (tool.getExitCode(), 1u) << output;
    // Signal 9 is SIGKILL, which a process cannot catch, so the message has to come from the
    // parent that noticed the worker's end.
    EXPECT_TRUE (output.contains (longFile + ": not measured: the measuring process was stopped by signal 9")) << output;

    juce::StringArray measured;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("{"))
            measured.add (juce::JSON::parse (line)["file"].toString().fromLastOccurrenceOf ("/", false, false));
    // The presence of c.wav shows that the run went on after losing the one worker it had at the
    // time.
    EXPECT_EQ (measured, juce::StringArray ({ "a.wav", "c.wav" }));
}

namespace
{
    /** Runs the tool with its standard error on a new pseudo-terminal and its
        standard output going nowhere; returns what the terminal received. */
    juce::String runOnTerminal (std::vector<const char*> argv)
    {
        // openpty fills in both ends: terminal is the side the test reads, and device is the side
        // the tool sees as its screen.
        int terminal = -1, device = -1;
        if (::openpty (&terminal, &device, nullptr, nullptr, nullptr) != 0)
            return {};

        // The program's path takes the first place by convention, and the null pointer marks the
        // end of the list for posix_spawn.
        argv.insert (argv.begin(), ZEVO_MEASURE_PATH);
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Progress goes to standard error, so that is the stream put on the device. The child has
        // no use for the reading end and closes its copy.
        posix_spawn_file_actions_adddup2 (&actions, device, STDERR_FILENO);
        posix_spawn_file_actions_addclose (&actions, terminal);
        pid_t child = 0;
        const bool started = posix_spawn (&child, argv[0], &actions, nullptr, const_cast<char**> (argv.data()), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (device);

        juce::MemoryOutputStream received;
        char buffer[4096];
        // Reading ends when the last copy of the device is closed, which Linux reports as an error
        // and so as a negative count. The test's own copy must be closed before the loop, or read
        // would wait forever after the tool has exited.
        for (ssize_t count; started && (count = ::read (terminal, buffer, sizeof (buffer))) > 0;)
            received.write (buffer, (size_t) count);

        ::close (terminal);
        // Reaped after the reading is done: a tool still writing to a full terminal buffer could
        // not exit, and waiting first would hang.
        if (started)
            ::waitpid (child, nullptr, 0);
        return received.toUTF8();
    }
}

TEST_F (AudioFileFolder, FolderRunShowsProgressOnlyOnATerminalAndEndsWithASummary)
{
    // Against a target of -20 LUFS the first passes, the second fails.
    writeWav ("a-pass.wav", testsignals::sine (2, 48000, 48000.0, 1000.0, 0.1f), 48000.0);
    // An amplitude of 0.01 reads about -40 LUFS, 20 LU under the target, while the 0.1 of the
    // first file meets it.
    writeWav ("b-fail.wav", testsignals::sine (2, 48000, 48000.0, 1000.0, 0.01f), 48000.0);
    ASSERT_TRUE (folder.getChildFile ("c-broken.wav").replaceWithText ("not audio"));

    const auto path = folder.getFullPathName();
    const auto pathText = path.toStdString();
    // The summary line is checked in two pieces, before and after the wall time, which differs
    // between runs. The 2.0 s is the sum of the two readable files.
    const juce::String summary ("3 files, 2.0 s of audio in ");
    const juce::String counts (": 1 PASS, 1 FAIL, 1 not readable or damaged");
    const auto progress = juce::String::fromUTF8 ("3/3 files · 100 % · 1 PASS 1 FAIL 1 not readable or damaged");
    const juce::String brokenLine (path + "/c-broken.wav: not a readable");

    const auto piped = runTool ({ "--target", "-20", path }).output;
    EXPECT_TRUE (piped.contains (summary) && piped.contains (counts)) << piped;
    // The progress line redraws itself with a carriage return, so the absence of that character
    // shows that none was written.
    EXPECT_FALSE (piped.containsChar ('\r')) << "no progress line off a terminal\n" << piped;

    const auto shown = runOnTerminal ({ "--target", "-20", "--jobs", "2", pathText.c_str() });
    EXPECT_TRUE (shown.contains (progress)) << shown;
    // A carriage return goes back to the start of the line and ESC[K erases up to its end. Without
    // both, leftovers of the progress line would run into the error text.
    EXPECT_TRUE (shown.contains ("\r\033[K" + brokenLine)) << "the progress line is cleared before an error line\n" << shown;
    EXPECT_TRUE (shown.contains (progress + "\033[K\r\033[K" + summary)) << "and before the summary\n" << shown;
    EXPECT_TRUE (shown.fromFirstOccurrenceOf (summary, false, false).trimEnd().contains (counts));

    // Quiet is tried through a pipe and on a terminal, since just the terminal would show
    // progress. Errors have to appear in both, but neither the summary nor the "files ·" of the
    // progress line.
    for (const auto& quiet : { runTool ({ "--quiet", "--target", "-20", path }).output,
                               runOnTerminal ({ "--quiet", "--target", "-20", pathText.c_str() }) })
    {
        EXPECT_TRUE (quiet.contains (brokenLine)) << quiet;
        EXPECT_FALSE (quiet.contains (summary) || quiet.contains ("files " + juce::String::fromUTF8 ("·"))) << quiet;
    }
}
