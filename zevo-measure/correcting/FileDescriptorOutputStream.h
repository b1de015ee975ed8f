#pragma once

#include <juce_core/juce_core.h>

/** An output stream writing straight to an open file descriptor, which it
    closes when it is deleted. Every write either completes or returns false. */
class FileDescriptorOutputStream : public juce::OutputStream
{
public:
    /** Takes ownership of the descriptor. */
    explicit FileDescriptorOutputStream (int fileDescriptor);
    ~FileDescriptorOutputStream() override;

    void flush() override {}
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

private:
    int descriptor;
};
