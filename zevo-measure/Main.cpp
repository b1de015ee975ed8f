#include "MeasureArguments.h"
#include "MeasureCommand.h"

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
        std::cerr << "zevo-measure: " << parsed.getError() << "\n" << MeasureArguments::getUsage();
        return ExitStatus::usageError;
    }

    if (parsed.showHelp)
    {
        std::cout << MeasureArguments::getUsage();
        return ExitStatus::allMeasured;
    }

    // A worker ends with its parent, however the parent ends (Ctrl-C included),
    // also when the parent ended before the worker got here.
    if (parsed.worker && (prctl (PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parsed.workerParent))
        return ExitStatus::analysisFailed;

    MeasureCommand command (std::cout, std::cerr, isatty (STDERR_FILENO) != 0 && ! parsed.worker && ! parsed.quiet);
    return command.run (parsed);
}
