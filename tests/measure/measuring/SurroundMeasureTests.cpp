#include "AudioFileFolder.h"

#include <cmath>

namespace
{
    /** A WAV file whose WAVE_FORMAT_EXTENSIBLE header states the given speaker mask, or none (0). */
    struct SurroundFiles : AudioFileFolder
    {
        juce::File writeWithMask (const juce::String& name, const juce::AudioBuffer<float>& audio, std::uint32_t mask)
        {
            const auto file = writeWav (name, audio, 48000.0);
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            const auto* begin = static_cast<const char*> (bytes.getData());
            const char tag[] = "fmt ";
            const auto format = std::search (begin, begin + bytes.getSize(), tag, tag + 4) - begin;

            // JUCE writes a plain header for two channels, and a mask of its own choice for more.
            if (juce::ByteOrder::littleEndianShort (begin + format + 8) != 0xfffe)
            {
                EXPECT_EQ (mask, 0u) << "a plain header states no mask";
                return file;
            }
            const auto littleEndianMask = juce::ByteOrder::swapIfBigEndian (mask);
            bytes.copyFrom (&littleEndianMask, (int) format + 8 + 20, sizeof (littleEndianMask));
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        /** Two seconds of a 1 kHz tone at -20 dBFS in one channel, silence in the others. */
        static juce::AudioBuffer<float> toneIn (int channel, int channels)
        {
            auto audio = testsignals::sine (channels, 96000, 48000.0, 1000.0, 0.1f);
            for (int c = 0; c < channels; ++c)
                if (c != channel)
                    audio.clear (c, 0, audio.getNumSamples());
            return audio;
        }
    };
}

TEST_F (SurroundFiles, ChannelsAreWeightedByTheSpeakerTheFileOrTheLayoutOptionNames)
{
    // The tone alone in L reads -23.0 LUFS momentary; a side or surround speaker adds 1.49 LU, the LFE does not count.
    const auto inFront = -23.0;
    const auto surround = inFront + 10.0 * std::log10 (1.41);
    const auto notCounted = std::nan ("");
    const struct
    {
        const char* what;
        int channels;
        std::uint32_t mask;
        const char* layout;   // --layout, or nothing
        int toneChannel;      // in the file
        const char* speaker;  // where the reading puts it
        const char* layoutName;
        double momentary;
    } cases[] {
        { "6 without a mask are L R C LFE Ls Rs", 6, 0, "", 3, "LFE", "5.1", notCounted },
        { "film order: the fourth channel is Ls", 6, 0, "film", 3, "Ls", "5.1", surround },
        { "film order: the LFE comes last", 6, 0, "film", 5, "LFE", "5.1", notCounted },
        { "the option overrides a stated mask", 6, 0x3f, "film", 1, "C", "5.1", inFront },
        { "a 5.1 mask with a back pair", 6, 0x3f, "", 4, "Ls", "5.1", surround },
        { "5 without a mask are L R C Ls Rs", 5, 0, "", 3, "Ls", "5.0", surround },
        { "7.1 mask: the back pair is the rear pair", 8, 0x63f, "", 4, "Lrs", "7.1", inFront },
        { "7.1 mask: the side pair comes last", 8, 0x63f, "", 6, "Lss", "7.1", surround },
        { "8 without a mask are in WAV order", 8, 0, "", 7, "Rss", "7.1", surround },
        { "a comma list", 7, 0, "Lrs,Rrs,Lss,Rss,C,R,L", 2, "Lss", "7.0", surround },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeWithMask ("tone.wav", toneIn (c.toneChannel, c.channels), c.mask);
        juce::StringArray arguments { "--json" };
        if (juce::String (c.layout).isNotEmpty())
            arguments.addArray ({ "--layout", c.layout });
        arguments.add (file.getFullPathName());

        const auto run = runTool (arguments);
        const auto json = firstJsonObject (run.output);
        ASSERT_TRUE (json.isObject()) << run.output;
        EXPECT_EQ (json["layout"].toString(), c.layoutName);

        if (std::isnan (c.momentary))
            EXPECT_TRUE (json["momentaryLufs"].isVoid()) << run.output;
        else
            EXPECT_NEAR ((double) json["momentaryLufs"], c.momentary, 0.02) << run.output;

        const auto* labels = json["channelLabels"].getArray();
        ASSERT_NE (labels, nullptr);
        ASSERT_EQ (labels->size(), c.channels);
        ASSERT_EQ (json["samplePeakDbfs"].size(), c.channels);

        for (int i = 0; i < c.channels; ++i)
        {
            const auto hasTone = (*labels)[i].toString() == c.speaker;
            const auto& peak = json["samplePeakDbfs"][i];
            EXPECT_EQ (hasTone, ! peak.isVoid()) << (*labels)[i].toString().toStdString();
            if (hasTone)
                EXPECT_NEAR ((double) peak, -20.0, 0.01);
        }

        file.deleteFile();
    }
}

TEST_F (SurroundFiles, LayoutsTheMeterDoesNotMeasureAreRefusedNamingTheCount)
{
    const struct
    {
        int channels;
        std::uint32_t mask;
        juce::StringArray options;
        int exitCode;
        const char* message;
    } cases[] {
        { 3, 0, {}, 1, "has 3 channels and states no layout; --layout names their order" },
        { 4, 0x33, {}, 1, "has 4 channels (L R Ls Rs); only mono, stereo, 5.0, 5.1, 7.0 and 7.1 can be measured" },
        { 7, 0x13f, {}, 1, "has 7 channels (L R C LFE Ls Rs Cs)" },
        { 10, 0, {}, 1, "has 10 channels; at most 8 can be measured" },
        { 2, 0, { "--layout", "film" }, 1, "--layout \"film\" names no order of 2" },
        { 6, 0, { "--layout", "L,R,C,LFE,Ls,Ls" }, 2, "--layout takes itu, film or a comma list" },
        { 6, 0, { "--layout", "5.1" }, 2, "--layout takes itu, film or a comma list" },
    };

    for (const auto& c : cases)
    {
        const auto file = writeWithMask ("refused.wav", toneIn (0, c.channels), c.mask);
        auto arguments = c.options;
        arguments.add (file.getFullPathName());
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        file.deleteFile();
    }
}
