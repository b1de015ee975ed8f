/*
 * Checks that a group of tracks treated as one album gets a single loudness and a single gain,
 * with libebur128 as the independent reference. The same three synthetic tracks serve a direct
 * comparison of the pooled gating blocks and a full run of the tool, whose printed JSON is parsed
 * and compared with that reference. The JSON objects are read by position, so their order in the
 * output matters. The remaining tests cover an album with an unreadable file and argument
 * combinations refused at parsing.
 */
#include "AudioFileFolder.h"

#include "correcting/AlbumGain.h"
#include "measuring/BlockGating.h"
#include "measuring/OfflineMeasurement.h"
#include "command/MeasureArguments.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;

    /** Three tracks of an album at different loudness; the second has a quiet
        stretch, so that the pooled relative gate matters. */
    std::vector<juce::AudioBuffer<float>> albumTracks()
    {
        std::vector<juce::AudioBuffer<float>> tracks;
        tracks.push_back (testsignals::sine (2, (int) rate * 3, rate, 440.0, 0.05f));
        tracks.push_back (AudioFileFolder::varyingProgramme (2, (int) rate * 4, rate));
        // Frames 48000 to 95999 of this track drop by 40 dB (20·log10 of 0.01). Whether such
        // blocks count depends on a gate drawn from the blocks of all three tracks, so an average
        // of per-track loudness values could not stand in for the pooled result.
        tracks.back().applyGain ((int) rate, (int) rate, 0.01f);
        tracks.push_back (testsignals::sine (2, (int) rate * 2, rate, 2500.0, 0.02f));
        return tracks;
    }

    /** The album's integrated loudness as libebur128 pools the gating blocks of several states. */
    double libebur128AlbumLoudness (const std::vector<juce::AudioBuffer<float>>& tracks)
    {
        // The states must stay alive until the pooled call, which reads the gating blocks held
        // inside each of them; they are destroyed after it.
        std::vector<ebur128_state*> states;

        for (const auto& track : tracks)
        {
            auto* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I);
            std::vector<float> interleaved;
            // libebur128 takes interleaved samples, channel 0 then channel 1 of each frame, while
            // the buffer stores each channel apart. The count passed below is in frames, not in
            // samples.
            for (int f = 0; f < track.getNumSamples(); ++f)
                for (int c = 0; c < 2; ++c)
                    interleaved.push_back (track.getSample (c, f));

            ebur128_add_frames_float (state, interleaved.data(), (size_t) track.getNumSamples());
            states.push_back (state);
        }

        double loudness = 0.0;
        EXPECT_EQ (ebur128_loudness_global_multiple (states.data(), states.size(), &loudness), EBUR128_SUCCESS);

        for (auto* state : states)
            ebur128_destroy (&state);

        return loudness;
    }

    std::vector<juce::var> jsonObjects (const juce::String& output)
    {
        // Keeps the objects in the order they were printed and skips lines that do not start a
        // JSON object.
        std::vector<juce::var> objects;
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("{"))
                objects.push_back (juce::JSON::parse (line));
        return objects;
    }
}

TEST_F (AudioFileFolder, AlbumLoudnessPoolsTheGatingBlocksAsLibebur128Does)
{
    const auto tracks = albumTracks();
    std::vector<AlbumGain::Track> measured;

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        // Each track is measured on its own; just its blocks and its true peak go further, and the
        // pooling happens in readingsOf.
        const auto result = OfflineMeasurement (4096).measureFile (writeWav ("t" + juce::String ((int) i) + ".wav", tracks[i], rate));
        measured.push_back ({ BlockGating::momentaryBlocks (result), result.snapshot.truePeakMaxDbtp });
    }

    EXPECT_NEAR (AlbumGain::readingsOf (measured).integratedLufs, libebur128AlbumLoudness (tracks), 0.001);
}

