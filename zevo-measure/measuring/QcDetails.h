#pragma once

#include "BlockGating.h"
#include "MeasurementResult.h"

#include <limits>
#include <vector>

/** What a QC report adds to the readings: the peak-to-loudness ratio, the
    100 ms steps whose true peak passed the ceiling, and whether the programme
    is long enough for its loudness range to mean much. */
struct QcDetails
{
    static constexpr size_t oversListed = 5;
    /** EBU Tech 3342: a range over less gated audio than this is not firm. */
    static constexpr double firmRangeSeconds = 60.0;

    static QcDetails of (const MeasurementResult&, float ceilingDbtp);

    /** True peak max minus integrated loudness; negative infinity when either is missing. */
    float plrLu = -std::numeric_limits<float>::infinity();

    float ceilingDbtp = 0.0f;
    /** The number of 100 ms steps whose true peak passed the ceiling, and the
        times of the first few, as the history stamps them. */
    int overs = 0;
    std::vector<double> firstOverSeconds;

    /** The audio covered by the short-term windows that pass the range's gates. */
    double rangeGatedSeconds = 0.0;

    bool rangeIsFirm() const { return rangeGatedSeconds >= firmRangeSeconds; }

    /** Says why the range is not firm; empty when it is. */
    juce::String rangeNote() const;

    /** "none above -1.0 dBTP", or "3 steps above -1.0 dBTP, at 0:01.2, 0:05.0, 0:07.3". */
    juce::String oversText() const;

private:
    static double rangeGatedSecondsOf (const std::vector<HistoryPoint>&, const BlockGating::Gated&);
};
