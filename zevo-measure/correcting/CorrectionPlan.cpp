#include "CorrectionPlan.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
    juce::File resolved (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** The device and inode of an existing file, which name it however it is reached. */
    std::optional<std::pair<dev_t, ino_t>> identity (const juce::File& file)
    {
        struct stat status {};
        if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return std::nullopt;

        return std::make_pair (status.st_dev, status.st_ino);
    }
}

CorrectionPlan::CorrectionPlan (const juce::StringArray& inputFiles, const juce::StringArray& relativeNames, const juce::File& outputFolder)
    : inputs (inputFiles),
      folder (outputFolder)
{
    for (const auto& name : relativeNames)
        outputs.add (folder.getChildFile (name).getFullPathName());
}

juce::StringArray CorrectionPlan::problems (const FileShard& shard, bool replaceExisting) const
{
    juce::StringArray found;
    findCopiesReplacingInputs (found);
    findSharedCopies (found);

    if (! replaceExisting)
        findExistingCopies (shard, found);

    if (found.isEmpty())
        if (const auto problem = folderProblem(); problem.isNotEmpty())
            found.add (problem);

    return found;
}

void CorrectionPlan::findCopiesReplacingInputs (juce::StringArray& problems) const
{
    std::set<std::pair<dev_t, ino_t>> inputIdentities;
    for (const auto& input : inputs)
        if (const auto id = identity (resolved (input)))
            inputIdentities.insert (*id);

    for (const auto& output : outputs)
        if (const auto id = identity (juce::File (output)); id && inputIdentities.count (*id) > 0)
            problems.add (output + " is one of the input files; give --normalize another folder");
}

void CorrectionPlan::findSharedCopies (juce::StringArray& problems) const
{
    std::map<juce::String, int> firstWriter;

    for (int i = 0; i < outputs.size(); ++i)
        if (const auto [earlier, isFirst] = firstWriter.emplace (outputs[i], i); ! isFirst)
            problems.add (inputs[earlier->second] + " and " + inputs[i] + " would both be written to " + outputs[i]);
}

void CorrectionPlan::findExistingCopies (const FileShard& shard, juce::StringArray& problems) const
{
    for (int i = 0; i < outputs.size(); ++i)
        if (shard.holds (i) && juce::File (outputs[i]).exists())
            problems.add (outputs[i] + " exists already; add --overwrite to replace it");
}

juce::String CorrectionPlan::folderProblem() const
{
    if (const auto created = folder.createDirectory(); created.failed())
        return "cannot create " + folder.getFullPathName() + " (" + created.getErrorMessage() + ")";

    if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "cannot write in " + folder.getFullPathName() + " (" + juce::String::fromUTF8 (std::strerror (errno)) + ")";

    return {};
}