TEST_F (AudioFileFolder, AlbumOfThreeFilesGetsOneGainAndItsCopiesReachTheTargetTogether)
{
    const auto tracks = albumTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        writeWav ("in/track" + juce::String ((int) i + 1) + ".wav", tracks[i], rate);

    const auto run = runTool ({ "--json", "--quiet", "--target", "-16", "--normalize", folder.getChildFile ("out").getFullPathName(),
                                "--album", folder.getChildFile ("in").getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;

    const auto objects = jsonObjects (run.output);
    // One object for each file, then one for the album. This must stop the test on a wrong count,
    // since the code below indexes up to objects[3].
    ASSERT_EQ (objects.size(), 4u) << run.output;
    const auto album = objects[3]["album"];
    const auto albumGain = (double) album["gainDb"];
    EXPECT_EQ ((int) album["files"], 3);
    EXPECT_NEAR ((double) album["integratedLufs"], libebur128AlbumLoudness (tracks), 0.006);
    // An album at -26.00 LUFS, for example, would have to report a gain of +10.00 dB for the -16
    // target.
    EXPECT_NEAR (albumGain, -16.0 - (double) album["integratedLufs"], 0.011);
    EXPECT_NEAR ((double) album["outputIntegratedLufs"], -16.0, 0.05);
    EXPECT_TRUE ((bool) album["compliant"]) << run.output;

    // One gain for all: each copy keeps its distance from the others.
    for (size_t i = 0; i < 3; ++i)
    {
        // Compared exactly, because a gain worked out per file would differ between tracks of
        // unequal loudness.
        EXPECT_EQ ((double) objects[i]["gainDb"], albumGain) << i;
        EXPECT_NEAR ((double) objects[i]["output"]["integratedLufs"] - (double) objects[i]["integratedLufs"], albumGain, 0.1) << i;
    }

    // A peak that the album's gain would carry over the ceiling lowers the gain for every file, and says so.
    const auto limited = runTool ({ "--quiet", "--target", "-16", "--ceiling", "-20", "--normalize", folder.getChildFile ("low").getFullPathName(),
                                    "--album", folder.getChildFile ("in").getFullPathName() });
    // The 0.05 tone peaks near -26 dBFS, so a -20 dBTP ceiling leaves the shared gain about 6 dB
    // at most. Exit code 4 reports that the target was missed.
    EXPECT_EQ (limited.exitCode, 4) << limited.output;
    EXPECT_TRUE (limited.output.contains ("the -20.0 dBTP ceiling limits the gain to")) << limited.output;
}

TEST_F (AudioFileFolder, AlbumWithAFileThatCannotBeMeasuredWritesNoCopy)
{
    writeWav ("in/a.wav", testsignals::sine (1, (int) rate, rate, 1000.0, 0.1f), rate);
    // Plain text under an audio file name: the file is found in the folder but cannot be measured.
    ASSERT_TRUE (folder.getChildFile ("in/b.wav").replaceWithText ("not audio"));
    const auto out = folder.getChildFile ("out");

    const auto run = runTool ({ "--quiet", "--target", "-16", "--normalize", out.getFullPathName(), "--album",
                                folder.getChildFile ("in").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("--album: no copy written")) << run.output;
    // a.wav is measurable by itself, so it is the copy that would appear if writing began before
    // the whole album had been measured.
    EXPECT_FALSE (out.getChildFile ("a.wav").exists());
}

TEST (AlbumArguments, AlbumNeedsNormalizeAndAllItsFilesInOneRun)
{
    struct Case { juce::StringArray arguments; const char* error; };
    const Case cases[] {
        { { "--album", "--target", "-16", "a.wav" }, "add --normalize DIR" },
        { { "--album", "--target", "-16", "--normalize", "out", "--shard", "1/2", "a.wav" }, "cannot be used with --shard" },
    };

    for (const auto& c : cases)
    {
        // A new parser for each case keeps one case's error from satisfying the next. The second
        // case does give --normalize, so the conflict with --shard is what has to be reported.
        MeasureArguments parsed;
        EXPECT_FALSE (parsed.parse (c.arguments));
        EXPECT_TRUE (parsed.getError().contains (c.error)) << parsed.getError();
    }
}
