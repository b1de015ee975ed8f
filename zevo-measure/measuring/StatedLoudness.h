#pragma once

#include "meter/MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The loudness a file states of itself in its metadata, each statement
    turned into LUFS: a broadcast WAV's bext LoudnessValue (with its
    MaxTruePeakLevel), a ReplayGain 2.0 track gain (reference -18 LUFS), an
    Opus R128 track gain (-23 LUFS). */
struct StatedLoudness
{
    struct Statement
    {
        /** "bext", "ReplayGain" or "R128". */
        juce::String source;
        float lufs = 0.0f;
        std::optional<float> truePeakDbtp;
    };

    /** How far a statement may lie from the reading it states: the stated
        values are written to the hundredth (R128 to 1/256 dB), so a file
        tagged with its own readings always agrees. */
    static constexpr float allowedDifference = 0.1f;

    std::vector<Statement> statements;

    bool isEmpty() const { return statements.empty(); }

    /** "bext, ReplayGain". */
    juce::String sources() const;

    /** The statements that lie more than the allowed difference from the
        readings, each as "bext states -23.0 LUFS, measured -16.2". */
    juce::StringArray disagreementsWith (const MeterSnapshot&) const;
};
