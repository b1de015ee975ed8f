/*
 * Exercises the tool's loudness normalising from end to end: the tests write audio below "in", run
 * the tool with --normalize, then check its exit code, its printed report and the copies read back
 * from disk. Reports are looked up by file name and folder contents are compared as sorted
 * relative paths, so neither depends on the order of work. The runs expect exit code 0 when the
 * target is reached, 4 when a file misses it and 2 when the command is refused before measuring.
 * The last two tests call the gain calculation and the shard selection directly, without files.
 */
#include "AudioFileFolder.h"
#include "folder/FileShard.h"
#include "correcting/LoudnessGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
    /** A quiet tone with a short loud burst in the middle: its true peak lies far above its loudness. */
    juce::AudioBuffer<float> peakyProgramme (int frames, double rate)
    {
        auto audio = testsignals::sine (1, frames, rate, 500.0, 0.03f);
        const auto burst = testsignals::sine (1, (int) (rate * 0.05), rate, 800.0, 0.7f);
        // The burst replaces the tone from the middle on and is not mixed into it. It lasts 50 ms,
        // 2400 frames at 48 kHz, so the programme must be at least a tenth of a second long for it
        // to fit.
        audio.copyFrom (0, frames / 2, burst, 0, 0, burst.getNumSamples());
        return audio;
    }

    /** One second of tone, then one second of digital silence. */
    juce::AudioBuffer<float> toneThenSilence (double rate)
    {
        auto audio = testsignals::sine (1, (int) rate * 2, rate, 1000.0, 0.05f);
        // The two halves serve different checks: the tone allows a gain to be fitted, and the
        // silence reveals whether anything was added to the signal.
        audio.clear ((int) rate, (int) rate);
        return audio;
    }

    // Gives null when none of the basic formats can open the file, which tests use as proof that a
    // file is, or is not, readable audio. The caller owns the reader, which can outlive the local
    // format manager.
    std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    // Loads the whole file as float samples, whatever its stored format. The reader is used
    // without a null check, so call this for files known to open.
    juce::AudioBuffer<float> readAll (const juce::File& file)
    {
        const auto reader = readerFor (file);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** The gain that maps a onto b best, over the frames given. */
    double fittedGain (const float* a, const float* b, int frames)
    {
        // Least squares: the sum of a·b over the sum of a·a minimises the squared error of b -
        // gain·a. For a = {1, 2} and b = {2, 4} that is 10 / 5 = 2. A silent a would divide zero
        // by zero, so callers pass just the frames that hold the tone.
        double ab = 0.0, aa = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            ab += (double) a[i] * b[i];
            aa += (double) a[i] * a[i];
        }
        return ab / aa;
    }

    /** The JSON objects the tool printed, by the name of their file. */
    std::map<juce::String, juce::var> reportsByFileName (const juce::String& output)
    {
        std::map<juce::String, juce::var> reports;
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("{"))
            {
                const auto report = juce::JSON::parse (line);
                // The key is the bare file name, so of two files with the same name in different
                // folders the later report replaces the earlier one.
                reports[juce::File::createFileWithoutCheckingPath (report["file"].toString()).getFileName()] = report;
            }
        return reports;
    }

    // Searches subfolders too and gives an empty list for a folder that does not exist. Stray
    // files, such as temporary ones, show up in it as well.
    juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (folder));
        // The search promises no order, so sorting makes lists comparable with == between folders
        // and runs. The sort is case-sensitive.
        names.sort (false);
        return names;
    }

    constexpr float targetLufs = -20.0f;
}

// Names the input and output folders without creating them: "out" exists only once a test or the
// tool has made it.
struct NormalizeTool : AudioFileFolder
{
    juce::File in() const { return folder.getChildFile ("in"); }
    juce::File out() const { return folder.getChildFile ("out"); }

    juce::String path (const juce::String& relative) const { return folder.getChildFile (relative).getFullPathName(); }
};

