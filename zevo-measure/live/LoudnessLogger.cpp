/*
 * Measures live audio and logs it second by second until a signal ends it. One thread polls: it
 * empties the input's ring, splits the frames into 100 ms steps, gathers ten steps into a second,
 * and adds that to the hour and the log. lastLineTime is the last second accounted for, by a line
 * or as lost; once begin() has set it, it only moves forward, so no time appears twice. begin()
 * must also start the hour before a second is counted.
 */
#include "LoudnessLogger.h"
#include "LoggerSignals.h"

#include "analysis/MeasurementPass.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
    // A second of audio may come this late before its line is counted lost.
    constexpr std::time_t lateSeconds = 3;
    constexpr auto pollInterval = std::chrono::milliseconds (20);

    std::time_t wallClock()
    {
        return std::time (nullptr);
    }

    std::string joined (const std::vector<std::string>& names)
    {
        std::string text;

        for (const auto& name : names)
            text += (text.empty() ? "" : ", ") + name;

        return text;
    }
}

LoudnessLogger::LoudnessLogger (Options optionsToUse, std::ostream& messagesToUse)
    : options (std::move (optionsToUse)),
      messages (messagesToUse),
      input (options.sources),
      log (options.folder, messagesToUse)
{
}

bool LoudnessLogger::run()
{
    LoggerSignals::install();

    if (! begin())
        return false;

    while (! LoggerSignals::isEndRequested())
    {
        const auto now = wallClock();

        if (LoggerSignals::takeReopenRequest())
            log.reopen();

        followServer (now);
        // Audio is measured before lost seconds are counted, so that a second already waiting in
        // the ring still gets its line.
        measureQueuedAudio();
        countLostSecondsThrough (now - lateSeconds);
        std::this_thread::sleep_for (pollInterval);
    }

    end();
    return true;
}

bool LoudnessLogger::begin()
{
    std::string problem;
    const auto now = wallClock();

    if (! log.start (now, problem))
    {
        messages << "zevo-measure: " << problem << std::endl;
        return false;
    }

    if (input.open (problem) != JackInput::Opened::yes)
    {
        messages << "zevo-measure: " << problem << std::endl;
        return false;
    }

    if (const auto missing = input.missingSources(); ! missing.empty())
    {
        messages << "zevo-measure: no JACK port named " << joined (missing) << " (jack_lsp lists the ports)" << std::endl;
        return false;
    }

    if (! startMeasuring())
        return false;

    hour.start (now);
    lastLineTime = now;
    lastServerCheck = now;
    return true;
}

void LoudnessLogger::followServer (std::time_t now)
{
    // What the ring still holds belongs to the old connection and must be measured now: open()
    // resets the ring.
    if (input.hasServerGone() && ! waitingForServer)
    {
        measureQueuedAudio();
        input.close();
        waitingForServer = true;
        messages << "zevo-measure: the JACK server went away; waiting for it to come back" << std::endl;
    }

    // Once a second: the server when it is gone, else the sources.
    if (now == lastServerCheck)
        return;

    lastServerCheck = now;
    log.sync();

    if (! waitingForServer)
    {
        input.connectSources();
        return;
    }

    std::string problem;

    // If either step fails, waitingForServer stays true and the next second tries again.
    if (input.open (problem) == JackInput::Opened::yes && startMeasuring())
    {
        waitingForServer = false;
        messages << "zevo-measure: connected to the JACK server again" << std::endl;
    }
}

bool LoudnessLogger::startMeasuring()
{
    // Audio from before the server went away is not measured together with what comes after.
    if (! analyzer.prepare (input.getSampleRate(), options.speakers))
    {
        messages << "zevo-measure: the JACK server's rate of " << input.getSampleRate() << " Hz cannot be measured" << std::endl;
        input.close();
        return false;
    }

    framesMeasured = 0;
    stepIndex = 1;
    stepEnd = MeasurementPass::stepEndFrame (input.getSampleRate(), stepIndex);
    second.clear();
    return true;
}

void LoudnessLogger::measureQueuedAudio()
{
    auto& ring = input.getRing();

    for (int index = ring.prepareToRead(); index >= 0; index = ring.prepareToRead())
    {
        measureFrames (ring[index].samples, ring[index].numFrames);
        ring.finishedRead();
    }
}

void LoudnessLogger::measureFrames (float* frames, int count)
{
    const int channels = options.speakers.size();

    // Measured as silence, as the meter measures samples that are not numbers.
    std::replace_if (frames, frames + count * channels, [] (float x) { return ! std::isfinite (x); }, 0.0f);

    for (int done = 0; done < count;)
    {
        // Cut at the step's end: with stepEnd at 4800 and 4700 frames measured, a block of 256
        // gives a first piece of 100.
        const auto piece = (int) std::min<std::uint64_t> ((std::uint64_t) (count - done), stepEnd - framesMeasured);
        analyzer.addFrames (frames + done * channels, piece);
        framesMeasured += (std::uint64_t) piece;
        done += piece;

        if (framesMeasured == stepEnd)
        {
            MeterSnapshot reading;
            analyzer.measure (reading, true);
            second.addStep (reading);
            stepEnd = MeasurementPass::stepEndFrame (input.getSampleRate(), ++stepIndex);

            if (second.isComplete())
                finishSecond();
        }
    }
}

void LoudnessLogger::finishSecond()
{
    // Lines must not share or reverse times, even if the clock stands or is set back: after 100, a
    // clock at 100 gives 101, and one at 103 gives 103 with 101 and 102 counted lost.
    const auto time = std::max (wallClock(), lastLineTime + 1);
    countLostSecondsThrough (time - 1);
    moveToHourOf (time);
    hour.addSecond (second);
    lastLineTime = time;

    LogLines::Second line;
    line.time = time;
    line.momentaryLufs = second.getMomentaryLufs();
    line.shortTermLufs = second.getShortTermLufs();
    line.truePeakDbtp = second.getTruePeakDbtp();
    line.hourIntegratedLufs = hour.getIntegratedLufs();
    // Judged by the loudest of the ten steps, while the line shows the last: with a threshold of
    // -20, steps that reach -19.5 and end at -20.3 give ALARM beside -20.30.
    line.alarm = options.alarmLufs && second.getMaxShortTermLufs() > *options.alarmLufs;
    log.writeSecond (line);
    second.clear();
}

void LoudnessLogger::countLostSecondsThrough (std::time_t last)
{
    while (lastLineTime < last)
    {
        // Advanced first, so the lost second falls into its own hour; a long gap thereby leaves a
        // summary for each hour it covers.
        moveToHourOf (++lastLineTime);
        hour.addLostSecond();
    }
}

void LoudnessLogger::moveToHourOf (std::time_t time)
{
    if (LoudnessHour::startOf (time) == hour.getStart())
        return;

    log.writeHour (hour.summary());
    hour.start (time);
}

void LoudnessLogger::end()
{
    // Closed first, so that the callback adds nothing while the rest is measured; a second not yet
    // complete gets no line.
    input.close();
    measureQueuedAudio();
    log.writeHour (hour.summary());
    log.sync();
}
