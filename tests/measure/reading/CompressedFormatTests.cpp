/*
 * Puts files that ffmpeg encodes through the loudness measurement, partly in process and partly
 * through the command-line tool, and checks what is read, refused, reported or written back. Each
 * test starts with a folder holding a short stereo WAV programme, and encodes, decodes, damaged
 * copies and outputs land in that folder. Expected values come from measuring ffmpeg's own decode,
 * from tones of known level or from the undamaged source. In the tool's runs, exit code 0 means
 * success, 1 a damaged or unusable file, 2 wrong usage and 4 a normalized copy that was not
 * written.
 */
#include "AudioFileFolder.h"
#include "command/MeasureArguments.h"
#include "measuring/OfflineMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    /** Overwrites a kilobyte in the middle of a file, as a bad disk sector or a broken transfer would. */
    void overwriteTheMiddle (juce::MemoryBlock& bytes)
    {
        // The range starts at half the size and is not checked against the end, so the data must
        // hold at least 2047 bytes. In a file of 64000 bytes, bytes 32000 to 33023 change. The
        // size stays the same, so the length alone cannot give the damage away.
        for (size_t k = 0; k < 1024; ++k)
            bytes[bytes.getSize() / 2 + k] = 0x55;
    }

    // Keeps the first half of the bytes, as a transfer that stopped would. At an even bit rate
    // about two of the four seconds remain, and whatever a format stores at its end is gone.
    void cutInHalf (juce::MemoryBlock& bytes)
    {
        bytes.setSize (bytes.getSize() / 2);
    }
}

/** Files that ffmpeg's command-line tool makes from one four-second programme. */
struct CompressedFiles : AudioFileFolder
{
    // The base class goes first, because the programme is written into the folder it provides.
    // 48000 * 4 gives 192000 frames, which is four seconds at 48 kHz.
    void SetUp() override
    {
        AudioFileFolder::SetUp();
        programme = writeWav ("programme.wav", varyingProgramme (2, 48000 * 4, 48000.0), 48000.0);
    }

    /** Runs ffmpeg on the programme with the arguments, writing the file name in the folder. */
    juce::File encode (const juce::String& name, const juce::StringArray& arguments)
    {
        // The programme is ffmpeg's input 0. Arguments that bring an input of their own therefore
        // map it as input 1, as the video and the two-stream files do.
        return encodeWithFfmpeg (programme, name, arguments);
    }

    /** The file decoded by ffmpeg into a 32-bit float WAV file at its own rate. */
    juce::File decode (const juce::File& file)
    {
        // The suffix is added to the whole name, extension included, so that files sharing a stem,
        // such as voice.opus and voice.webm, do not overwrite each other's decode.
        const auto name = file.getFileName() + ".decoded.wav";
        // Mapping 0:a:0 takes the first audio stream and leaves any video out. Float samples keep
        // the decoder's output from being rounded to integers or clipped at full scale, either of
        // which would shift the peaks compared later.
        juce::StringArray command { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file.getFullPathName(),
                                    "-map", "0:a:0", "-c:a", "pcm_f32le", folder.getChildFile (name).getFullPathName() };
        // Starts at a value other than 0, so that a command that never sets it cannot pass for a
        // success.
        int exitCode = -1;
        const auto output = runCommand (command, exitCode);
        // A GoogleTest ASSERT can only be used in a function returning void, so a failure is
        // recorded here and the file is returned all the same.
        EXPECT_EQ (exitCode, 0) << output;
        return folder.getChildFile (name);
    }

    // Loads the source into memory, applies the edit there and writes the result under another
    // name. The source stays untouched, so one encode can serve several kinds of damage and still
    // be run undamaged at the end.
    juce::File damagedCopy (const juce::File& source, const juce::String& name, const std::function<void (juce::MemoryBlock&)>& edit)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (source.loadFileAsData (bytes));
        edit (bytes);
        const auto damaged = folder.getChildFile (name);
        EXPECT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
        return damaged;
    }

    // Builds a new OfflineMeasurement for each call, with the default block size that the other
    // in-process measurements here use, so that results can be compared with them.
    MeasurementResult measure (const juce::File& file)
    {
        return OfflineMeasurement (MeasureArguments::defaultBlockSize).measureFile (file);
    }

    // Written again for each test, since GoogleTest makes a new fixture object per test and runs
    // SetUp on it.
    juce::File programme;
};

