#pragma once

#include "InputFile.h"

#include <vector>

/** Turns the file and folder arguments of zevo-measure into the files to measure. */
class InputFiles
{
public:
    /** Files stay as they are given. A folder stands for the files in it and in
        its subfolders whose extension an audio reader knows (in any case), in
        sorted order, named by the folder as given and their relative path.
        Hidden files are skipped. Folders holding no such file are listed in
        foldersWithoutAudio. When asked for, relativeNames gets the name of
        each file under the argument that gave it: its path within the folder,
        or the file's own name for a file argument. */
    static std::vector<InputFile> expand (const std::vector<InputFile>& arguments, juce::StringArray& foldersWithoutAudio,
                                          juce::StringArray* relativeNames = nullptr);

private:
    static juce::StringArray audioFilesIn (const juce::File& folder);
};
