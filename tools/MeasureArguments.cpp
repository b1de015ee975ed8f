/*
 * Reads the command line in one pass from left to right and stores what it finds in the public
 * fields. An option that takes a value uses up the next argument as well, and numbers are checked
 * against their range before they are stored. The first error ends the pass with a message; fields
 * set before it keep their new values. A repeated option replaces the earlier value, while file
 * names add up.
 */
#include "MeasureArguments.h"

bool MeasureArguments::parse (const juce::StringArray& arguments)
{
    // Set by "--", after which an argument such as "--json" is taken as a file name.
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();

        // Must come before the option tests, or names after "--" would be read as options. A lone
        // "-" counts as a file name too.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
            files.add (argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            showHelp = true;
        else if (argument == "--json")
            json = true;
        else if (argument == "--block")
        {
            // Checked before the index moves on, so a "--block" at the very end gets its own
            // message.
            if (! hasValue)
                return fail ("--block needs a number of frames");
            if (! parseBlockSize (arguments[++i]))
                return false;
        }
        else if (argument == "--history")
        {
            // An empty name is refused because an empty path later means that no history was asked
            // for. The next argument is taken as it stands, even if it starts with a dash.
            if (! hasValue || arguments[i + 1].isEmpty())
                return fail ("--history needs a file name");
            historyPath = arguments[++i];
        }
        else if (argument == "--png")
        {
            if (! hasValue || arguments[i + 1].isEmpty())
                return fail ("--png needs a file name");
            picturePath = arguments[++i];
        }
        else if (argument == "--width")
        {
            if (! hasValue)
                return fail ("--width needs a number of pixels");
            if (! parsePictureWidth (arguments[++i]))
                return false;
        }
        else
            return fail ("unknown option " + argument);
    }

    return true;
}

// Up to nine digits fit an int, so a longer number cannot overflow. Signs, spaces and letters turn
// the value into 0, which is out of range and ends in the same message: "-5" and "70000" both
// fail, "0512" gives 512.
bool MeasureArguments::parseBlockSize (const juce::String& text)
{
    const bool isNumber = text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 9;
    const int value = isNumber ? text.getIntValue() : 0;

    if (value < 1 || value > maxBlockSize)
        return fail ("--block takes a number of frames from 1 to " + juce::String (maxBlockSize) + ", not " + text.quoted());

    blockSize = value;
    return true;
}

// Follows the same steps as the block size; the 0 for unreadable text lies below the smallest
// width, so one range test covers both cases.
bool MeasureArguments::parsePictureWidth (const juce::String& text)
{
    const bool isNumber = text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 9;
    const int value = isNumber ? text.getIntValue() : 0;

    if (value < minPictureWidth || value > maxPictureWidth)
        return fail ("--width takes the window width in pixels, from " + juce::String (minPictureWidth) + " to "
                     + juce::String (maxPictureWidth) + ", not " + text.quoted());

    pictureWidth = value;
    return true;
}

// Returns false so that a caller can store the message and leave in one statement.
bool MeasureArguments::fail (const juce::String& message)
{
    error = message;
    return false;
}

// The ranges and defaults are written out here, so a change to the constants in the header needs
// the same change in this text.
juce::String MeasureArguments::getUsage()
{
    return "usage: zevo-measure [--json] [--block N] [--history FILE.csv] [--png FILE.png [--width W]] [FILE...]\n"
           "  Renders each audio file (WAV, AIFF, FLAC, Ogg) through the ZEVO Loudness Meter\n"
           "  as a host renders offline and prints its final readings.\n"
           "  With no file it measures a built-in reference programme.\n"
           "  --json           one JSON object per file, on one line\n"
           "  --block N        host block size in frames (1 to 65536, default 512)\n"
           "  --history FILE   write the 100 ms history (time, momentary, short-term) as CSV;\n"
           "                   with several files, FILE-1.csv, FILE-2.csv, ...\n"
           "  --png FILE       write a picture of the meter's window showing the measurement;\n"
           "                   with several files, FILE-1.png, FILE-2.png, ...\n"
           "  --width W        width of the picture in pixels (936 to 1560, default 1040)\n"
           "Exit status: 0 all measured, 1 a file could not be read or has more than two channels,\n"
           "             2 usage error, 3 the analysis failed.\n";
}
