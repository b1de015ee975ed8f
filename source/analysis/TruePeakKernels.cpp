// Compiled once for every instruction set Highway targets; the best one the
// processor supports is chosen at run time.
#undef HWY_TARGET_INCLUDE
// Highway's foreach_target.h includes this path again for each further target, so the define must
// come before that include and the path must resolve through the include directories. Each pass
// compiles the code below into its own HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "analysis/TruePeakKernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "TruePeakKernels.h"

#include <algorithm>
#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace TruePeakKernels
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

    /** Lanes hold consecutive input samples: every tap is one unaligned load
        shared by all phases and one multiply-add per phase. */
    template <class D, class LargestAt>
    float largestOverVectors (D d, const float* samples, int count, const TruePeakFilter& filter, LargestAt largestAt)
    {
        // The lane count depends on the target, for example 4 floats with SSE4 and 8 with AVX2, so
        // nothing here may assume a fixed width.
        const auto lanes = (int) hn::Lanes (d);
        auto largest = hn::Zero (d);
        int n = 0;

        // Only whole vectors are taken, so no load passes samples + count - 1. With count 10 and 4
        // lanes, n stops at 8 and the scalar version does the last 2 samples.
        for (; n + lanes <= count; n += lanes)
            largest = hn::Max (largest, largestAt (samples + n));

        // MaxOfLanes puts the maximum in every lane, so reading the first lane is enough.
        const float vectorPart = hn::GetLane (hn::MaxOfLanes (d, largest));
        return std::max (vectorPart, largestMagnitudeScalar (samples + n, count - n, filter));
    }

    float LargestMagnitude (const float* samples, int count, const TruePeakFilter& filter)
    {
        const hn::ScalableTag<float> d;
        const float* k = filter.getCoefficients();

        if (filter.getFactor() == 4)
        {
            // Three phases of 12 taps.
            return largestOverVectors (d, samples, count, filter, [d, k] (const float* x)
            {
                auto phase1 = hn::Zero (d), phase2 = hn::Zero (d), phase3 = hn::Zero (d);

                for (int t = 0; t < 12; ++t)
                {
                    // Lane i holds x[i - t], so after the loop lane i of each sum is the value
                    // interpolated after sample i.
                    const auto past = hn::LoadU (d, x - t);
                    phase1 = hn::MulAdd (hn::Set (d, k[t]), past, phase1);
                    // Offsets 12 and 24 follow the phase * taps layout that the scalar version
                    // indexes.
                    phase2 = hn::MulAdd (hn::Set (d, k[12 + t]), past, phase2);
                    phase3 = hn::MulAdd (hn::Set (d, k[24 + t]), past, phase3);
                }

                return hn::Max (hn::Abs (phase1), hn::Max (hn::Abs (phase2), hn::Abs (phase3)));
            });
        }

        if (filter.getFactor() == 2)
        {
            // One phase of 24 taps, summed in two halves to halve the chain of dependent additions.
            return largestOverVectors (d, samples, count, filter, [d, k] (const float* x)
            {
                auto newer = hn::Zero (d), older = hn::Zero (d);

                for (int t = 0; t < 12; ++t)
                {
                    newer = hn::MulAdd (hn::Set (d, k[t]), hn::LoadU (d, x - t), newer);
                    // The last load starts at x - 23, which is why 23 samples of history must
                    // precede the input.
                    older = hn::MulAdd (hn::Set (d, k[12 + t]), hn::LoadU (d, x - 12 - t), older);
                }

                return hn::Abs (hn::Add (newer, older));
            });
        }

        // Without oversampling there are no phases, and the scalar version gives 0 as well.
        return 0.0f;
    }
}
}
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace TruePeakKernels
{
    // Builds the table of per-target functions that the dispatch below picks from; HWY_ONCE keeps
    // it and the scalar function to a single definition.
    HWY_EXPORT (LargestMagnitude);

    float largestMagnitude (const float* samples, int count, const TruePeakFilter& filter)
    {
        return HWY_DYNAMIC_DISPATCH (LargestMagnitude) (samples, count, filter);
    }

    float largestMagnitudeScalar (const float* samples, int count, const TruePeakFilter& filter)
    {
        const float* k = filter.getCoefficients();
        const int taps = filter.getTaps();
        float largest = 0.0f;

        for (int n = 0; n < count; ++n)
        {
            for (int phase = 0; phase < filter.getPhases(); ++phase)
            {
                float sum = 0.0f;

                for (int t = 0; t < taps; ++t)
                    sum += k[phase * taps + t] * samples[n - t];

                largest = std::max (largest, std::abs (sum));
            }
        }

        return largest;
    }
}
#endif
