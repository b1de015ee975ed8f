/*
 * Refuses a sample format that cannot be read exactly, checking channels, then rate, then width,
 * and returns an empty string when nothing is wrong.
 */
#include "PcmLayout.h"

juce::String PcmLayout::formatProblem (const juce::String& chunk) const
{
    if (channels < 1)
        return chunk + " says " + juce::String (channels) + " channels";

    // Negating the range also refuses NaN, which fails both comparisons.
    if (! (sampleRate >= 1.0 && sampleRate <= highestRate))
        return chunk + " says a sample rate of " + juce::String (sampleRate) + " Hz";

    if (encoding == Encoding::floatingPoint)
        return bitsPerSample == 32 || bitsPerSample == 64
                   ? juce::String()
                   : chunk + " says " + juce::String (bitsPerSample) + "-bit floating-point samples; only 32 and 64 bits exist";

    const bool wholeBytes = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    // Passing leaves bytesPerFrame() at 1 or more, so setData() can divide by it.
    return wholeBytes ? juce::String()
                      : chunk + " says " + juce::String (bitsPerSample) + " bits per sample; only 8, 16, 24 and 32 can be read";
}