TEST_F (NormalizeTool, CopiesKeepTheirFormatAndReachTheTarget)
{
    // The format name is the one the reader reports, so it shows the container actually written
    // and not merely the file's extension.
    struct Case { const char* name; const char* formatName; int bits; bool floatingPoint; };
    const Case cases[] {
        { "wav16.wav", "WAV file", 16, false }, { "wav24.wav", "WAV file", 24, false }, { "float.wav", "WAV file", 32, true },
        { "aiff16.aif", "AIFF file", 16, false }, { "aiff24.aiff", "AIFF file", 24, false },
        { "flac16.flac", "FLAC file", 16, false }, { "flac24.flac", "FLAC file", 24, false },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto programme = [] { auto audio = varyingProgramme (2, 48000 * 3, 48000.0); audio.applyGain (0.05f); return audio; }();
    // The description is handed to the writer of each format, but it is checked on the 24-bit WAV
    // copy alone.
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::bwavDescription, "take 3");

    for (const auto& c : cases)
        writeAudio ("in/" + juce::String (c.name), programme, 48000.0,
                    *formats.findFormatForFileExtension (juce::File (c.name).getFileExtension()), c.bits, metadata);

    const auto run = runTool ({ "--json", "--target", juce::String (targetLufs), "--normalize", out().getFullPathName(), in().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Not const, because the map's [] inserts an empty entry for a missing name. A file without a
    // report therefore fails the isObject check below instead of crashing.
    auto reports = reportsByFileName (run.output);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& report = reports[c.name];
        const auto& copy = report["output"];
        ASSERT_TRUE (copy.isObject()) << run.output;
        EXPECT_EQ (copy["file"].toString(), out().getChildFile (c.name).getFullPathName());
        // With the target at -20, a file measured at -34.00 LUFS must report +14.00 dB.
        EXPECT_NEAR ((double) report["gainDb"], targetLufs - (double) report["integratedLufs"], 0.011);
        EXPECT_FALSE ((bool) report["gainLimitedByCeiling"]);
        EXPECT_NEAR ((double) copy["integratedLufs"], targetLufs, 0.1);
        EXPECT_TRUE ((bool) copy["compliant"]);
        EXPECT_EQ (copy["verdict"].toString(), "PASS");

        const auto original = readerFor (in().getChildFile (c.name));
        const auto written = readerFor (out().getChildFile (c.name));
        // Must stop the test on null, since the checks below dereference the reader.
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getFormatName(), c.formatName);
        EXPECT_EQ (written->sampleRate, original->sampleRate);
        EXPECT_EQ (written->numChannels, original->numChannels);
        EXPECT_EQ ((int) written->bitsPerSample, c.bits);
        EXPECT_EQ (written->usesFloatingPointData, c.floatingPoint);
        EXPECT_EQ (written->lengthInSamples, original->lengthInSamples);
    }

    EXPECT_EQ (readerFor (out().getChildFile ("wav24.wav"))->metadataValues[juce::WavAudioFormat::bwavDescription], "take 3");
}

