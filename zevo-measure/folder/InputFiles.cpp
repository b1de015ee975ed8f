/*
 * Flattens file and folder arguments into one list, in the order of the arguments. The files and
 * their relative names grow in step, so both lists have the same index for the same file. A file
 * reached through two arguments appears twice.
 */
#include "InputFiles.h"

namespace
{
    // The tool reads files by their content; in a folder it takes the files
    // whose names say they are audio, so that a PDF or a session file beside
    // the deliverables is left alone.
    const juce::StringArray audioExtensions {
        "wav", "wave", "bwf", "rf64", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "spx",
        "mp3", "mp2", "m4a", "m4b", "aac", "adts", "mp4", "mov", "3gp", "mkv", "mka", "webm", "wv",
        "ac3", "eac3", "ec3", "mxf", "ts", "mts", "m2ts", "w64", "caf", "ape", "tta", "dts", "wma", "amr"
    };
}

std::vector<InputFile> InputFiles::expand (const std::vector<InputFile>& arguments, juce::StringArray& foldersWithoutAudio,
                                           juce::StringArray* relativeNames)
{
    std::vector<InputFile> files;
    juce::StringArray names;

    for (const auto& argument : arguments)
    {
        const auto& folder = argument.location;

        // Whatever is not a folder passes unchanged, including a path that does not exist and an
        // extension missing from the list.
        if (! folder.isDirectory())
        {
            files.push_back (argument);
            names.add (folder.getFileName());
            continue;
        }

        const auto found = audioFilesIn (folder);

        if (found.isEmpty())
            foldersWithoutAudio.add (argument.name);

        // Both "mix" and "mix/" give names such as "mix/a/song.wav".
        const auto prefix = argument.name.endsWithChar ('/') ? argument.name : argument.name + "/";

        for (const auto& relativePath : found)
            files.push_back ({ prefix + relativePath, folder.getChildFile (relativePath) });

        names.addArray (found);
    }

    if (relativeNames != nullptr)
        *relativeNames = names;

    return files;
}

juce::StringArray InputFiles::audioFilesIn (const juce::File& folder)
{
    juce::StringArray found;

    // Searches subfolders too, and follows symbolic links without entering a loop.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*",
                                                 juce::File::FollowSymlinks::noCycles))
        if (audioExtensions.contains (file.getFileExtension().trimCharactersAtStart ("."), true))
            found.add (file.getRelativePathFrom (folder));

    // Folders list their files in an order that varies between file systems. Sorting gives the
    // same files the same positions everywhere, which the shares of FileShard rely on.
    found.sort (false);
    return found;
}
