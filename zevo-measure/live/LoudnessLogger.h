#pragma once

#include "JackInput.h"
#include "LoggedSecond.h"
#include "LoudnessHour.h"
#include "LoudnessLog.h"
#include "analysis/LoudnessAnalyzer.h"
#include "analysis/SpeakerLayout.h"

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/** zevo-measure --jack: measures the JACK sources as the meter does and logs
    a line per second and a summary per hour until SIGTERM. Line times follow
    the wall clock (UTC): a second with no audio (the server gone, audio lost
    in xruns) is counted as lost in its hour. When the server goes away the
    logger waits for it and connects again, as it does for a source that
    comes back. */
class LoudnessLogger
{
public:
    struct Options
    {
        std::vector<std::string> sources;
        std::string folder;
        SpeakerLayout speakers;
        std::optional<float> alarmLufs;
    };

    LoudnessLogger (Options, std::ostream& messages);

    /** Runs until SIGTERM or SIGINT; false, after saying why, when it could
        not start: no server, a source that does not exist, a log that cannot
        be written. */
    bool run();

private:
    bool begin();
    void followServer (std::time_t now);
    bool startMeasuring();
    void measureQueuedAudio();
    void measureFrames (float* frames, int count);
    void finishSecond();
    /** Counts the seconds after the last line, up to and including last, as lost. */
    void countLostSecondsThrough (std::time_t last);
    void moveToHourOf (std::time_t);
    void end();

    Options options;
    std::ostream& messages;
    JackInput input;
    LoudnessLog log;
    LoudnessAnalyzer analyzer;
    LoggedSecond second;
    LoudnessHour hour;
    std::uint64_t framesMeasured = 0;
    std::uint64_t stepIndex = 1;
    std::uint64_t stepEnd = 0;
    std::time_t lastLineTime = 0;
    std::time_t lastServerCheck = 0;
    bool waitingForServer = false;
};
