/*
 * Measures the same audio twice, once with the analysis on its own thread and once on the reading
 * thread, and requires equal results down to each history point. A reader over a memory buffer
 * feeds both runs, so NaN and infinity reach the measurement unchanged. The cases vary channels,
 * rate, length and block size, and one uses a rate that makes the analysis fail, where both ways
 * must fail alike.
 */
#include "AudioFileFolder.h"

#include "measuring/OfflineMeasurement.h"

#include <algorithm>
#include <limits>

namespace
{
    using Analysis = OfflineMeasurement::Analysis;

    /** Floating-point audio read from memory, non-finite samples and all: the
        file readers would already have replaced them. */
    class BufferReader : public juce::AudioFormatReader
    {
    public:
        // Keeps a reference, not a copy: the buffer must outlive the reader and stay unchanged
        // while it is read.
        BufferReader (const juce::AudioBuffer<float>& audioToRead, double rate)
            : juce::AudioFormatReader (nullptr, "buffer"), audio (audioToRead)
        {
            sampleRate = rate;
            bitsPerSample = 32;
            lengthInSamples = audio.getNumSamples();
            numChannels = (unsigned int) audio.getNumChannels();
            // Tells callers that the int pointers given to readSamples really point to floats,
            // which is what the cast there relies on.
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // Null destinations are channels the caller does not want. Nothing is clamped here:
            // the frames asked for must lie within the buffer, and there may be no more
            // destinations than it has channels.
            for (int c = 0; c < numDestChannels; ++c)
                if (destChannels[c] != nullptr)
                    std::copy_n (audio.getReadPointer (c, (int) startSampleInFile), numSamples,
                                 reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer);
            return true;
        }

    private:
        const juce::AudioBuffer<float>& audio;
    };

    // Compares with == and no tolerance, on purpose. Equal infinities pass, but NaN never equals
    // NaN, so a NaN reading fails even when both sides have it.
    void expectIdentical (const MeasurementResult& a, const MeasurementResult& b)
    {
        EXPECT_EQ (a.outcome, b.outcome);
        EXPECT_EQ (a.problem, b.problem);
        EXPECT_EQ (a.droppedFrames, b.droppedFrames);
        EXPECT_EQ (a.invalidSamples, b.invalidSamples);
        EXPECT_EQ (a.analysisFailed, b.analysisFailed);
        EXPECT_EQ (a.historyCount, b.historyCount);

        const auto& x = a.snapshot;
        const auto& y = b.snapshot;
        EXPECT_EQ (x.momentaryLufs, y.momentaryLufs);
        EXPECT_EQ (x.shortTermLufs, y.shortTermLufs);
        EXPECT_EQ (x.integratedLufs, y.integratedLufs);
        EXPECT_EQ (x.loudnessRangeLu, y.loudnessRangeLu);
        EXPECT_EQ (x.truePeakMaxDbtp, y.truePeakMaxDbtp);
        EXPECT_EQ (x.maxMomentaryLufs, y.maxMomentaryLufs);
        EXPECT_EQ (x.maxShortTermLufs, y.maxShortTermLufs);
        EXPECT_EQ (x.intervalTruePeakDbtp, y.intervalTruePeakDbtp);
        EXPECT_EQ (x.measuredSeconds, y.measuredSeconds);
        EXPECT_EQ (x.valid, y.valid);
        // Goes over all slots, also those past the file's channels, so unused ones must match too.
        for (int c = 0; c < MeterSnapshot::maxChannels; ++c)
        {
            EXPECT_EQ (x.samplePeakDbfs[c], y.samplePeakDbfs[c]) << "channel " << c;
            EXPECT_EQ (x.rmsDbfs[c], y.rmsDbfs[c]) << "channel " << c;
        }
        EXPECT_EQ (a.rangeBounds.lowLufs, b.rangeBounds.lowLufs);
        EXPECT_EQ (a.rangeBounds.highLufs, b.rangeBounds.highLufs);

        // Has to be an ASSERT: the loop indexes both histories by the length of the first.
        ASSERT_EQ (a.history.size(), b.history.size());
        for (size_t k = 0; k < a.history.size(); ++k)
        {
            EXPECT_EQ (a.history[k].seconds, b.history[k].seconds) << "point " << k;
            EXPECT_EQ (a.history[k].momentaryLufs, b.history[k].momentaryLufs) << "point " << k;
            EXPECT_EQ (a.history[k].shortTermLufs, b.history[k].shortTermLufs) << "point " << k;
            EXPECT_EQ (a.history[k].truePeakDbtp, b.history[k].truePeakDbtp) << "point " << k;
        }
    }
}

TEST (OfflineMeasurement, AnalysisOnTheReadingThreadGivesTheProcessorsReadingsBitForBit)
{
    const struct
    {
        const char* what;
        int channels;
        double rate;
        double seconds;
        // The block size need not divide the length: 4.3 s at 48 kHz is 206400 frames, or three
        // blocks of 65536 and a last one of 9792.
        int blockSize;
        bool nonFinite;
    } cases[] {
        { "stereo, the tool's default blocks", 2, 48000.0, 4.3, 65536, false },
        { "stereo, a host's blocks, non-finite samples", 2, 48000.0, 4.3, 512, true },
        { "mono at 11025 Hz: steps on rounded frames", 1, 11025.0, 3.6, 1000, false },
        { "5.1 at 44100 Hz, blocks that split ring blocks", 6, 44100.0, 3.3, 3000, true },
        { "7.1, one frame at a time", 8, 48000.0, 0.35, 1, false },
        { "a rate the meter does not measure", 2, 4000.0, 1.0, 4096, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto audio = AudioFileFolder::varyingProgramme (c.channels, (int) (c.rate * c.seconds), c.rate);
        if (c.nonFinite)
        {
            audio.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
            // Seven frames before the end and on the last channel, so the bad sample falls into
            // the final block, while the NaN above sits near the start of the first channel.
            audio.setSample (c.channels - 1, audio.getNumSamples() - 7, std::numeric_limits<float>::infinity());
        }
        // One reader for each run, both over the same unchanged samples.
        BufferReader forItsOwn (audio, c.rate), forTheReading (audio, c.rate);

        const auto onItsOwn = OfflineMeasurement (c.blockSize, {}, {}, Analysis::onItsOwnThread).measureReader ("a", forItsOwn);
        const auto onTheReading = OfflineMeasurement (c.blockSize, {}, {}, Analysis::onTheReadingThread).measureReader ("a", forTheReading);

        // Only this side is held against the expected outcome; expectIdentical then binds the
        // other to it. At 4000 Hz the failure itself is the expected result.
        EXPECT_EQ (onItsOwn.outcome, c.rate == 4000.0 ? MeasurementResult::Outcome::analysisFailed : MeasurementResult::Outcome::measured);
        // One NaN and one infinity were put in, and each counts once.
        EXPECT_EQ (onItsOwn.invalidSamples, c.nonFinite ? 2u : 0u);
        expectIdentical (onTheReading, onItsOwn);
    }
}
