#include "JobWorker.h"

#include "ExitStatus.h"
#include "JobRunner.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

JobWorker::JobWorker (const MeasureArguments& argumentsToFollow, ProcessTitle& titleToShow)
    : arguments (argumentsToFollow),
      title (titleToShow)
{
}

int JobWorker::run()
{
    // The reports go to the parent through a copy of the standard output:
    // whatever else a library prints there goes to standard error instead of
    // being taken for a report.
    const std::unique_ptr<FILE, decltype (&std::fclose)> answers (::fdopen (::dup (STDOUT_FILENO), "w"), &std::fclose);
    if (answers == nullptr || ::dup2 (STDERR_FILENO, STDOUT_FILENO) < 0)
        return ExitStatus::analysisFailed;

    // Workers run as many at a time as there are cores: each measures on its one thread.
    const JobRunner runner (arguments, OfflineMeasurement::Analysis::onTheReadingThread);

    for (std::string line; std::getline (std::cin, line);)
    {
        const auto job = Job::fromJson (juce::String::fromUTF8 (line.data(), (int) line.size()));
        if (! job)
            return ExitStatus::usageError;

        title.show (job->input.name);
        const auto report = runner.run (*job).toJson() + "\n";

        if (std::fputs (report.toRawUTF8(), answers.get()) < 0 || std::fflush (answers.get()) != 0)
            return ExitStatus::analysisFailed;
    }

    return ExitStatus::allMeasured;
}
