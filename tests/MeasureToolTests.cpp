/*
 * Tests the loudness measuring tool at two levels. Argument parsing, offline measurement and
 * result formatting are called directly, while the later tests run the finished program as a
 * separate process and judge its exit code, its output and the files it writes. The
 * AudioFileFolder fixture supplies the folder in which each test creates its own audio files. Most
 * expected figures follow from the length and level of those generated signals.
 */
#include "AudioFileFolder.h"
#include "MeasureArguments.h"
#include "OfflineMeasurement.h"
#include "ReferenceProgrammeReader.h"
#include "ResultFormatter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this; it hands the test's own environment to the
// spawned tool.
extern char** environ;

namespace
{
    void expectSameReadings (const MeasurementResult& a, const MeasurementResult& b, const juce::String& context)
    {
        // The checks below are the same for every block size, so the trace tells which one failed.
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
        // The loop indexes both histories by the size of the first, so a mismatch has to stop
        // here. ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ (a.history.size(), b.history.size());
        for (size_t k = 0; k < a.history.size(); ++k)
        {
            // EXPECT_FLOAT_EQ also accepts two equal infinities, for which a difference would be
            // NaN.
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
    // Options and files may be mixed. After the bare "--" everything is a file, which is how a
    // name starting with dashes gets through.
    ASSERT_TRUE (full.parse ({ "a.wav", "--json", "--block", "4096", "--history", "h.csv", "--", "--odd name.wav" }));
    EXPECT_TRUE (full.json);
    EXPECT_EQ (full.blockSize, 4096);
    EXPECT_EQ (full.historyPath, "h.csv");
    EXPECT_EQ (full.files, juce::StringArray ({ "a.wav", "--odd name.wav" }));

    // Covers a missing value, both sides of the range 1 to 65536, trailing letters, a negative
    // number, one too large for 32 bits, and an unknown option.
    const juce::StringArray usageErrors[] {
        { "--block" }, { "--block", "0" }, { "--block", "65537" }, { "--block", "12x" }, { "--block", "-5" },
        { "--block", "99999999999" }, { "--history" }, { "--verbose" },
    };
    for (const auto& arguments : usageErrors)
    {
        // A fresh object for each case, so an error text left from an earlier one cannot satisfy
        // the check.
        MeasureArguments parsed;
        EXPECT_FALSE (parsed.parse (arguments)) << arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.getError().isNotEmpty());
    }
}

TEST_F (AudioFileFolder, SameFileGivesTheSameReadingsAtEveryHostBlockSize)
{
    // 11025 Hz puts the 100 ms steps on rounded frame numbers (1103, 2205, ...).
    const double rate = 11025.0;
    // 3.6 s at 11025 Hz are 39690 frames, so the 36th step falls exactly on the last frame. The
    // length also exceeds the 3 s window of the short-term loudness, which therefore has a finite
    // value to compare.
    const auto file = writeWav ("programme.wav", varyingProgramme (2, (int) (rate * 3.6), rate), rate);

    const auto reference = OfflineMeasurement (8192).measureFile (file);
    ASSERT_EQ (reference.outcome, MeasurementResult::Outcome::measured);
    ASSERT_EQ (reference.historyCount, 36u);
    ASSERT_EQ (reference.history.size(), 36u);
    EXPECT_TRUE (std::isfinite (reference.snapshot.shortTermLufs));

    // The extremes matter most: 1 ends a block at every frame, and 65536 takes the whole file of
    // 39690 frames in a single block with all 36 steps inside it.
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
    EXPECT_NEAR (result.snapshot.samplePeakDbfs[1], -23.0, 0.01);
    // 20 s at one point per 100 ms.
    EXPECT_EQ (result.historyCount, 200u);
}

TEST (ResultFormatter, MissingValuesAreNullInJsonAndMinusInfinityInTheTable)
{
    // Only a few fields are set; the others keep their defaults and stand for missing readings.
    // The loudness range is an exception: its default is a real zero, which the CSV row shows as
    // 0.00.
    MeasurementResult result;
    result.name = "quote\"d.wav";
    result.outcome = MeasurementResult::Outcome::measured;
    result.sampleRate = 44100.0;
    result.channels = 1;
    result.snapshot.integratedLufs = -18.25f;
    result.snapshot.samplePeakDbfs[0] = -3.5f;
    result.snapshot.measuredSeconds = 1.5;
    result.historyCount = 15;

    // Parsing the text back proves that the quote in the name was escaped properly. A JSON null
    // comes back as a void var.
    const auto json = juce::JSON::parse (ResultFormatter::toJson (result));
    ASSERT_TRUE (json.isObject());
    EXPECT_EQ (json["file"].toString(), "quote\"d.wav");
    EXPECT_DOUBLE_EQ ((double) json["integratedLufs"], -18.25);
    EXPECT_TRUE (json["momentaryLufs"].isVoid());
    EXPECT_DOUBLE_EQ ((double) json["samplePeakDbfs"][0], -3.5);
    EXPECT_TRUE (json["samplePeakDbfs"][1].isVoid());
    EXPECT_EQ ((int) json["historyCount"], 15);
    EXPECT_FALSE ((bool) json["analysisFailed"]);
    // One result has to stay on one line, because output for several files is taken apart line by
    // line.
    EXPECT_FALSE (ResultFormatter::toJson (result).containsAnyOf ("\n"));
    EXPECT_TRUE (json["loudnessRangeLowLufs"].isVoid());
    EXPECT_TRUE (json["loudnessRangeHighLufs"].isVoid());
    EXPECT_FALSE (json.hasProperty ("compliant")) << "no verdict without a target";

    // A spreadsheet reads the name back as it was, and a missing reading as an empty cell.
    EXPECT_EQ (ResultFormatter::toCsvRow (result), "\"quote\"\"d.wav\",1.500,-18.25,0.00,,,,,,");

    const auto table = ResultFormatter::toTable (result);
    EXPECT_TRUE (table.contains (juce::String::fromUTF8 ("−∞ LUFS")));
    // -18.25 lies exactly halfway between two values with one decimal, so rounding either way is
    // accepted.
    EXPECT_TRUE (table.contains ("-18.3 LUFS") || table.contains ("-18.2 LUFS"));
    // The table has to use the infinity sign, not the "inf" that plain number formatting prints.
    EXPECT_FALSE (table.containsIgnoreCase ("inf"));
}

TEST_F (AudioFileFolder, ToolReportsEveryFileAndExitsWithTheMostSeriousOutcome)
{
    // 24000 frames at 48000 Hz make half a second, the duration checked further down.
    const auto good = writeWav ("good.wav", testsignals::sine (2, 24000, 48000.0, 1000.0, 0.1f), 48000.0);
    const auto threeChannels = writeWav ("three.wav", testsignals::sine (3, 4800, 48000.0, 1000.0, 0.1f), 48000.0);
    const auto tooSlow = writeWav ("slow.wav", testsignals::sine (1, 4000, 4000.0, 100.0, 0.1f), 4000.0);
    // A valid header with no frames: a readable file that has nothing to measure, unlike the
    // garbage file.
    const auto empty = writeWav ("empty.wav", juce::AudioBuffer<float> (2, 0), 48000.0);
    const auto garbage = folder.getChildFile ("garbage.wav");
    ASSERT_TRUE (garbage.replaceWithText ("this is not audio"));
    const auto missing = folder.getChildFile ("missing.wav");
    const auto overstated = writeOverstatedWav (good);

    struct Case { juce::StringArray arguments; int exitCode; const char* message; };
    // The codes are 0 for success, 1 for a file that cannot be measured, 2 for a usage error, 3
    // for a failed analysis and 4 for a missed target. With several files, 3 outranks 1 and 4, and
    // 1 outranks 4: the missing file together with a good one that misses the voice preset gives
    // 1. That preset finds about -20 LUFS to be 4.0 LU too quiet, so it aims at about -16.
    const Case cases[] {
        { { "--json", good.getFullPathName() }, 0, "" },
        { { "--json", empty.getFullPathName() }, 0, "" },
        { { "--json", overstated.getFullPathName() }, 0, "" },
        { { "--json", missing.getFullPathName(), good.getFullPathName() }, 1, "no such file" },
        { { garbage.getFullPathName() }, 1, "not a readable" },
        { { threeChannels.getFullPathName() }, 1, "3 channels" },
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

    // The missing file comes first on purpose: it must neither stop the run nor print a JSON
    // object of its own ahead of the good file's.
    const auto goodJson = firstJsonObject (runTool ({ "--json", missing.getFullPathName(), good.getFullPathName() }).output);
    EXPECT_EQ (goodJson["file"].toString(), good.getFullPathName()) << "the readable file is still measured";
    EXPECT_DOUBLE_EQ ((double) goodJson["measuredSeconds"], 0.5);

    const auto overstatedJson = firstJsonObject (runTool ({ "--json", overstated.getFullPathName() }).output);
    // The half second of the good file plus a small margin; a longer time would mean that the
    // header's claim was believed.
    EXPECT_LE ((double) overstatedJson["measuredSeconds"], 0.51) << "only the audio the file holds is measured";

    const auto emptyJson = firstJsonObject (runTool ({ "--json", empty.getFullPathName() }).output);
    // An empty file counts as measured, with zero duration and no loudness. It fails only once a
    // target is given, as in the table above.
    EXPECT_DOUBLE_EQ ((double) emptyJson["measuredSeconds"], 0.0);
    EXPECT_TRUE (emptyJson["integratedLufs"].isVoid());
}

TEST_F (AudioFileFolder, FolderInParallelGivesTheLinesOfOneAtATimeInTheSameOrder)
{
    // The files are created in an order that differs from the expected one, and at three depths.
    // The upper-case extension has to be recognised, the broken FLAC reported and the text file
    // ignored.
    ASSERT_TRUE (folder.getChildFile ("b/deeper").createDirectory());
    writeWav ("b/deeper/z.wav", varyingProgramme (1, 44100 * 4, 44100.0), 44100.0);
    writeWav ("b/a.wav", testsignals::sine (2, 48000 * 2, 48000.0, 1000.0, 0.5f), 48000.0);
    writeWav ("C.WAV", varyingProgramme (2, 48000 * 5, 48000.0), 48000.0);
    writeWav ("a.wav", testsignals::sine (1, 22050, 22050.0, 1000.0, 0.1f), 22050.0);
    ASSERT_TRUE (folder.getChildFile ("broken.flac").replaceWithText ("not audio"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not measured"));

    const auto path = folder.getFullPathName();
    const auto csv = folder.getChildFile ("summary.csv");
    // The same folder with one worker and with two. The outputs are compared as whole texts, so
    // results finishing out of order must not show. Only the second run writes the CSV.
    const auto one = runTool ({ "--json", "--preset", "music", "--jobs", "1", path });
    const auto two = runTool ({ "--json", "--preset", "music", "--jobs", "2", "--csv", csv.getFullPathName(), path });

    // The unreadable file decides the code: 1 outranks the 4 that the missed music target would
    // give.
    EXPECT_EQ (one.exitCode, 1) << one.output;
    EXPECT_EQ (two.exitCode, 1) << two.output;
    EXPECT_EQ (two.output, one.output);

    // Paths are ordered by character code: "C" comes before "a", and "b/" before "broken.flac",
    // since the slash sorts below letters. That puts the broken file last, in row 5 of the CSV.
    const juce::StringArray expectedOrder { "/C.WAV", "/a.wav", "/b/a.wav", "/b/deeper/z.wav" };
    juce::StringArray measured;
    for (const auto& line : juce::StringArray::fromLines (two.output))
        if (line.startsWith ("{"))
            measured.add (juce::JSON::parse (line)["file"].toString().fromFirstOccurrenceOf (path, false, false));
    EXPECT_EQ (measured, expectedOrder);
    EXPECT_TRUE (two.output.contains (path + "/broken.flac: not a readable")) << two.output;

    // One row per file, the unreadable one included, in the same order.
    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    // The header and five files; notes.txt gets no row.
    ASSERT_EQ (rows.size(), 6);
    EXPECT_EQ (rows[0], "file,duration_s,integrated_lufs,loudness_range_lu,range_low_lufs,range_high_lufs,"
                        "true_peak_dbtp,max_momentary_lufs,max_short_term_lufs,verdict");
    // The eight reading columns stay empty and the error fills the verdict column. It is quoted
    // because the message itself contains commas.
    EXPECT_EQ (rows[5], path + "/broken.flac,,,,,,,,,\"ERROR: not a readable WAV, AIFF, FLAC or Ogg file\"");

    const auto json = firstJsonObject (two.output);
    // Rebuilds the CSV row of C.WAV, the first file in order, from its JSON object, so the two
    // formats check each other. The duration has three decimals, the other readings two.
    juce::StringArray expectedRow { path + "/C.WAV" };
    for (const char* key : { "measuredSeconds", "integratedLufs", "loudnessRangeLu", "loudnessRangeLowLufs",
                             "loudnessRangeHighLufs", "truePeakMaxDbtp", "maxMomentaryLufs", "maxShortTermLufs" })
        expectedRow.add (juce::String ((double) json[key], juce::StringRef (key) == juce::StringRef ("measuredSeconds") ? 3 : 2));
    // A positive deviation means louder than the target; the verdict gives its size without the
    // sign.
    const auto deviation = (double) json["targetDeviationLu"];
    expectedRow.add ("FAIL: " + juce::String (std::abs (deviation), 1) + (deviation > 0 ? " LU too loud" : " LU too quiet"));
    EXPECT_EQ (rows[1], expectedRow.joinIntoString (","));

    // The tolerance allows one hundredth of rounding between the three values, and a little more
    // for floating-point error.
    EXPECT_NEAR ((double) json["loudnessRangeHighLufs"] - (double) json["loudnessRangeLowLufs"],
                 (double) json["loudnessRangeLu"], 0.011);
    EXPECT_FALSE ((bool) json["compliant"]);
}

namespace
{
    /** Processes whose command line mentions the text, found through /proc. */
    int processesMentioning (const juce::String& text)
    {
        int count = 0;

        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            // A process may end between the listing and this read, and some directories here are
            // not processes. The stream then fails to open, the text stays empty and nothing is
            // counted.
            std::ifstream file (entry.getChildFile ("cmdline").getFullPathName().toStdString());
            // Read up to the end of the stream, because files under /proc report a size of zero.
            std::string commandLine ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
            // The kernel separates the arguments with NUL characters; as spaces they make one
            // searchable line.
            std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');
            count += commandLine.find (text.toStdString()) != std::string::npos ? 1 : 0;
        }

        return count;
    }
}

TEST_F (AudioFileFolder, InterruptStopsTheWorkersAndWritesNoSummary)
{
    // Three files of one minute for two jobs: enough work that both workers should still be busy
    // when the signal arrives.
    const auto minute = varyingProgramme (2, 48000 * 60, 48000.0);
    for (int i = 0; i < 3; ++i)
        writeWav ("long-" + juce::String (i) + ".wav", minute, 48000.0);

    const auto csv = folder.getChildFile ("summary.csv");
    // argv only points into these strings, so they have to be named variables that outlive the
    // spawn call.
    const std::string tool (ZEVO_MEASURE_PATH), jobs ("--jobs"), two ("2"), csvOption ("--csv");
    const std::string csvPath (csv.getFullPathName().toStdString()), folderPath (folder.getFullPathName().toStdString());
    const char* argv[] { tool.c_str(), jobs.c_str(), two.c_str(), csvOption.c_str(), csvPath.c_str(), folderPath.c_str(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t parent = 0;
    // Spawned directly and not through runTool, because the test needs the process id while the
    // tool is still running. The cast only fits the C signature; the strings are not modified.
    ASSERT_EQ (posix_spawn (&parent, tool.c_str(), &actions, nullptr, const_cast<char**> (argv), environ), 0);
    posix_spawn_file_actions_destroy (&actions);

    // The parent's own command line holds the folder and the CSV path but not "/long-", so only
    // workers match.
    const auto workerFiles = folder.getFullPathName() + "/long-";
    // Interrupting earlier could hit the tool before it has any workers to stop. This is an EXPECT
    // so that the signal and waitpid below still run after a failed wait.
    EXPECT_TRUE (testsignals::waitUntil ([&] { return processesMentioning (workerFiles) == 2; }));
    ::kill (parent, SIGINT);

    int state = 0;
    ASSERT_EQ (::waitpid (parent, &state, 0), parent);
    // The tool has to die from the signal itself, not exit with a code, so that its caller can
    // tell an interruption from a result.
    EXPECT_TRUE (WIFSIGNALED (state) && WTERMSIG (state) == SIGINT);
    EXPECT_TRUE (testsignals::waitUntil ([&] { return processesMentioning (workerFiles) == 0; }, 1000))
        << "workers left running";
    EXPECT_FALSE (csv.exists());
    // The wildcards also catch a temporary file whose name is derived from the summary's.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*summary*").isEmpty())
        << "no temporary summary left behind";
}

TEST_F (AudioFileFolder, HistoryFileHoldsOnePointPer100Ms)
{
    const auto file = writeWav ("one-second.wav", testsignals::sine (1, 44100, 44100.0, 1000.0, 0.1f), 44100.0);
    const auto history = folder.getChildFile ("history.csv");

    ASSERT_EQ (runTool ({ "--history", history.getFullPathName(), file.getFullPathName() }).exitCode, 0);
    const auto lines = juce::StringArray::fromLines (history.loadFileAsString().trim());
    // The header and ten points for one second.
    ASSERT_EQ (lines.size(), 11);
    EXPECT_EQ (lines[0], "time_s,momentary_lufs,short_term_lufs");
    // After 0.1 s neither the 400 ms nor the 3 s window is full, so both fields are empty.
    EXPECT_EQ (lines[1], "0.1,,");
    // At 1.0 s the momentary value is there, a negative number, while the short-term field after
    // the last comma is still empty.
    EXPECT_TRUE (lines[10].startsWith ("1.0,-"));
    EXPECT_TRUE (lines[10].endsWith (","));

    // With more than one file the given name is not used as it stands: each file gets its own
    // history, numbered before the extension.
    ASSERT_EQ (runTool ({ "--history", history.getFullPathName(), file.getFullPathName(), file.getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (folder.getChildFile ("history-1.csv").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("history-2.csv").existsAsFile());
}
