#pragma once

#include "TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

/** A scratch folder for audio files that the tests write with JUCE's writers,
    and a way to run zevo-measure on them. */
struct AudioFileFolder : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zevo-measure-test", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
    {
        juce::WavAudioFormat wav;
        return writeAudio (name, audio, rate, wav, 32);
    }

    /** Writes the audio in the format at the bit depth (32-bit WAV is floating point). */
    juce::File writeAudio (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate,
                           juce::AudioFormat& format, int bits, const juce::StringPairArray& metadata = {})
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, metadata, 0));
        EXPECT_NE (writer, nullptr) << name;
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return file;
    }

    /** A programme whose loudness changes: a sine that swells and a second partial. */
    static juce::AudioBuffer<float> varyingProgramme (int channels, int frames, double rate)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int f = 0; f < frames; ++f)
            {
                const double t = f / rate;
                const double swell = 0.1 + 0.4 * std::abs (std::sin (0.9 * t + c));
                audio.setSample (c, f, (float) (swell * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                                                + 0.05 * std::sin (juce::MathConstants<double>::twoPi * 3100.0 * t)));
            }
        return audio;
    }

    /** One second of silence, six of a programme whose loudness changes, one of silence: stereo. */
    static juce::AudioBuffer<float> programmeBetweenSilences (double rate)
    {
        auto audio = varyingProgramme (2, (int) rate * 8, rate);
        audio.clear (0, (int) rate);
        audio.clear (7 * (int) rate, (int) rate);
        return audio;
    }

    struct Run
    {
        int exitCode = -1;
        juce::String output;
    };

    Run runTool (const juce::StringArray& arguments)
    {
        juce::StringArray command { ZEVO_MEASURE_PATH };
        command.addArray (arguments);
        juce::ChildProcess process;
        Run run;
        if (! process.start (command))
            return run;
        run.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (30000))
            run.exitCode = (int) process.getExitCode();
        else
            process.kill();
        return run;
    }

    /** Runs a program to its end; its standard output and error together. */
    static juce::String runCommand (const juce::StringArray& command, int& exitCode)
    {
        juce::ChildProcess process;
        exitCode = -1;
        if (! process.start (command))
            return "cannot start " + command[0];

        const auto output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (60000))
            exitCode = (int) process.getExitCode();
        return output;
    }

    /** Runs ffmpeg on the source with the arguments, writing the file name in the folder. */
    juce::File encodeWithFfmpeg (const juce::File& source, const juce::String& name, const juce::StringArray& arguments)
    {
        juce::StringArray command { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source.getFullPathName() };
        command.addArray (arguments);
        command.add (folder.getChildFile (name).getFullPathName());
        folder.getChildFile (name).getParentDirectory().createDirectory();

        int exitCode = -1;
        const auto output = runCommand (command, exitCode);
        EXPECT_EQ (exitCode, 0) << command.joinIntoString (" ") << "\n" << output;
        return folder.getChildFile (name);
    }

    static juce::var firstJsonObject (const juce::String& output)
    {
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("{"))
                return juce::JSON::parse (line);
        return {};
    }

    /** A copy of a WAV file whose header announces far more audio than the file holds. */
    juce::File writeOverstatedWav (const juce::File& source)
    {
        juce::MemoryBlock bytes;
        source.loadFileAsData (bytes);
        const auto* begin = static_cast<const char*> (bytes.getData());
        const char tag[] = "data";
        const auto dataChunk = std::search (begin, begin + bytes.getSize(), tag, tag + 4) - begin;
        const juce::uint32 hugeSize = 0x7ffffff0;
        EXPECT_LT ((size_t) dataChunk, bytes.getSize());
        bytes.copyFrom (&hugeSize, (int) dataChunk + 4, sizeof (hugeSize));

        const auto file = folder.getChildFile ("overstated.wav");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File folder;
};
