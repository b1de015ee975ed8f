#pragma once

#include <juce_core/juce_core.h>

/** The command line of zevo-measure: options first or mixed with the files. */
class MeasureArguments
{
public:
    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 65536;
    static constexpr int defaultPictureWidth = 1040;
    static constexpr int minPictureWidth = 936;
    static constexpr int maxPictureWidth = 1560;

    /** Reads the arguments after the program name. Returns false for a usage
        error, which is then described by getError(). */
    bool parse (const juce::StringArray& arguments);

    const juce::String& getError() const { return error; }
    static juce::String getUsage();

    bool showHelp = false;
    bool json = false;
    int blockSize = defaultBlockSize;
    juce::String historyPath;
    juce::String picturePath;
    int pictureWidth = defaultPictureWidth;
    juce::StringArray files;

private:
    bool fail (const juce::String& message);
    bool parseBlockSize (const juce::String& text);
    bool parsePictureWidth (const juce::String& text);

    juce::String error;
};
