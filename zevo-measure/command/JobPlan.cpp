/*
 * Expands the inputs to files and builds a job for each one in this shard.
 */
#include "JobPlan.h"

#include "correcting/CorrectionPlan.h"
#include "folder/InputFiles.h"

JobPlan::JobPlan (const MeasureArguments& arguments)
{
    juce::StringArray relativeNames;
    const auto files = InputFiles::expand (arguments.inputs, foldersWithoutAudio, &relativeNames);
    const CorrectionPlan corrections (files, relativeNames, arguments.copiesFolder, arguments.losslessFormat);

    if (arguments.correctsFiles())
        refusals = corrections.problems (arguments.shard, arguments.overwrite);

    const auto count = (int) files.size();

    for (int i = 0; i < count; ++i)
    {
        if (! arguments.shard.holds (i))
            continue;

        // Numbers come from the position in the whole run, not in the shard: share 2/3 writes
        // FILE-2 and FILE-5, so shards do not overwrite each other.
        auto outputs = arguments.outputFilesFor (i, count);
        if (arguments.correctsFiles())
            outputs.corrected = corrections.getOutputs()[i];

        jobs.push_back ({ files[(size_t) i], outputs });
    }
}
