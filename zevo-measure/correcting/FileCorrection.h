#pragma once

#include "LoudnessGain.h"
#include "measuring/MeasurementResult.h"

#include <optional>

/** What correcting one measured file to the target gave: the gain, and either
    the corrected copy measured again or why no copy was written. */
struct FileCorrection
{
    /** Nothing when the file has no integrated loudness. */
    std::optional<LoudnessGain> gain;

    /** The corrected copy, measured again; its name is the copy's path. */
    std::optional<MeasurementResult> output;

    /** Why no copy was written; empty when one was. */
    juce::String notWritten;

    /** The copy was written but something went wrong on the way (a write that
        failed, a copy that did not read back as written). */
    bool failed = false;
};
