/*
 * Builds the coefficients of an interpolation filter, a sinc under a Hann window split into
 * phases, with a factor of 4, 2 or 1 chosen from the sample rate.
 */
#include "TruePeakFilter.h"

#include <cmath>

TruePeakFilter TruePeakFilter::forRate (unsigned long rate)
{
    TruePeakFilter filter;
    filter.factor = rate < 96000 ? 4 : (rate < 192000 ? 2 : 1);

    if (filter.factor == 1)
        return filter;

    // Tap j of the design belongs to phase j % factor and reaches back j / factor samples.
    filter.taps = (designTaps - 1) / filter.factor;

    // Phase 0 gets no coefficients, so phase 1 starts at index 0. At factor 4, phase 1 with t = 2
    // takes design tap 9.
    for (int phase = 1; phase < filter.factor; ++phase)
        for (int t = 0; t < filter.taps; ++t)
            filter.coefficients[(size_t) ((phase - 1) * filter.taps + t)]
                = (float) windowedSinc (phase + t * filter.factor, filter.factor);

    return filter;
}

double TruePeakFilter::windowedSinc (int tap, int factor)
{
    constexpr double pi = 3.14159265358979323846;
    const double m = (double) tap - (double) (designTaps - 1) / 2.0;
    const double x = m * pi / factor;
    // At the centre tap x is 0 and the quotient would be 0/0; its limit there is 1.
    const double sinc = std::abs (m) > 0.000001 ? std::sin (x) / x : 1.0;
    const double hann = 0.5 * (1.0 - std::cos (2.0 * pi * tap / (designTaps - 1)));
    return sinc * hann;
}
