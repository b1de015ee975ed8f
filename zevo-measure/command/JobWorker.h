#pragma once

#include "MeasureArguments.h"
#include "workers/ProcessTitle.h"

/** zevo-measure as a worker process: takes one job after another from its
    parent, as a line of JSON on its standard input, runs each as the
    arguments ask, and answers each with its report as one line on its
    standard output, until the parent closes the input. */
class JobWorker
{
public:
    JobWorker (const MeasureArguments&, ProcessTitle&);

    /** Returns the exit status: 0 once the parent has no more jobs. */
    int run();

private:
    const MeasureArguments& arguments;
    ProcessTitle& title;
};
