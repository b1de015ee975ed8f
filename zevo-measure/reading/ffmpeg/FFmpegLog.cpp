/*
 * Routes FFmpeg's log callback to the log that the current thread has made active through a Scope,
 * and counts the errors there.
 */
#include "FFmpegLog.h"

extern "C"
{
#include <libavutil/log.h>
}

#include <cstdio>

namespace
{
    thread_local FFmpegLog* activeLog = nullptr;
}

FFmpegLog::FFmpegLog()
{
    // FFmpeg prints to stderr unless told otherwise; the tool reports in its own words.
    static const bool installed = [] { av_log_set_callback (receive); return true; }();
    juce::ignoreUnused (installed);
}

FFmpegLog::Scope::Scope (FFmpegLog& log)
    : previous (activeLog)
{
    activeLog = &log;
}

FFmpegLog::Scope::~Scope()
{
    activeLog = previous;
}

void FFmpegLog::receive (void*, int level, const char* format, va_list arguments)
{
    // FFmpeg's level numbers rise as messages get milder, so anything above AV_LOG_ERROR is a
    // warning or less; a thread without a scope drops its messages.
    if (activeLog == nullptr || level > AV_LOG_ERROR)
        return;

    char text[256];
    std::vsnprintf (text, sizeof (text), format, arguments);
    ++activeLog->errorCount;
    activeLog->lastError = juce::String::fromUTF8 (text).trim();
}
