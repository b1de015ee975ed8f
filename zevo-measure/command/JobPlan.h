#pragma once

#include "Job.h"

#include <vector>

/** The jobs of a run: the files its file and folder arguments stand for, in
    their order, this run's share of them, each with its numbered history and
    picture files and, for --normalize, its corrected copy. */
class JobPlan
{
public:
    explicit JobPlan (const MeasureArguments&);

    const std::vector<Job>& getJobs() const { return jobs; }

    /** Why --normalize writes nothing, one line each: a copy that would replace
        a file or another copy. Empty when the run can go ahead. */
    const juce::StringArray& getRefusals() const { return refusals; }

    /** The folders given that hold no audio file. */
    const juce::StringArray& getFoldersWithoutAudio() const { return foldersWithoutAudio; }

private:
    std::vector<Job> jobs;
    juce::StringArray refusals, foldersWithoutAudio;
};
