#pragma once

#include "analysis/LoudnessAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

/** Test signals and a reference engine shared by the analyzer's tests. */
namespace loudness_test
{
    constexpr double pi = 3.14159265358979323846;

    struct ToneSegment
    {
        double levelDbfs;
        double seconds;
    };

    /** Interleaved sine, the same in every channel unless channelGainsDb gives
        each channel a gain, with continuous phase across level steps. A level of
        -inf gives silence. Segment ends fall on llround (elapsed seconds * rate). */
    inline std::vector<float> makeSteppedSine (double rate, int channels, double frequency,
                                               const std::vector<ToneSegment>& segments,
                                               double phaseRadians = 0.0,
                                               const std::vector<double>& channelGainsDb = {})
    {
        std::vector<float> gains ((size_t) channels, 1.0f);
        for (size_t c = 0; c < channelGainsDb.size() && c < gains.size(); ++c)
            gains[c] = (float) std::pow (10.0, channelGainsDb[c] / 20.0);

        std::vector<float> frames;
        double elapsed = 0.0;
        std::int64_t frame = 0;

        for (const auto& segment : segments)
        {
            elapsed += segment.seconds;
            const auto end = std::llround (elapsed * rate);
            const double amplitude = std::pow (10.0, segment.levelDbfs / 20.0);

            for (; frame < end; ++frame)
            {
                const auto x = (float) (amplitude * std::sin (2.0 * pi * frequency * (double) frame / rate + phaseRadians));

                for (int c = 0; c < channels; ++c)
                    frames.push_back (x * gains[(size_t) c]);
            }
        }

        return frames;
    }

    /** A 1 kHz sine whose level rises steadily, so that every later loudness
        reading is higher than every earlier one. */
    inline std::vector<float> makeRisingSine (double rate, int channels, double seconds)
    {
        std::vector<float> frames;
        const auto count = std::llround (seconds * rate);

        for (std::int64_t frame = 0; frame < count; ++frame)
        {
            const double t = (double) frame / rate;
            const double amplitude = std::pow (10.0, (-50.0 + 15.0 * t) / 20.0);
            const auto x = (float) (amplitude * std::sin (2.0 * pi * 1000.0 * t));

            for (int c = 0; c < channels; ++c)
                frames.push_back (x);
        }

        return frames;
    }

    /** A plain libebur128 state, keeping every gating block (no histogram),
        for computing expected values independently of the analyzer. */
    class ReferenceEngine
    {
    public:
        ReferenceEngine (double rate, int channels)
            : state (ebur128_init ((unsigned int) channels, (unsigned long) std::lround (rate),
                                   EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA
                                       | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK)),
              channelCount (channels)
        {
        }

        /** An engine whose channels are placed as given (libebur128's channel types). */
        ReferenceEngine (double rate, const std::vector<int>& positions)
            : ReferenceEngine (rate, (int) positions.size())
        {
            for (size_t c = 0; c < positions.size(); ++c)
                ebur128_set_channel (state.get(), (unsigned int) c, positions[c]);
        }

        /** Feeds the frames from the current position up to frame number end. */
        void feedUpTo (const std::vector<float>& frames, std::int64_t end)
        {
            ebur128_add_frames_float (state.get(), frames.data() + position * channelCount, (size_t) (end - position));
            position = end;
        }

        double momentary() const { return query (ebur128_loudness_momentary); }
        double shortTerm() const { return query (ebur128_loudness_shortterm); }
        double integrated() const { return query (ebur128_loudness_global); }
        double range() const { return query (ebur128_loudness_range); }

        /** The highest true peak of all channels, in dBTP. */
        double truePeakDbtp() const
        {
            double highest = 0.0;

            for (int c = 0; c < channelCount; ++c)
            {
                double peak = 0.0;
                ebur128_true_peak (state.get(), (unsigned int) c, &peak);
                highest = std::max (highest, peak);
            }

            return 20.0 * std::log10 (highest);
        }

    private:
        struct Destroyer
        {
            void operator() (ebur128_state* s) const { ebur128_destroy (&s); }
        };

        double query (int (*read) (ebur128_state*, double*)) const
        {
            double value = 0.0;
            read (state.get(), &value);
            return value;
        }

        std::unique_ptr<ebur128_state, Destroyer> state;
        int channelCount;
        std::int64_t position = 0;
    };

    inline std::int64_t frameCount (const std::vector<float>& frames, int channels)
    {
        return (std::int64_t) frames.size() / channels;
    }
}
