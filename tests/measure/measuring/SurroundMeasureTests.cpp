/*
 * Writes WAV files with a chosen number of channels and speaker mask, runs the tool on them and
 * checks which speaker each channel is taken for. A tone in a single channel shows the mapping
 * twice: the loudness reveals the weight used, and the only channel with a sample peak reveals the
 * label. The second test gives files or options that fix no usable layout and checks the exit code
 * and the reason printed.
 */
#include "AudioFileFolder.h"

#include <cmath>

namespace
{
    /** A WAV file whose WAVE_FORMAT_EXTENSIBLE header states the given speaker mask, or none (0). */
    struct SurroundFiles : AudioFileFolder
    {
        juce::File writeWithMask (const juce::String& name, const juce::AudioBuffer<float>& audio, std::uint32_t mask)
        {
            const auto file = audio.getNumChannels() > 8 ? writeExtensible (name, audio) : writeWav (name, audio, 48000.0);
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            const auto* begin = static_cast<const char*> (bytes.getData());
            const char tag[] = "fmt ";
            // Offset of the "fmt " chunk's name; the search leaves out the array's closing null.
            // Four bytes of name and four of size follow, so the chunk's body starts at format +
            // 8, with the format tag, which is 0xfffe for an extensible header.
            const auto format = std::search (begin, begin + bytes.getSize(), tag, tag + 4) - begin;

            // JUCE writes a plain header for two channels, and a mask of its own choice for more.
            if (juce::ByteOrder::littleEndianShort (begin + format + 8) != 0xfffe)
            {
                EXPECT_EQ (mask, 0u) << "a plain header states no mask";
                return file;
            }
            const auto littleEndianMask = juce::ByteOrder::swapIfBigEndian (mask);
            // The mask lies 20 bytes into the body: 16 of basic format, 2 for the extension's size
            // and 2 for the valid bits. Four bytes replace four, so no chunk size changes; a mask
            // of 0 states no speakers.
            bytes.copyFrom (&littleEndianMask, (int) format + 8 + 20, sizeof (littleEndianMask));
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        /** More than eight channels in a WAVE_FORMAT_EXTENSIBLE header: JUCE writes
            one only for a layout of WAV's speakers, here eight and up to ten more. */
        juce::File writeExtensible (const juce::String& name, const juce::AudioBuffer<float>& audio)
        {
            using Set = juce::AudioChannelSet;
            Set layout;
            // Takes speakers in this order until there are as many as channels, 18 at most: 12
            // channels get the first eight, the two front centre pairs, centre surround and top
            // middle. Which ones does not matter later, as writeWithMask overwrites the mask.
            for (const auto type : { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround,
                                     Set::leftSurroundSide, Set::rightSurroundSide, Set::leftCentre, Set::rightCentre, Set::centreSurround, Set::topMiddle, Set::topFrontLeft,
                                     Set::topFrontCentre, Set::topFrontRight, Set::topRearLeft, Set::topRearCentre, Set::topRearRight })
                if (layout.size() < audio.getNumChannels())
                    layout.addChannel (type);

            const auto file = folder.getChildFile (name);
            juce::WavAudioFormat wav;
            // A juce::FileOutputStream starts at the end of an existing file, so no file of this
            // name may be left from an earlier case.
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, layout, 32, {}, 0));
            EXPECT_NE (writer, nullptr) << name;
            if (writer != nullptr)
            {
                // The writer owns the stream only once it has been created; releasing it earlier
                // would leak it on failure, and not releasing it would delete it twice.
                stream.release();
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            }
            // The writer is destroyed on return, which completes the header before writeWithMask
            // reads the file back.
            return file;
        }