// The same signal goes in as 16-bit and as float, so the sample format alone decides whether
// dither may appear in the copy.
TEST_F (NormalizeTool, IntegerCopiesAreDitheredAndFloatCopiesTakeThePlainGain)
{
    juce::WavAudioFormat wav;
    writeAudio ("in/int.wav", toneThenSilence (48000.0), 48000.0, wav, 16);
    writeAudio ("in/float.wav", toneThenSilence (48000.0), 48000.0, wav, 32);

    const auto run = runTool ({ "--target", juce::String (targetLufs), "--normalize", out().getFullPathName(), in().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const int toneFrames = 48000;
    // One quantisation step of 16-bit audio on the float scale of -1 to 1; the errors below are
    // counted in this unit.
    const double step = 1.0 / 32768.0;

    const auto intIn = readAll (in().getChildFile ("int.wav"));
    const auto intOut = readAll (out().getChildFile ("int.wav"));
    // The gain is fitted from the samples and not taken from the report, so the printed figure's
    // rounding does not enter the per-sample errors.
    const auto intGain = fittedGain (intIn.getReadPointer (0), intOut.getReadPointer (0), toneFrames);
    EXPECT_GT (intGain, 2.0) << "the tone is brought up to the target";

    int beyondRounding = 0;
    for (int i = 0; i < toneFrames; ++i)
    {
        const double error = (intOut.getSample (0, i) - intIn.getSample (0, i) * intGain) / step;
        // Dither may move a sample by up to one step and rounding by half a step more, which makes
        // 1.5; the last 0.01 is slack for the fitted gain.
        ASSERT_LT (std::abs (error), 1.51) << "frame " << i;
        // Counts errors that rounding alone cannot cause. More than 4800 of the 48000 frames must
        // show one, so a few borderline values would not pass as dither.
        beyondRounding += std::abs (error) > 0.5 ? 1 : 0;
    }
    EXPECT_GT (beyondRounding, toneFrames / 10) << "rounding alone stays within half a step";

    const auto silence = intOut.getMagnitude (0, toneFrames, toneFrames);
    EXPECT_GT (silence, 0.0f) << "dither on the silent second";
    // On digital silence, dither of at most one step rounds to -1, 0 or +1 step. The factor 1.0001
    // absorbs the conversion to float.
    EXPECT_LE (silence, step * 1.0001);

    const auto floatIn = readAll (in().getChildFile ("float.wav"));
    const auto floatOut = readAll (out().getChildFile ("float.wav"));
    const auto floatGain = fittedGain (floatIn.getReadPointer (0), floatOut.getReadPointer (0), toneFrames);
    // The tolerance is about 1/300 of a 16-bit step, so even faint dither would fail here while
    // float rounding passes.
    for (int i = 0; i < toneFrames; ++i)
        ASSERT_NEAR (floatOut.getSample (0, i), floatIn.getSample (0, i) * floatGain, 1.0e-7) << "frame " << i;
    EXPECT_EQ (floatOut.getMagnitude (0, toneFrames, toneFrames), 0.0f) << "silence stays silent";
}

TEST_F (NormalizeTool, CeilingLimitsTheGainAndTheReportSaysSo)
{
    juce::WavAudioFormat wav;
    writeAudio ("in/peaky.wav", peakyProgramme (48000 * 6, 48000.0), 48000.0, wav, 24);

    const auto json = runTool ({ "--json", "--preset", "music", "--normalize", out().getFullPathName(), path ("in/peaky.wav") });
    // Unlike a refusal, this outcome still writes the copy: it respects the ceiling but misses the
    // loudness target, hence 4 and not 0.
    EXPECT_EQ (json.exitCode, 4) << "the copy stays too quiet\n" << json.output;

    const auto report = reportsByFileName (json.output)["peaky.wav"];
    const auto& copy = report["output"];
    ASSERT_TRUE (copy.isObject()) << json.output;
    EXPECT_TRUE ((bool) report["gainLimitedByCeiling"]);
    // The room below the ceiling sets the gain, not the distance to the target: a true peak of
    // -3.10 dBTP would allow about +2.10 dB.
    EXPECT_NEAR ((double) report["gainDb"], -1.0 - (double) report["truePeakMaxDbtp"], 0.02);
    EXPECT_LE ((double) copy["truePeakMaxDbtp"], -1.0);
    // Together with the line above, this keeps the peak between -1.1 and -1.0 dBTP: the ceiling
    // holds, yet the available room is used.
    EXPECT_GE ((double) copy["truePeakMaxDbtp"], -1.1);
    EXPECT_FALSE ((bool) copy["truePeakOver"]);
    EXPECT_FALSE ((bool) copy["compliant"]);
    EXPECT_TRUE (copy["verdict"].toString().contains ("LU too quiet: the -1.0 dBTP ceiling limits the gain to +")) << json.output;

    // Needs --overwrite because the first run left a copy at the same path. The table must then
    // show the loudness known from the JSON run, which relies on both runs giving the same result.
    const auto table = runTool ({ "--preset", "music", "--overwrite", "--normalize", out().getFullPathName(), path ("in/peaky.wav") });
    EXPECT_EQ (table.exitCode, 4);
    EXPECT_TRUE (table.output.contains ("(reached " + juce::String ((double) copy["integratedLufs"], 1)
                                        + " LUFS: the -1.0 dBTP ceiling limits the gain to +")) << table.output;
}

TEST_F (NormalizeTool, SilenceShortAndLossyFilesAreReportedAndNotWritten)
{
    juce::WavAudioFormat wav;
    juce::OggVorbisAudioFormat ogg;
    juce::AudioBuffer<float> silence (2, 48000 * 2);
    silence.clear();
    writeAudio ("in/silence.wav", silence, 48000.0, wav, 16);
    // 14400 frames are 0.3 s, shorter than one 400 ms gating block, so no integrated loudness can
    // be formed.
    writeAudio ("in/short.wav", testsignals::sine (2, 14400, 48000.0, 1000.0, 0.3f), 48000.0, wav, 16);
    writeAudio ("in/lossy.ogg", testsignals::sine (2, 48000 * 3, 48000.0, 1000.0, 0.1f), 48000.0, ogg, 32);

    const auto run = runTool ({ "--json", "--preset", "voice", "--normalize", out().getFullPathName(), in().getFullPathName() });
    EXPECT_EQ (run.exitCode, 4) << run.output;
    // One run covers all three files, and the list is also empty if the output folder was never
    // created.
    EXPECT_TRUE (filesBelow (out()).isEmpty()) << filesBelow (out()).joinIntoString (", ");

    auto reports = reportsByFileName (run.output);
    for (const char* name : { "silence.wav", "short.wav" })
    {
        // A void value means that the property is absent or null, so no gain may be reported where
        // there is no loudness to derive it from.
        EXPECT_TRUE (reports[name]["output"].isVoid()) << name;
        EXPECT_TRUE (reports[name]["gainDb"].isVoid()) << name;
        EXPECT_TRUE (reports[name]["notWritten"].toString().contains ("no integrated loudness")) << name;
    }

    // This file can be measured, so its gain is reported as for any other; its format is what
    // keeps the copy from being written.
    const auto& lossy = reports["lossy.ogg"];
    EXPECT_TRUE (lossy["output"].isVoid());
    EXPECT_NEAR ((double) lossy["gainDb"], -16.0 - (double) lossy["integratedLufs"], 0.011);
    EXPECT_TRUE (lossy["notWritten"].toString().contains ("lossy")) << run.output;
}

TEST_F (NormalizeTool, RefusalsStopTheCommandBeforeAnythingIsWritten)
{
    const auto tone = testsignals::sine (1, 48000, 48000.0, 1000.0, 0.1f);
    writeWav ("in/a.wav", tone, 48000.0);
    writeWav ("in/sub/a.wav", tone, 48000.0);
    ASSERT_TRUE (out().createDirectory());
    ASSERT_TRUE (out().getChildFile ("kept.wav").replaceWithText ("not to be replaced"));
    // Taken before the first case, so that a command which adds or removes a file among the inputs
    // is noticed.
    const auto inputsBefore = filesBelow (in());

    struct Case { juce::StringArray arguments; const char* message; };
    // The first five cases concern paths. Copies into "in" would land on in/a.wav itself. Two
    // files named a.wav meet at out/a.wav, also when one comes from the folder in/sub, whose
    // content is placed relative to that folder. The kept.wav case names an input that was never
    // written, so the existing output alone must cause the refusal. A folder below in/a.wav cannot
    // be made, because that is a file. The other cases are faults in the arguments themselves.
    const Case cases[] {
        { { "--target", "-20", "--normalize", path ("in"), path ("in/a.wav") }, "is one of the input files" },
        { { "--target", "-20", "--normalize", path ("out"), path ("in/a.wav"), path ("in/sub/a.wav") }, "would both be written to" },
        { { "--target", "-20", "--normalize", path ("out"), path ("in/sub"), path ("in/a.wav") }, "would both be written to" },
        { { "--target", "-20", "--normalize", path ("out"), path ("kept.wav") }, "exists already; add --overwrite" },
        { { "--target", "-20", "--normalize", path ("in/a.wav/copies"), path ("in/a.wav") }, "cannot create" },
        { { "--normalize", path ("out"), path ("in/a.wav") }, "--normalize needs a target" },
        { { "--target", "-20", "--normalize", path ("out") }, "--normalize needs the files" },
        { { "--overwrite", path ("in/a.wav") }, "--overwrite" },
        { { "--shard", "0/3", path ("in") }, "--shard" },
        { { "--shard", "3/2", path ("in") }, "--shard" },
        { { "--shard", "a/b", path ("in") }, "--shard" },
        { { "--shard", "1/2" }, "--shard" },
        { { "--target", "-20", "--normalise", path ("out"), path ("in") }, "unknown option --normalise" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        const auto context = c.arguments.joinIntoString (" ") + "\n" + run.output;
        EXPECT_EQ (run.exitCode, 2) << context;
        EXPECT_TRUE (run.output.contains (c.message)) << context;
        EXPECT_FALSE (run.output.contains ("\n  Integrated ")) << "nothing measured\n" << context;
        // Both folders are compared after each case, so a failure points at the command that
        // touched them.
        EXPECT_EQ (filesBelow (in()), inputsBefore) << context;
        EXPECT_EQ (filesBelow (out()), juce::StringArray ({ "kept.wav" })) << context;
    }

    // The listings compare names only; this shows that the content survived too.
    EXPECT_EQ (out().getChildFile ("kept.wav").loadFileAsString(), "not to be replaced");
}

TEST_F (NormalizeTool, OverwriteReplacesAnExistingCopy)
{
    writeWav ("in/a.wav", testsignals::sine (1, 48000, 48000.0, 1000.0, 0.1f), 48000.0);
    ASSERT_TRUE (out().createDirectory());
    // The old copy is plain text, so a reader that opens a.wav afterwards proves that it was
    // replaced.
    ASSERT_TRUE (out().getChildFile ("a.wav").replaceWithText ("an old copy"));

    const auto run = runTool ({ "--target", "-20", "--overwrite", "--normalize", path ("out"), path ("in/a.wav") });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (readerFor (out().getChildFile ("a.wav")), nullptr);
    EXPECT_EQ (filesBelow (out()), juce::StringArray ({ "a.wav" })) << "no temporary file left";
}

TEST_F (NormalizeTool, MirroredFolderInParallelEqualsOneAtATime)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::AiffAudioFormat aiff;
    // The files differ in depth, format, sample rate and channel count, so state carried from one
    // job to another would be likely to show.
    writeAudio ("in/a.wav", varyingProgramme (2, 48000 * 2, 48000.0), 48000.0, wav, 16);
    writeAudio ("in/sub/b.flac", varyingProgramme (1, 44100 * 2, 44100.0), 44100.0, flac, 24);
    writeAudio ("in/sub/deeper/c.aiff", peakyProgramme (48000 * 3, 48000.0), 48000.0, aiff, 16);

    // Quiet: the summary line holds the wall time, which differs from run to run.
    const auto one = runTool ({ "--quiet", "--json", "--preset", "voice", "--jobs", "1", "--normalize", path ("one"), path ("in") });
    const auto two = runTool ({ "--quiet", "--json", "--preset", "voice", "--jobs", "2", "--normalize", path ("two"), path ("in") });

    EXPECT_EQ (one.exitCode, 0) << one.output;
    EXPECT_EQ (two.exitCode, one.exitCode);
    // Once the folder names are made alike, the text must match completely, so the order of the
    // reports may not depend on which job finishes first.
    EXPECT_EQ (two.output.replace (path ("two"), path ("one")), one.output);

    // Listed in the order filesBelow sorts them, since the arrays are compared element by element.
    const juce::StringArray mirrored { "a.wav", "sub/b.flac", "sub/deeper/c.aiff" };
    // Has to come before the byte comparison: a file missing from both folders would load as two
    // empty blocks and count as equal.
    ASSERT_EQ (filesBelow (folder.getChildFile ("one")), mirrored);
    ASSERT_EQ (filesBelow (folder.getChildFile ("two")), mirrored);

    for (const auto& name : mirrored)
    {
        juce::MemoryBlock a, b;
        folder.getChildFile ("one/" + name).loadFileAsData (a);
        folder.getChildFile ("two/" + name).loadFileAsData (b);
        // Equal bytes also demand repeatable dither: noise seeded by time or by thread would make
        // the 16-bit copies differ.
        EXPECT_TRUE (a == b) << name;
    }
}

TEST_F (NormalizeTool, ThreeSharesTogetherGiveTheRowsOfOneRun)
{
    for (int i = 0; i < 5; ++i)
        writeWav ("in/" + juce::String (i) + ".wav", testsignals::sine (1, 24000, 48000.0, 500.0 + 100.0 * i, 0.1f), 48000.0);

    // Runs the tool with the given shard arguments, or none, and returns the CSV lines, header
    // first. Each call reuses rows.csv, so it is read back before the next run.
    auto rowsOf = [this] (const juce::StringArray& shard)
    {
        juce::StringArray arguments { "--preset", "music", "--csv", path ("rows.csv"), path ("in") };
        arguments.addArray (shard);
        EXPECT_EQ (runTool (arguments).exitCode, 4);
        // Trimming removes the final line break, which would otherwise add an empty last line and
        // upset the row counts.
        return juce::StringArray::fromLines (folder.getChildFile ("rows.csv").loadFileAsString().trimEnd());
    };

    const auto all = rowsOf ({});
    // A header and five files.
    ASSERT_EQ (all.size(), 6);

    juce::StringArray shared;
    for (int k = 1; k <= 3; ++k)
    {
        const auto rows = rowsOf ({ "--shard", juce::String (k) + "/3" });
        EXPECT_EQ (rows[0], all[0]) << "header";
        // Five files in three shares: the first takes files 1 and 4, the second 2 and 5, the third
        // just 3.
        EXPECT_EQ (rows.size() - 1, k < 3 ? 2 : 1) << k;
        for (int i = 1; i < rows.size(); ++i)
        {
            // Index 0 is the header, so share 2's second row is all[1 + 1 + 3] = all[5], the fifth
            // file.
            EXPECT_EQ (rows[i], all[1 + (k - 1) + 3 * (i - 1)]) << "share " << k << " takes every third file";
            shared.add (rows[i]);
        }
    }

    // The shares were gathered in the order 1, 4, 2, 5, 3, so both lists are sorted before
    // comparing. Equality then shows that no file is lost or taken twice.
    shared.sort (false);
    auto unshared = all;
    unshared.remove (0);
    unshared.sort (false);
    EXPECT_EQ (shared, unshared);
}

TEST (LoudnessGain, ReachesTheTargetUnlessTheCeilingStopsIt)
{
    struct Case { float integrated, truePeak, target, ceiling; double gainDb; bool limited; };
    // The expected gain is the smaller of target - integrated and ceiling - truePeak - 0.005. In
    // the third case the target asks for 6 dB but the peak leaves 3, giving 2.995. In the fourth
    // both are exactly 6, and the margin makes the ceiling win. In the last the loudness already
    // fits, yet the peak forces a cut of 3.005 dB.
    const Case cases[] {
        { -20.0f, -10.0f, -14.0f, -1.0f, 6.0, false },
        { -10.0f, -0.5f, -16.0f, -1.0f, -6.0, false },
        { -20.0f, -4.0f, -14.0f, -1.0f, 2.995, true },
        { -20.0f, -7.0f, -14.0f, -1.0f, 5.995, true },
        { -23.0f, 1.0f, -23.0f, -2.0f, -3.005, true },
    };

    for (const auto& c : cases)
    {
        DeliveryTarget delivery;
        delivery.targetLufs = c.target;
        delivery.ceilingDbtp = c.ceiling;
        MeterSnapshot readings;
        readings.integratedLufs = c.integrated;
        readings.truePeakMaxDbtp = c.truePeak;

        const auto gain = LoudnessGain::toReach (delivery, readings);
        ASSERT_TRUE (gain.has_value());
        // The tolerance is far below the 0.005 dB margin, so dropping the margin would fail the
        // limited cases.
        EXPECT_NEAR (gain->gainDb, c.gainDb, 1.0e-4) << c.integrated << " " << c.truePeak;
        EXPECT_EQ (gain->limitedByCeiling, c.limited) << c.integrated << " " << c.truePeak;
    }

    DeliveryTarget delivery;
    // Default readings hold no integrated loudness, and the result is then empty rather than a
    // gain of zero.
    EXPECT_FALSE (LoudnessGain::toReach (delivery, MeterSnapshot {}).has_value()) << "no integrated loudness";

    LoudnessGain limited;
    limited.gainDb = 2.2;
    limited.limitedByCeiling = true;
    EXPECT_EQ (limited.ceilingText (delivery), "the -1.0 dBTP ceiling limits the gain to +2.2 dB");
    // Rounds to zero at one decimal and must print without a sign, neither "-0.0" nor "+0.0",
    // whereas the positive gain above carries a plus.
    limited.gainDb = -0.04;
    EXPECT_EQ (limited.text(), "0.0 dB");
}

TEST (FileShard, TakesKOfNAndEveryNthFile)
{
    // Both numbers must be whole, with the first from 1 up to the second. Missing, extra or signed
    // parts are refused, and so is a count as large as 100001.
    for (const char* bad : { "0/3", "3/2", "a/b", "1/", "/3", "1/3/4", "-1/3", "1/0", "", "2", "1.5/3", "1/100001" })
        EXPECT_FALSE (FileShard::parse (bad).has_value()) << bad;

    const auto shard = FileShard::parse ("2/3");
    ASSERT_TRUE (shard.has_value());
    juce::Array<int> held;
    // Shares count from 1 but positions from 0: share 2 of 3 holds the positions whose remainder
    // by 3 is 1.
    for (int position = 0; position < 8; ++position)
        if (shard->holds (position))
            held.add (position);
    EXPECT_EQ (held, juce::Array<int> ({ 1, 4, 7 }));
    // The last share is valid and starts at position 2, so k may equal n.
    EXPECT_TRUE (FileShard::parse ("3/3")->holds (2));
}
