#pragma once

#include "MeterFrame.h"
#include "SharedSettings.h"

/** The meter as its window sees it: what to show, the settings to change,
    and the two commands. The plug-in's processor is one; the window knows
    nothing else of it. */
class MeterSource
{
public:
    virtual ~MeterSource() = default;

    /** Everything the window shows, taken now. */
    virtual MeterFrame takeFrame() const = 0;

    virtual SharedSettings& getSettings() noexcept = 0;

    /** Pauses a running analysis or resumes a paused one; the audio passes either way. */
    virtual void togglePause() = 0;

    /** Starts a new measurement: readings, history and counts are cleared. */
    virtual void requestReset() = 0;
};
