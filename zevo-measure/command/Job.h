#pragma once

#include "MeasureArguments.h"

#include <optional>

/** One file to measure and where its outputs go. A parent hands it to a
    worker process as one line of JSON. */
struct Job
{
    InputFile input;
    MeasureArguments::OutputFiles outputs;

    juce::String toJson() const;

    /** Nothing when the text is not a job written by toJson. */
    static std::optional<Job> fromJson (const juce::String&);
};