// Measures each encoded file twice: directly, and through ffmpeg's decode of it to WAV. What a
// lossy codec changed is in both results, so a difference points to the reading and not to the
// encoding.
TEST_F (CompressedFiles, EveryFormatReadsAsTheAudioFfmpegDecodesFromIt)
{
    // The video is mapped before the audio, so the audio is not the first stream of the file. The
    // colour source has no end of its own; -shortest stops it with the four-second programme.
    const juce::StringArray withVideo { "-f", "lavfi", "-i", "color=size=64x48:rate=25", "-map", "1:v", "-map", "0:a", "-shortest",
                                        "-c:v", "mpeg2video" };
    // The codec and container are the names the measurement must report, which need not match the
    // file extension: voice.opus is in an "ogg" container and voice.webm in "matroska".
    struct Case { const char* name; juce::StringArray arguments; const char* codec; const char* container; double rate; };
    const Case cases[] {
        { "stereo.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, "mp3", "mp3", 48000.0 },
        { "mono-44k.mp3", { "-c:a", "libmp3lame", "-ac", "1", "-ar", "44100" }, "mp3", "mp3", 44100.0 },
        { "adts.aac", { "-c:a", "aac" }, "aac", "aac", 48000.0 },
        { "music.m4a", { "-c:a", "aac" }, "aac", "m4a", 48000.0 },
        { "programme.mov", { "-c:a", "aac" }, "aac", "mov", 48000.0 },
        { "master.m4a", { "-c:a", "alac" }, "alac", "m4a", 48000.0 },
        { "voice.opus", { "-c:a", "libopus" }, "opus", "ogg", 48000.0 },
        { "voice.webm", { "-c:a", "libopus" }, "opus", "matroska", 48000.0 },
        { "master.wv", { "-c:a", "wavpack" }, "wavpack", "wv", 48000.0 },
        { "broadcast.ac3", { "-c:a", "ac3" }, "ac3", "ac3", 48000.0 },
        { "broadcast.eac3", { "-c:a", "eac3" }, "eac3", "eac3", 48000.0 },
        { "flac.mkv", { "-c:a", "flac" }, "flac", "matroska", 48000.0 },
        { "flac.mp4", { "-c:a", "flac", "-strict", "-2" }, "flac", "mp4", 48000.0 },
        { "pcm.mov", { "-c:a", "pcm_s24le" }, "pcm_s24le", "mov", 48000.0 },
        { "aac.ts", { "-c:a", "aac" }, "aac", "mpegts", 48000.0 },
        { "ac3.ts", { "-c:a", "ac3" }, "ac3", "mpegts", 48000.0 },
        { "w64.w64", { "-c:a", "pcm_s16le" }, "pcm_s16le", "w64", 48000.0 },
        { "alac.caf", { "-c:a", "alac" }, "alac", "caf", 48000.0 },
        { "programme.mxf", [&] { auto a = withVideo; a.addArray ({ "-c:a", "pcm_s24le" }); return a; }(), "pcm_s24le", "mxf", 48000.0 },
    };

    // One measurement object serves both sides of the comparison, so the block size cannot be the
    // cause of a difference.
    const OfflineMeasurement measurement (MeasureArguments::defaultBlockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = encode (c.name, c.arguments);
        const auto read = measurement.measureFile (file);
        const auto decoded = measurement.measureFile (decode (file));

        // Without a measured result the values below mean nothing, so the test ends here, and the
        // remaining formats are not tried. The problem and damage texts say what went wrong.
        ASSERT_EQ (read.outcome, MeasurementResult::Outcome::measured) << read.problem << read.damage;
        EXPECT_EQ (read.codec, c.codec);
        EXPECT_EQ (read.container, c.container);
        EXPECT_EQ (read.sampleRate, c.rate);
        EXPECT_EQ (read.channels, decoded.channels);
        // Compared exactly, so a single frame too many or too few fails. Codecs work in blocks:
        // 192000 frames make 187.5 AAC blocks of 1024, so the last one is half padding, and both
        // sides must treat it alike.
        EXPECT_EQ (read.snapshot.measuredSeconds, decoded.snapshot.measuredSeconds) << "encoder delay and padding are trimmed";

        const auto& a = read.snapshot;
        const auto& b = decoded.snapshot;
        // One bound for values in LUFS, LU, dBTP and dBFS. It leaves room for rounding between the
        // two decodes but not for a missing block or a wrong gain.
        constexpr double tolerance = 0.01;
        EXPECT_NEAR (a.integratedLufs, b.integratedLufs, tolerance);
        EXPECT_NEAR (a.loudnessRangeLu, b.loudnessRangeLu, tolerance);
        EXPECT_NEAR (a.truePeakMaxDbtp, b.truePeakMaxDbtp, tolerance);
        EXPECT_NEAR (a.maxMomentaryLufs, b.maxMomentaryLufs, tolerance);
        EXPECT_NEAR (a.maxShortTermLufs, b.maxShortTermLufs, tolerance);
        // The first channel is compared because the mono case has no other.
        EXPECT_NEAR (a.samplePeakDbfs[0], b.samplePeakDbfs[0], tolerance);
        EXPECT_NEAR (a.rmsDbfs[0], b.rmsDbfs[0], tolerance);
        // Agreement alone would not prove that sound was read: two readings of minus infinity are
        // equal too.
        EXPECT_TRUE (std::isfinite (a.integratedLufs));
    }
}

// Each case damages a sound encode in one way and runs the tool on it. The tool must fail, name
// the file and the kind of damage, and give no PASS for the part it could still decode.
TEST_F (CompressedFiles, DamagedCompressedFilesAreRefusedOrReportedAsDamaged)
{
    const auto mp3 = encode ("sound.mp3", { "-c:a", "libmp3lame" });
    const auto m4a = encode ("sound.m4a", { "-c:a", "aac" });
    const auto opus = encode ("sound.opus", { "-c:a", "libopus" });
    const auto ac3 = encode ("sound.ac3", { "-c:a", "ac3" });
    const auto adts = encode ("sound.aac", { "-c:a", "aac" });
    const auto wavpack = encode ("sound.wv", { "-c:a", "wavpack" });
    const auto mkv = encode ("sound.mkv", { "-c:a", "flac" });
    juce::MemoryBlock monoAc3;
    ASSERT_TRUE (encode ("mono.ac3", { "-c:a", "ac3", "-ac", "1" }).loadFileAsData (monoAc3));
    // AC-3 frames each state their own channel mode, so frames of a mono file can follow a stereo
    // one directly. Decoding then meets the change where the first four seconds end, hence the 4.0
    // s expected below.
    const auto thenMono = [&] (juce::MemoryBlock& bytes) { bytes.append (monoAc3.getData(), monoAc3.getSize()); };

    // The source is held by reference, so the encoded files above must outlive the table. The
    // detail is matched as a part of the output, which lets a case fix the time of the damage
    // without fixing the decoder's wording.
    struct Case { const char* name; const juce::File& source; std::function<void (juce::MemoryBlock&)> edit; const char* message; const char* detail; };
    // The times follow from the edits: the middle of a four-second file is near 2.0 s, and half of
    // it ends there. The m4a is different because ffmpeg writes its moov index after the audio by
    // default; cut in half, it has no index and is refused instead of measured in part. Ogg states
    // no total length in its header, so that case expects only the place where the stream ends.
    const Case cases[] {
        { "overwritten.mp3", mp3, overwriteTheMiddle, "damaged: ", "decoding errors, the first at 2.0 s" },
        { "cut-short.mp3", mp3, cutInHalf, "damaged: ", "the audio ends at 2.0 s, the container states 4.0 s" },
        { "no-index.m4a", m4a, cutInHalf, "not readable: ", "moov atom not found" },
        { "overwritten.m4a", m4a, overwriteTheMiddle, "damaged: ", " at 2.0 s" },
        { "overwritten.opus", opus, overwriteTheMiddle, "damaged: ", " at 2.0 s" },
        { "cut-short.opus", opus, cutInHalf, "damaged: ", "the Ogg stream is cut: it ends at " },
        { "overwritten.ac3", ac3, overwriteTheMiddle, "damaged: ", " at 2.0 s" },
        { "channels-change.ac3", ac3, thenMono, "damaged: ", "decoding errors, the first at 4.0 s" },
        { "overwritten.aac", adts, overwriteTheMiddle, "damaged: ", " at 2.0 s" },
        { "cut-short.wv", wavpack, cutInHalf, "damaged: ", "the audio ends at 2.0 s, the container states 4.0 s" },
        { "overwritten.mkv", mkv, overwriteTheMiddle, "damaged: ", "decoding error" },
    };

    for (const auto& c : cases)
    {
        const auto damaged = damagedCopy (c.source, c.name, c.edit);
        // A target of -10 with a tolerance of 10 accepts -20 to 0 LUFS. The programme lies within
        // that, so a failure has to come from the damage and not from the loudness.
        const auto run = runTool ({ "--target", "-10", "--tolerance", "10", damaged.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (damaged.getFullPathName() + ": " + c.message)) << c.name << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.detail)) << c.name << "\n" << run.output;
        // The surviving audio may well be inside the accepted range, so a verdict on it would hide
        // the damage.
        EXPECT_FALSE (run.output.contains ("PASS")) << c.name << "\n" << run.output;
    }

    // The same files undamaged pass the same check.
    const auto sound = runTool ({ "--target", "-10", "--tolerance", "10", folder.getFullPathName() + "/sound.mp3",
                                  m4a.getFullPathName(), opus.getFullPathName(), ac3.getFullPathName(), adts.getFullPathName(),
                                  wavpack.getFullPathName(), mkv.getFullPathName() });
    // This run is the control: if the programme itself missed the target range, the exit codes of
    // 1 above would prove nothing.
    EXPECT_EQ (sound.exitCode, 0) << sound.output;
}

