#pragma once

#include <array>

/** The polyphase filter that estimates the samples between the samples of one
    channel for its true peak: the oversampling factor and interpolation filter
    libebur128 uses, so that true-peak readings agree with those of the engine.

    A 49-tap windowed sinc (Hann window) oversamples 4 times below 96 kHz and
    twice below 192 kHz; from 192 kHz on, no oversampling is done and the true
    peak is the sample peak. Phase 0 of this design passes the input through
    unchanged (its one non-zero tap is 1 at the centre), so only the phases
    between the samples are kept: the sample peak covers phase 0.

    Interpolated sample p (1 .. factor - 1) after input sample n is
        sum over t of coefficient (p, t) * x[n - t],  t = 0 .. taps - 1. */
class TruePeakFilter
{
public:
    static constexpr int designTaps = 49;
    static constexpr int maxCoefficients = 36;

    /** The filter for a rate in whole hertz, as the engine is given it. */
    static TruePeakFilter forRate (unsigned long rate);

    int getFactor() const { return factor; }

    /** The phases between two input samples: factor - 1, none without oversampling. */
    int getPhases() const { return factor - 1; }

    /** Taps of each phase, and so the samples a phase reaches back: 12 at 4 times, 24 at twice. */
    int getTaps() const { return taps; }

    /** The coefficients of phase 1 first, each phase's newest sample first. */
    const float* getCoefficients() const { return coefficients.data(); }

private:
    static double windowedSinc (int tap, int factor);

    int factor = 1;
    int taps = 0;
    std::array<float, maxCoefficients> coefficients {};
};
