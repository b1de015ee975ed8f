#include "InputFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

juce::StringArray InputFiles::expand (const juce::StringArray& arguments, juce::StringArray& foldersWithoutAudio,
                                      juce::StringArray* relativeNames)
{
    juce::StringArray files;
    juce::StringArray names;

    for (const auto& argument : arguments)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

        if (! folder.isDirectory())
        {
            files.add (argument);
            names.add (folder.getFileName());
            continue;
        }

        const auto found = audioFilesIn (folder);

        if (found.isEmpty())
            foldersWithoutAudio.add (argument);

        const auto prefix = argument.endsWithChar ('/') ? argument : argument + "/";

        for (const auto& relativePath : found)
            files.add (prefix + relativePath);

        names.addArray (found);
    }

    if (relativeNames != nullptr)
        *relativeNames = names;

    return files;
}

juce::StringArray InputFiles::audioFilesIn (const juce::File& folder)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::StringArray found;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*",
                                                 juce::File::FollowSymlinks::noCycles))
        if (formats.findFormatForFileExtension (file.getFileExtension()) != nullptr)
            found.add (file.getRelativePathFrom (folder));

    found.sort (false);
    return found;
}