// The same MP3 is measured by name, decoded to WAV by ffmpeg into a pipe, and sent through a pipe
// as it is. A pipe cannot be rewound, so whatever needs a look at the end of the file is not
// available there.
TEST_F (CompressedFiles, StandardInputReadsAnyFormatFromAPipe)
{
    const auto mp3 = encode ("sound.mp3", { "-c:a", "libmp3lame" });
    const auto fromFile = firstJsonObject (runTool ({ "--json", mp3.getFullPathName() }).output);

    // Single quotes keep bash from splitting or expanding the path. They do so as long as the path
    // has no single quote in it.
    const auto quoted = [] (const juce::File& f) { return f.getFullPathName().quoted ('\''); };
    const juce::String tool (ZEVO_MEASURE_PATH);
    // Read from a pipe, an MP3's end padding stays, as it does for ffmpeg: 432 frames of LAME's padding.
    struct Pipe { juce::String command; double lengthTolerance; };
    // In the first pipe ffmpeg has already trimmed the padding, so the length must match exactly.
    // In the second, 432 frames at 48000 Hz are 0.009 s, just inside the 0.01 s allowed.
    const Pipe pipes[] {
        { "ffmpeg -nostdin -v error -i " + quoted (mp3) + " -f wav - | " + tool + " --json -", 0.0 },
        { "cat " + quoted (mp3) + " | " + tool + " --json -", 0.01 },
    };

    for (const auto& [pipe, lengthTolerance] : pipes)
    {
        int exitCode = -1;
        // Bash returns the exit code of the last command in a pipe, which is the tool.
        const auto output = runCommand ({ "bash", "-c", pipe }, exitCode);
        const auto json = firstJsonObject (output);
        EXPECT_EQ (exitCode, 0) << pipe << "\n" << output;
        EXPECT_EQ (json["file"].toString(), "-");
        EXPECT_NEAR ((double) json["measuredSeconds"], (double) fromFile["measuredSeconds"], lengthTolerance) << pipe;
        EXPECT_NEAR ((double) json["integratedLufs"], (double) fromFile["integratedLufs"], 0.01) << pipe;
        // ffmpeg cannot go back in a pipe to fill in the sizes of the WAV header, so their values
        // do not match the data. That must not be reported as a cut file.
        EXPECT_TRUE (json["damage"].isVoid()) << output;
    }

    // The texts stop before the full version numbers, so a later library release within the same
    // series passes too.
    const auto version = runTool ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    for (const char* library : { "zevo-measure 0.", "libebur128 1.", "libavformat ", "libavcodec " })
        EXPECT_TRUE (version.output.contains (library)) << version.output;

    // Standard input has to be the sole input and cannot be normalized; both combinations are
    // usage errors.
    for (const juce::StringArray& arguments : { juce::StringArray { "-", mp3.getFullPathName() },
                                                juce::StringArray { "--target", "-20", "--normalize", "out", "-" } })
        EXPECT_EQ (runTool (arguments).exitCode, 2) << arguments.joinIntoString (" ");
}

