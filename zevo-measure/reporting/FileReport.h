#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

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

    /** What --tag and --skip-tagged made of the file. */
    enum class Tagging { none, tagged, notTagged, skipped };
    Tagging tagging = Tagging::none;

    /** What a file of an album (or its corrected copy) adds to the album's
        loudness: the energies of its 400 ms gating blocks and its true peak.
        Nothing when the file could not be measured soundly. */
    struct AlbumShare
    {
        std::vector<double> blockEnergies;
        /** Negative infinity for a file without a true peak. */
        float truePeakMaxDbtp = 0.0f;
    };

    std::optional<AlbumShare> albumShare;

    /** What the file adds to the HTML report (--report): its name, which count
        it joins ("pass", "fail", "measured", "damaged", "unreadable"), the cells
        of its row after the name, and its section, empty for a file not measured. */
    struct PageEntry
    {
        juce::String name, kind, cells, section;
    };

    std::optional<PageEntry> pageEntry;

    juce::String toJson() const;

    /** Nothing when the text is not a report written by toJson. */
    static std::optional<FileReport> fromJson (const juce::String&);
};
