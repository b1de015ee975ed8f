#pragma once

#include "MeterSettings.h"

#include <atomic>

/** The settings as the processor holds them: each one a single atomic, so
    that the window, the host's state calls and the audio callback read and
    write them on their own threads without a lock. A store takes the value as
    it is; the rules for stored values are MeterSettings'. */
class SharedSettings
{
public:
    /** Every setting, each loaded by itself. */
    MeterSettings load() const noexcept;

    float getTarget() const noexcept { return target; }
    float getPeakLimit() const noexcept { return peakLimit; }
    int getGraphWindow() const noexcept { return graphWindow; }
    int getEditorWidth() const noexcept { return editorWidth; }
    bool getResetOnPlayStart() const noexcept { return resetOnPlayStart; }
    bool getMeasureOnlyWhilePlaying() const noexcept { return measureOnlyWhilePlaying; }

    void setTarget (float lufs) noexcept { target = lufs; }
    void setPeakLimit (float dbtp) noexcept { peakLimit = dbtp; }
    void setGraphWindow (int seconds) noexcept { graphWindow = seconds; }
    void setEditorWidth (int pixels) noexcept { editorWidth = pixels; }
    void setResetOnPlayStart (bool shouldReset) noexcept { resetOnPlayStart = shouldReset; }
    void setMeasureOnlyWhilePlaying (bool shouldHold) noexcept { measureOnlyWhilePlaying = shouldHold; }

private:
    std::atomic<float> target { MeterSettings::defaultTarget };
    std::atomic<float> peakLimit { MeterSettings::defaultPeakLimit };
    std::atomic<int> graphWindow { MeterSettings::defaultGraphWindow };
    std::atomic<int> editorWidth { MeterSettings::defaultEditorWidth };
    std::atomic<bool> resetOnPlayStart { MeterSettings::defaultResetOnPlayStart };
    std::atomic<bool> measureOnlyWhilePlaying { MeterSettings::defaultMeasureOnlyWhilePlaying };
};