// The two streams differ in channel count and level, so the report shows by itself which one was
// measured. Streams are counted from 1, and without the option the first is taken.
TEST_F (CompressedFiles, StreamOptionChoosesTheAudioStream)
{
    // An amplitude of 0.01 is 20 * log10 (0.01) = -40 dBFS, the sample peak expected of stream 2.
    const auto quiet = writeWav ("quiet.wav", testsignals::sine (1, 48000 * 4, 48000.0, 1000.0, 0.01f), 48000.0);
    const auto twoStreams = encode ("two.mkv", { "-i", quiet.getFullPathName(), "-map", "0:a", "-map", "1:a", "-c:a", "flac" });
    // The programme is still input 0, but only the picture is mapped, so no audio reaches the
    // file.
    const auto videoOnly = encode ("picture.mp4", { "-f", "lavfi", "-i", "color=size=64x48:rate=25:duration=1", "-map", "1:v",
                                                    "-c:v", "mpeg4" });

    const auto first = firstJsonObject (runTool ({ "--json", twoStreams.getFullPathName() }).output);
    const auto second = firstJsonObject (runTool ({ "--json", "--stream", "2", twoStreams.getFullPathName() }).output);
    EXPECT_EQ ((int) second["channels"], 1);
    EXPECT_EQ ((int) first["channels"], 2);
    EXPECT_NEAR ((double) second["samplePeakDbfs"][0], -40.0, 0.01);
    EXPECT_EQ (second["codec"].toString(), "flac");
    EXPECT_EQ (second["container"].toString(), "matroska");

    struct Case { juce::StringArray arguments; const char* message; };
    // A stream that the file does not have is a fault of that file and gives exit code 1. The
    // message counts the streams there are, in the singular for one.
    const Case cases[] {
        { { "--stream", "3", twoStreams.getFullPathName() }, "has 2 audio streams, not an audio stream 3" },
        { { videoOnly.getFullPathName() }, "has no audio stream" },
        { { "--stream", "2", programme.getFullPathName() }, "has 1 audio stream, not an audio stream 2" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }

    // No file can have a stream 0, so this is a usage error, unlike a number that is merely too
    // high for one file.
    EXPECT_EQ (runTool ({ "--stream", "0", twoStreams.getFullPathName() }).exitCode, 2);
}

TEST_F (CompressedFiles, FolderTakesTheNewKindsBesideTheOthersAndLeavesOtherFilesAlone)
{
    encode ("deliverables/episode.mp3", { "-c:a", "libmp3lame" });
    encode ("deliverables/track.m4a", { "-c:a", "aac" });
    encode ("deliverables/voice.opus", { "-c:a", "libopus" });
    writeWav ("deliverables/master.wav", varyingProgramme (2, 48000, 48000.0), 48000.0);
    // None of these three holds audio. If the folder search took one of them, it would be
    // unreadable and the exit code would no longer be 0.
    ASSERT_TRUE (folder.getChildFile ("deliverables/notes.pdf").replaceWithText ("%PDF-1.4"));
    ASSERT_TRUE (folder.getChildFile ("deliverables/session.sesx").replaceWithText ("<session/>"));
    ASSERT_TRUE (folder.getChildFile ("deliverables/mp3-named-wrongly.bin").replaceWithText ("not looked at"));

    const auto csv = folder.getChildFile ("report.csv");
    const auto run = runTool ({ "--quiet", "--csv", csv.getFullPathName(), folder.getChildFile ("deliverables").getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;

    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    // One heading and four audio files. A row for any of the other three files would raise the
    // count.
    ASSERT_EQ (rows.size(), 5) << csv.loadFileAsString();
    EXPECT_TRUE (rows[0].contains (",range_note,codec,container,")) << rows[0];
    // The rows follow the file names, episode, master, track, voice, and not the order of writing,
    // in which the WAV came last.
    EXPECT_TRUE (rows[1].contains (",mp3,mp3,stereo,")) << rows[1];
    EXPECT_TRUE (rows[2].contains (",pcm,wav,stereo,")) << rows[2];
    EXPECT_TRUE (rows[3].contains (",aac,m4a,stereo,")) << rows[3];
    EXPECT_TRUE (rows[4].contains (",opus,ogg,stereo,")) << rows[4];

    // A file named on the command line is read by its content, whatever its name.
    const auto renamed = folder.getChildFile ("deliverables/episode.mp3").getSiblingFile ("episode.flac");
    // Copied after the folder run, so the extra file does not change the row count above.
    ASSERT_TRUE (folder.getChildFile ("deliverables/episode.mp3").copyFileTo (renamed));
    const auto json = firstJsonObject (runTool ({ "--json", renamed.getFullPathName() }).output);
    EXPECT_EQ (json["codec"].toString(), "mp3");
}

TEST_F (CompressedFiles, NormalizeNeverReencodesALossyFileAndWritesALosslessCopyWhenAsked)
{
    encode ("in/episode.mp3", { "-c:a", "libmp3lame" });
    encode ("in/master.m4a", { "-c:a", "alac" });
    const auto out = folder.getChildFile ("out");

    // Without --normalize-as neither file gets a copy, not even the ALAC one, although it is
    // lossless.
    const auto refused = runTool ({ "--json", "--target", "-16", "--normalize", out.getFullPathName(), folder.getChildFile ("in").getFullPathName() });
    EXPECT_EQ (refused.exitCode, 4) << refused.output;
    // The output folder may or may not have been created; what counts is that it holds no file.
    EXPECT_FALSE (out.exists() && out.getNumberOfChildFiles (juce::File::findFiles) > 0);

    // The first report is that of episode.mp3, which comes before master.m4a by name.
    const auto mp3Report = firstJsonObject (refused.output);
    EXPECT_TRUE (mp3Report["output"].isVoid());
    EXPECT_TRUE (mp3Report["notWritten"].toString().contains ("mp3 is lossy and is not encoded again")) << refused.output;
    // The gain is reported even though nothing was written. A file at -20.3 LUFS, for example,
    // needs +4.3 dB to reach -16.
    EXPECT_NEAR ((double) mp3Report["gainDb"], -16.0 - (double) mp3Report["integratedLufs"], 0.011);

    for (const juce::String format : { "flac", "wav" })
    {
        SCOPED_TRACE (format.toStdString());
        // Each format gets a folder of its own, so the copies of one run cannot be mistaken for
        // those of the other.
        const auto folderOut = folder.getChildFile ("out-" + format);
        const auto run = runTool ({ "--json", "--target", "-16", "--normalize", folderOut.getFullPathName(), "--normalize-as", format,
                                    folder.getChildFile ("in").getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;

        for (const juce::String stem : { "episode", "master" })
        {
            const auto copy = folderOut.getChildFile (stem + "." + format);
            const auto source = measure (folder.getChildFile ("in").getChildFile (stem + (stem == "episode" ? ".mp3" : ".m4a")));
            const auto written = OfflineMeasurement (MeasureArguments::defaultBlockSize).measureFile (copy);
            ASSERT_EQ (written.outcome, MeasurementResult::Outcome::measured) << copy.getFullPathName() << "\n" << run.output;
            EXPECT_EQ (written.sampleRate, source.sampleRate);
            EXPECT_EQ (written.channels, source.channels);
            // An exact match shows that the copy of the MP3 carries no encoder padding that the
            // measurement of its source leaves out.
            EXPECT_EQ (written.snapshot.measuredSeconds, source.snapshot.measuredSeconds);
            EXPECT_NEAR (written.snapshot.integratedLufs, -16.0, 0.1);
            EXPECT_EQ (written.container, format == "flac" ? "flac" : "wav");
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // JUCE's own reader opens the copy, as a check of the sample format apart from the tool's
        // reading. The caller owns the reader that createReaderFor returns, hence the unique_ptr.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folderOut.getChildFile ("episode." + format)));
        ASSERT_NE (reader, nullptr);
        // FLAC stores integers, so its copy has 24 bits, while the WAV copy keeps 32-bit floating
        // point.
        EXPECT_EQ ((int) reader->bitsPerSample, format == "flac" ? 24 : 32);
        EXPECT_EQ (reader->usesFloatingPointData, format == "wav");
    }

    // A lossless copy never takes the name of another file's copy.
    encode ("in/episode.flac", { "-c:a", "flac" });
    // Both in/episode.mp3 and in/episode.flac would become out-clash/episode.flac. The clash is
    // found before the output folder is made, so no copy from this run is left behind.
    const auto clash = runTool ({ "--target", "-16", "--normalize", folder.getChildFile ("out-clash").getFullPathName(),
                                  "--normalize-as", "flac", folder.getChildFile ("in").getFullPathName() });
    EXPECT_EQ (clash.exitCode, 2) << clash.output;
    EXPECT_TRUE (clash.output.contains ("episode.flac and " + folder.getChildFile ("in/episode.mp3").getFullPathName()
                                        + " would both be written to")) << clash.output;
    EXPECT_FALSE (folder.getChildFile ("out-clash").exists());
}

TEST_F (CompressedFiles, NormalizeSaysWhichSampleFormatsItCannotWriteBackAndStillJudgesTheFile)
{
    // Files the tool reads but whose samples the framework's writers cannot
    // write again: their copies are not written, for that reason, and the file
    // is judged as measured, never counted as unreadable.
    struct Case { const char* name; juce::StringArray encoding; const char* reason; };
    const Case cases[] {
        { "in/float64.wav", { "-c:a", "pcm_f64le" }, "64-bit floating-point samples cannot be written as WAV again" },
        { "in/float32.aifc", { "-f", "aiff", "-c:a", "pcm_f32be" }, "32-bit floating-point samples cannot be written as AIFF again" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = encode (c.name, c.encoding);
        const auto out = folder.getChildFile ("out");
        const auto run = runTool ({ "--json", "--target", "-16", "--normalize", out.getFullPathName(), file.getFullPathName() });

        // The same exit code as for the lossy file without --normalize-as: the measurement is
        // there, but the copy is not.
        EXPECT_EQ (run.exitCode, 4) << run.output;
        const auto report = firstJsonObject (run.output);
        EXPECT_TRUE (report["output"].isVoid());
        EXPECT_EQ (report["notWritten"].toString(), c.reason) << run.output;
        EXPECT_FALSE (run.output.contains ("can no longer be read")) << run.output;
        EXPECT_FALSE (out.exists() && out.getNumberOfChildFiles (juce::File::findFiles) > 0);
        file.deleteFile();
    }
}

// A decoder's layout names the speakers: FFmpeg's 5.1 has a back pair and its
// 5.1(side) a side pair, both the 5.x surround pair, weighted 1.41. A tone in
// that channel alone reads 1.49 LU above the same tone in front.
TEST_F (CompressedFiles, SurroundStreamsAreMeasuredInTheOrderTheirDecoderStates)
{
    // An amplitude of 0.1 is -20 dBFS. Clearing the other channels leaves the tone in channel 4,
    // the first of the surround pair, so its weight alone sets the loudness.
    auto tone = testsignals::sine (6, 96000, 48000.0, 1000.0, 0.1f);
    for (int c = 0; c < 6; ++c)
        if (c != 4)
            tone.clear (c, 0, tone.getNumSamples());
    const auto source = writeWav ("tone-5.1.wav", tone, 48000.0);

    // The relabelling filter maps channels 0 to 5 onto themselves and changes only the name of the
    // layout. An empty string adds no filter, so the first file keeps the layout ffmpeg gives it.
    const struct { const char* name; const char* codec; const char* relabel; } cases[] {
        { "back.mkv", "flac", "" },
        { "side.mov", "pcm_s24le", "channelmap=map=0|1|2|3|4|5:channel_layout=5.1(side)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray command { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source.getFullPathName(), "-c:a", c.codec };
        if (juce::String (c.relabel).isNotEmpty())
            command.addArray ({ "-af", c.relabel });
        command.add (folder.getChildFile (c.name).getFullPathName());
        int exitCode = -1;
        const auto made = runCommand (command, exitCode);
        ASSERT_EQ (exitCode, 0) << made;

        const auto json = firstJsonObject (runTool ({ "--json", folder.getChildFile (c.name).getFullPathName() }).output);
        ASSERT_TRUE (json.isObject());
        EXPECT_EQ (json["layout"].toString(), "5.1");
        EXPECT_EQ (json["channelLabels"][4].toString(), "Ls");
        // In front the tone would read -23.0 LUFS, as a sine's power is 3 dB below its peak. The
        // weight adds 10 * log10 (1.41) = 1.49, giving -21.51. Had the channel been taken for a
        // front one, the result would miss by far more than 0.02.
        EXPECT_NEAR ((double) json["momentaryLufs"], -23.0 + 10.0 * std::log10 (1.41), 0.02);
        EXPECT_NEAR ((double) json["samplePeakDbfs"][4], -20.0, 0.01);
    }
}

// FLAC names speakers that differ from its assignment for the channel count in
// a WAVEFORMATEXTENSIBLE_CHANNEL_MASK tag: six channels as 6.0 (a centre back
// where 5.1 has its LFE) are measured as 6.0, the centre back weighed 1.0,
// rather than as 5.1.
TEST_F (CompressedFiles, FlacChannelMaskTagNamesTheSpeakers)
{
    // The same tone is in all six channels, so what distinguishes this file from a 5.1 one is the
    // layout it states and not its sound.
    const auto source = writeWav ("six.wav", testsignals::sine (6, 48000, 48000.0, 1000.0, 0.1f), 48000.0);
    const auto tagged = folder.getChildFile ("six-as-6.0.flac");
    int exitCode = -1;
    const auto made = runCommand ({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source.getFullPathName(), "-af",
                                       "channelmap=map=0|1|2|3|4|5:channel_layout=6.0", "-c:a", "flac", tagged.getFullPathName() },
                                     exitCode);
    ASSERT_EQ (exitCode, 0) << made;

    // Every speaker the tag names has a known position, so the file is measured as 6.0.
    const auto run = runTool ({ "--json", tagged.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // Compared as printed text, so the spacing, the order of the two fields and the order of the
    // labels count as well.
    EXPECT_TRUE (run.output.contains ("\"layout\":\"6.0\",\"channelLabels\":[\"L\", \"R\", \"C\", \"Ls\", \"Rs\", \"Cs\"]"))
        << run.output;
}
