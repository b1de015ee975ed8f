#pragma once

#include <juce_core/juce_core.h>

/** What FFmpeg's libraries report while one file is read. FFmpeg reports most
    damage only in its log (a CRC that does not match, a packet the demuxer
    drops), so every error it logs while a Scope of this log is active on the
    thread is counted here; nothing reaches the terminal. */
class FFmpegLog
{
public:
    FFmpegLog();

    /** Makes this log the one that receives FFmpeg's messages on this thread
        while the scope lives. */
    class Scope
    {
    public:
        explicit Scope (FFmpegLog&);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        FFmpegLog* previous;
    };

    /** Errors logged so far. */
    int getErrorCount() const { return errorCount; }

    /** The last error logged, without FFmpeg's trailing newline. */
    const juce::String& getLastError() const { return lastError; }

private:
    static void receive (void* context, int level, const char* format, va_list arguments);

    int errorCount = 0;
    juce::String lastError;
};
