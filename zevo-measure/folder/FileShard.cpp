/*
 * Reads a share written as "K/N" and picks its files by remainder, so that 2/3 holds the positions
 * 1, 4, 7 and so on.
 */
#include "FileShard.h"

namespace
{
    int positiveNumber (const juce::String& text)
    {
        // Digits alone rule out signs and spaces, and six of them cannot overflow an int. Text
        // that fails gives 0, which parse() refuses.
        const bool isNumber = text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 6;
        return isNumber ? text.getIntValue() : 0;
    }
}

std::optional<FileShard> FileShard::parse (const juce::String& text)
{
    FileShard shard;
    shard.index = positiveNumber (text.upToFirstOccurrenceOf ("/", false, false));
    shard.count = positiveNumber (text.fromFirstOccurrenceOf ("/", false, false));

    if (! text.containsChar ('/') || shard.index < 1 || shard.count < shard.index || shard.count > maxCount)
        return std::nullopt;

    return shard;
}

bool FileShard::holds (int position) const
{
    return position % count == index - 1;
}
