#pragma once

#include "folder/FileShard.h"
#include "folder/InputFile.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Where zevo-measure --normalize writes the corrected copies, and the checks
    that stop it, before anything is written, from losing a file. */
class CorrectionPlan
{
public:
    /** Each file's copy: its relative name under the folder; with a lossless
        format ("flac" or "wav") for the files whose own format is not written
        again, those whose names say so take its extension instead. */
    CorrectionPlan (const std::vector<InputFile>& inputs, const juce::StringArray& relativeNames, const juce::File& folder,
                    const juce::String& losslessFormat = {});

    const juce::Array<juce::File>& getOutputs() const { return outputs; }

    /** What would go wrong, one line each: a copy that would replace one of the
        inputs, two inputs that would write the same copy, and, for the files
        of this shard, a copy that exists already (unless replaceExisting) or
        a folder that cannot be written. Empty when the plan is safe. */
    juce::StringArray problems (const FileShard&, bool replaceExisting) const;

private:
    void findCopiesReplacingInputs (juce::StringArray& problems) const;
    void findSharedCopies (juce::StringArray& problems) const;
    void findExistingCopies (const FileShard&, juce::StringArray& problems) const;
    juce::String folderProblem() const;

    std::vector<InputFile> inputs;
    juce::Array<juce::File> outputs;
    juce::File folder;
};
