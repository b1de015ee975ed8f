#include "command/ExitStatus.h"
#include "command/JobWorker.h"
#include "command/MeasureCommand.h"
#include "command/ToolVersion.h"
#include "live/LoudnessLogger.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // The framework turns Ctrl-C into a request to its message loop, which this
    // tool does not run: let Ctrl-C end it, as it ends any command.
    signal (SIGINT, SIG_DFL);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    MeasureArguments parsed;
    if (! parsed.parse (arguments))
    {
        std::cerr << "zevo-measure: " << parsed.getError() << "\n"
                  << "Try 'zevo-measure --help' for the options.\n";
        return ExitStatus::usageError;
    }

    if (parsed.showHelp)
    {
        std::cout << MeasureArguments::getUsage();
        return ExitStatus::allMeasured;
    }

    if (parsed.showProfiles)
    {
        std::cout << parsed.profiles.listing();
        return ExitStatus::allMeasured;
    }

    if (parsed.showVersion)
    {
        std::cout << ToolVersion::describe();
        return ExitStatus::allMeasured;
    }

    if (parsed.logsLive())
    {
        LoudnessLogger::Options options;
        for (const auto& source : parsed.jackSources)
            options.sources.push_back (source.toStdString());
        options.folder = parsed.logFolder.toStdString();
        options.speakers = parsed.liveSpeakers();
        options.alarmLufs = parsed.alarmLufs;
        return LoudnessLogger (std::move (options), std::cerr).run() ? ExitStatus::allMeasured : ExitStatus::liveInputFailed;
    }

    if (parsed.worker)
    {
        // A worker ends with its parent, however the parent ends (Ctrl-C
        // included), also when the parent ended before the worker got here.
        if (prctl (PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parsed.workerParent)
            return ExitStatus::analysisFailed;

        ProcessTitle title (argc, argv, MeasureArguments::measuringOption);
        return JobWorker (parsed, title).run();
    }

    MeasureCommand command (std::cout, std::cerr, isatty (STDERR_FILENO) != 0 && ! parsed.quiet);
    return command.run (parsed);
}
