#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What measuring one file produced, ready to be printed: the text for the
    output and for the error stream, the file's row of the CSV summary and its
    exit status. A worker process hands it to its parent as one line of JSON. */
struct FileReport
{
    juce::String output;
    juce::String errors;
    juce::String csvRow;
    int status = 0;
    double audioSeconds = 0.0;

    juce::String toJson() const;

    /** Nothing when the text is not a report written by toJson. */
    static std::optional<FileReport> fromJson (const juce::String&);
};
