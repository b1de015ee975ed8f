#pragma once

#include <juce_core/juce_core.h>

/** The process's standard input as a stream that is read once from start to
    end: a pipe has no length and cannot seek. */
class StandardInputStream : public juce::InputStream
{
public:
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return exhausted; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }

private:
    juce::int64 position = 0;
    bool exhausted = false;
};
