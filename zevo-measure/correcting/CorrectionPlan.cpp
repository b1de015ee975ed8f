/*
 * Derives the path of each corrected copy and looks for ways in which writing the copies would
 * lose a file. The outputs are expected in the order of the inputs, as the checks use one index
 * for both. Copies are compared with the inputs by device and inode, and with each other by path,
 * since they may not exist yet. Each check adds its lines to a shared list.
 */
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
    // The formats whose files are corrected into their own format.
    const juce::StringArray writtenBackExtensions { ".wav", ".wave", ".bwf", ".aif", ".aiff", ".aifc", ".flac" };

    /** The device and inode of an existing file, which name it however it is reached. */
    std::optional<std::pair<dev_t, ino_t>> identity (const juce::File& file)
    {
        // Follows symbolic links, so a link and its target give the same pair, as do two hard
        // links. A copy that does not exist yet gives nothing and so cannot match an input.
        struct stat status {};
        if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return std::nullopt;

        return std::make_pair (status.st_dev, status.st_ino);
    }
}

CorrectionPlan::CorrectionPlan (const std::vector<InputFile>& inputFiles, const juce::StringArray& relativeNames, const juce::File& outputFolder,
                                const juce::String& losslessFormat)
    : inputs (inputFiles),
      folder (outputFolder)
{
    for (const auto& name : relativeNames)
    {
        const auto copy = folder.getChildFile (name);
        // With "flac", song.mp3 becomes song.flac, while song.WAV keeps its name, as the extension
        // is compared without regard to case.
        const bool keepsFormat = losslessFormat.isEmpty() || writtenBackExtensions.contains (copy.getFileExtension(), true);
        outputs.add (keepsFormat ? copy : copy.withFileExtension (losslessFormat));
    }
}

juce::StringArray CorrectionPlan::problems (const FileShard& shard, bool replaceExisting) const
{
    juce::StringArray found;
    findCopiesReplacingInputs (found);
    findSharedCopies (found);

    if (! replaceExisting)
        findExistingCopies (shard, found);

    // Comes last because folderProblem creates the folder: a plan that already has problems leaves
    // no new folder behind.
    if (found.isEmpty())
        if (const auto problem = folderProblem(); problem.isNotEmpty())
            found.add (problem);

    return found;
}

void CorrectionPlan::findCopiesReplacingInputs (juce::StringArray& problems) const
{
    std::set<std::pair<dev_t, ino_t>> inputIdentities;
    for (const auto& input : inputs)
        if (const auto id = identity (input.location))
            inputIdentities.insert (*id);

    for (const auto& output : outputs)
        if (const auto id = identity (output); id && inputIdentities.count (*id) > 0)
            problems.add (output.getFullPathName() + " is one of the input files; give --normalize another folder");
}

void CorrectionPlan::findSharedCopies (juce::StringArray& problems) const
{
    std::map<juce::String, int> firstWriter;

    // An existing entry is left alone and returned, so earlier is the first input with this path.
    // With "flac", x.mp3 and x.ogg both lead to x.flac, and a third such file is again named
    // together with the first.
    for (int i = 0; i < outputs.size(); ++i)
        if (const auto [earlier, isFirst] = firstWriter.emplace (outputs[i].getFullPathName(), i); ! isFirst)
            problems.add (inputs[(size_t) earlier->second].name + " and " + inputs[(size_t) i].name + " would both be written to "
                          + outputs[i].getFullPathName());
}

void CorrectionPlan::findExistingCopies (const FileShard& shard, juce::StringArray& problems) const
{
    // Limited to this shard, as the runs of other shards may already have written their copies to
    // the same folder.
    for (int i = 0; i < outputs.size(); ++i)
        if (shard.holds (i) && outputs[i].exists())
            problems.add (outputs[i].getFullPathName() + " exists already; add --overwrite to replace it");
}

juce::String CorrectionPlan::folderProblem() const
{
    if (const auto created = folder.createDirectory(); created.failed())
        return "cannot create " + folder.getFullPathName() + " (" + created.getErrorMessage() + ")";

    // A folder that exists already counts as created, whatever its permissions, so they are
    // checked here: making a file in it takes both write and search permission.
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "cannot write in " + folder.getFullPathName() + " (" + juce::String::fromUTF8 (std::strerror (errno)) + ")";

    return {};
}
