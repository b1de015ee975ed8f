#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Share K of N of a list of files, so that N machines can each measure one
    share of the same command without talking to each other: share K holds
    every file whose position in the list (from 0) modulo N is K - 1. */
class FileShard
{
public:
    static constexpr int maxCount = 100000;

    /** Reads "K/N" with 1 <= K <= N <= maxCount; nothing for anything else. */
    static std::optional<FileShard> parse (const juce::String& text);

    bool holds (int position) const;

    int index = 1;
    int count = 1;
};