        /** Two seconds of a 1 kHz tone at -20 dBFS in one channel, silence in the others. */
        static juce::AudioBuffer<float> toneIn (int channel, int channels)
        {
            // The sine fills all channels; the others are then cleared to exact zeros, so they
            // have no sample peak at all.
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
    // 1.41 is the BS.1770 weight of a surround channel: 10 log10 (1.41) is 1.49, so the reading is
    // about -21.51.
    const auto surround = inFront + 10.0 * std::log10 (1.41);
    // NaN marks the cases where the tone sits in the LFE and no momentary loudness is expected.
    const auto notCounted = std::nan ("");
    const struct
    {
        const char* what;
        int channels;
        // Channels follow the mask's set bits from the lowest up. 0x63f sets bits 0 to 5, 9 and
        // 10: index 4 is the back left speaker and index 6 the side left.
        std::uint32_t mask;
        const char* layout;   // --layout, or nothing
        int toneChannel;      // in the file
        // In film order index 3 is Ls, while the same index without the option is the LFE; the
        // pair of columns catches a wrong mapping.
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
        { "7.1.4 mask: a top front speaker weighs 1.0", 12, 0x2d63f, "", 8, "Ltf", "7.1.4", inFront },
        { "7.1.4 mask: the side pair after the back pair", 12, 0x2d63f, "", 7, "Rss", "7.1.4", surround },
        { "7.1.4 mask: the LFE", 12, 0x2d63f, "", 3, "LFE", "7.1.4", notCounted },
        { "5.1.4 mask: a top back speaker", 10, 0x2d03f, "", 9, "Rtr", "5.1.4", inFront },
        { "7.1.4 by name: side pair before rear pair", 12, 0, "7.1.4", 6, "Lrs", "7.1.4", inFront },
        { "9.1.6 by name: the wide pair at 60 degrees", 16, 0, "9.1.6", 9, "Rw", "9.1.6", surround },
        { "9.1.6 by name: a top side speaker", 16, 0, "9.1.6", 12, "Lts", "9.1.6", inFront },
        { "7.1.2 by a comma list", 10, 0, "L,R,C,LFE,Lss,Rss,Lrs,Rrs,Lts,Rts", 9, "Rts", "7.1.2", inFront },
        { "a quad mask is measured", 4, 0x33, "", 3, "Rs", "quad", surround },
        { "a 6.1 mask is measured", 7, 0x13f, "", 6, "Cs", "6.1", inFront },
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

        // A reading that does not exist is null in the JSON, which JUCE parses to a void value.
        if (std::isnan (c.momentary))
            EXPECT_TRUE (json["momentaryLufs"].isVoid()) << run.output;
        else
            EXPECT_NEAR ((double) json["momentaryLufs"], c.momentary, 0.02) << run.output;

        const auto* labels = json["channelLabels"].getArray();
        ASSERT_NE (labels, nullptr);
        ASSERT_EQ (labels->size(), c.channels);
        // Labels and peaks are indexed together below, so both need one entry for each channel.
        ASSERT_EQ (json["samplePeakDbfs"].size(), c.channels);

        for (int i = 0; i < c.channels; ++i)
        {
            const auto hasTone = (*labels)[i].toString() == c.speaker;
            const auto& peak = json["samplePeakDbfs"][i];
            // Checks both ways: the named speaker must have a peak, and no other channel may have
            // one.
            EXPECT_EQ (hasTone, ! peak.isVoid()) << (*labels)[i].toString().toStdString();
            if (hasTone)
            {
                // Sample peaks carry no speaker weight, so the tone reads -20 in any position, the
                // LFE included.
                EXPECT_NEAR ((double) peak, -20.0, 0.01);
            }
        }

        // The next case writes under the same name and needs to start with no file there.
        file.deleteFile();
    }
}

TEST_F (SurroundFiles, ChannelsWithoutKnownPositionsAreRefusedWithTheReason)
{
    const struct
    {
        int channels;
        // 0x40003 sets bits 0, 1 and 18. The first two are L and R; bit 18 stands for no defined
        // speaker, hence the question mark in the message.
        std::uint32_t mask;
        juce::StringArray options;
        // 1 means this file cannot be measured, also when a valid layout does not fit its channel
        // count; 2 means the option's value is itself refused, as with Ls named twice.
        int exitCode;
        const char* message;
    } cases[] {
        { 3, 0, {}, 1, "has 3 channels and states no layout; --layout names their order" },
        { 3, 0x40003, {}, 1, "has 3 channels (L R ?), not all of them at known speaker positions; --layout names their order" },
        { 12, 0x63f, {}, 1, "has 12 channels but its channel mask names 8 speakers; --layout names their order" },
        { 12, 0, {}, 1, "has 12 channels and states no layout; --layout names their order" },
        { 18, 0, {}, 1, "has 18 channels; at most 16 can be measured" },
        { 2, 0, { "--layout", "film" }, 1, "--layout \"film\" names no order of 2" },
        { 8, 0, { "--layout", "7.1.4" }, 1, "--layout \"7.1.4\" names no order of 8" },
        { 6, 0, { "--layout", "L,R,C,LFE,Ls,Ls" }, 2, "--layout takes itu, film, 5.1.2, 5.1.4, 7.1.2, 7.1.4, 9.1.6 or a comma list" },
        { 6, 0, { "--layout", "5.1" }, 2, "--layout takes itu, film, 5.1.2, 5.1.4, 7.1.2, 7.1.4, 9.1.6 or a comma list" },
    };

    for (const auto& c : cases)
    {
        const auto file = writeWithMask ("refused.wav", toneIn (0, c.channels), c.mask);
        // The cases are const, so the file's path goes onto a copy of the options.
        auto arguments = c.options;
        arguments.add (file.getFullPathName());
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        file.deleteFile();
    }
}
