#pragma once

#include "WindowSize.h"

/** What the user sets, the values the host stores with its project: the
    loudness target, the true-peak ceiling, the graph window, the window's
    width and the two ways of following the host's transport. A plain value;
    SharedSettings holds the settings that threads share.

    The target and the ceiling only change what the window shows, never the
    audio or the measurement. */
struct MeterSettings
{
    static constexpr float defaultTarget = -14.0f;
    static constexpr float minTarget = -36.0f;
    static constexpr float maxTarget = -5.0f;

    static constexpr float defaultPeakLimit = -1.0f;
    static constexpr float minPeakLimit = -6.0f;
    static constexpr float maxPeakLimit = 0.0f;

    static constexpr int defaultGraphWindow = 60;
    static constexpr int defaultEditorWidth = WindowSize::designWidth;

    static constexpr bool defaultResetOnPlayStart = true;
    static constexpr bool defaultMeasureOnlyWhilePlaying = false;

    float target = defaultTarget;          // LUFS
    float peakLimit = defaultPeakLimit;    // dBTP
    int graphWindow = defaultGraphWindow;  // seconds: 10, 30 or 60
    int editorWidth = defaultEditorWidth;  // pixels

    /** A new measurement at every play start of the host. */
    bool resetOnPlayStart = defaultResetOnPlayStart;

    /** Nothing measured while the host is stopped. */
    bool measureOnlyWhilePlaying = defaultMeasureOnlyWhilePlaying;

    /** The graph shows the last 10, 30 or 60 seconds. */
    static bool isGraphWindow (int seconds);

    // What a stored value becomes: a target, ceiling or width outside its
    // range is clamped, a graph window the graph cannot show is the default.
    static float clampTarget (double lufs);
    static float clampPeakLimit (double dbtp);
    static int usableGraphWindow (int seconds);
    static int clampEditorWidth (int pixels);
};
