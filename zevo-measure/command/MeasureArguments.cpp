/*
 * Turns the command line into settings in two passes: parse first collects each argument as it
 * comes, then checks the combinations, so the order of the options does not matter. Paths are
 * resolved between the passes, house profiles are loaded next, and the delivery target is settled
 * from both. A step that fails stores its message through fail and returns false, which ends the
 * parsing. Along the way measurementOptions gathers what a worker process needs, and
 * workerArguments later turns that into the worker's own command line, which the same parse reads
 * again.
 */
#include "MeasureArguments.h"

#include "analysis/SpeakerLayout.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace
{
    // parse looks here to decide whether an option takes the next argument. An option handled in
    // parseValueOption but missing here is refused as unknown; one listed here without a branch
    // there ends up as the history path.
    const juce::StringArray valueOptions { "--block", "--history", "--png", "--width", "--jobs", "--csv", "--target",
                                           "--ceiling", "--tolerance", "--preset", "--profile", "--profiles-file",
                                           "--normalize", "--shard", "--stream", "--normalize-as", "--layout",
                                           "--report", "--jack", "--log", "--alarm", MeasureArguments::workerOption,
                                           MeasureArguments::measuringOption, MeasureArguments::albumGainOption,
                                           MeasureArguments::albumReadingsOption };

    // The options that change what is measured or printed for one file: a
    // worker process is given them as they were written.
    const juce::StringArray measurementValueOptions { "--block", "--width", "--target", "--ceiling", "--tolerance", "--preset",
                                                      "--profile", "--profiles-file", "--stream", "--normalize-as",
                                                      "--layout" };

    /** A plain decimal number, or 0 for anything else. */
    int wholeNumberOf (const juce::String& text)
    {
        // Nine digits at most keep the value within an int: 999999999 fits, while ten digits may
        // not. Signs, spaces and fractions are not digits, so "-5" and "1.5" give 0.
        const bool isNumber = text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 9;
        return isNumber ? text.getIntValue() : 0;
    }

    juce::File numbered (const juce::File& file, int index, int fileCount)
    {
        // One file keeps the name as given. With three files, out.csv at index 0 becomes out-1.csv
        // in the same folder, and index 2 becomes out-3.csv.
        if (file == juce::File() || fileCount <= 1)
            return file;

        return file.getSiblingFile (file.getFileNameWithoutExtension() + "-" + juce::String (index + 1) + file.getFileExtension());
    }
}

// Returns false with the message in error at the first problem. --help and --version only set a
// flag: the arguments after them are still read, and a mistake there still fails.
bool MeasureArguments::parse (const juce::StringArray& arguments)
{
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();

        // A lone "-" is an input, the standard input, and after "--" even "-x.wav" is taken as a
        // file name.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
            files.add (argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            showHelp = true;
        else if (argument == "--version")
            showVersion = true;
        else if (argument == "--quiet")
            quiet = true;
        else if (argument == "--profiles")
            showProfiles = true;
        else if (argument == "--json")
        {
            // Recorded for the workers too, because each of them formats the output of its own
            // files.
            json = true;
            measurementOptions.add (argument);
        }
        else if (argument == "--overwrite")
            overwrite = true;
        else if (argument == "--tag" || argument == "--skip-tagged")
        {
            (argument == "--tag" ? tag : skipTagged) = true;
            // Workers read and write the tags themselves, so they need both switches.
            measurementOptions.add (argument);
        }
        else if (argument == "--album")
        {
            // Workers need to know of the album as well: JobRunner then leaves the verdict of
            // single files out of their status and adds their album share.
            album = true;
            measurementOptions.add (argument);
        }
        else if (valueOptions.contains (argument))
        {
            // Tested before the index moves on, so the value is known to exist when it is read.
            if (! hasValue)
                return fail (argument + " needs a value");
            // Steps over the value, which is taken as it stands even when it looks like an option:
            // "--csv --json" names a CSV file "--json".
            if (! parseValueOption (argument, arguments[++i]))
                return false;
        }
        else
            return fail ("unknown option " + argument);
    }

    // A worker gets its files as jobs on standard input, so files on its command line would be a
    // second, conflicting source.
    if (worker && ! files.isEmpty())
        return fail (juce::String (workerOption) + " measures the files its parent hands it");

    // Without files the run measures the built-in reference programme, which cannot be shared out.
    if (sharded && files.isEmpty())
        return fail ("--shard needs the files or folders to share out");

    // Tested after the loop, so --log may stand before --jack.
    if ((logFolder.isNotEmpty() || alarmLufs) && jackSources.isEmpty())
        return fail ("--log and --alarm go with --jack");

    if (! jackSources.isEmpty() && ! checkLiveLogging())
        return false;

    // Has to come before the report check below, which reads reportFile, and before the house
    // profiles and corrections are dealt with.
    findPaths();

    // A worker is given the report's path only as a sign to add page entries, so it does not test
    // the place again.
    if (reportFile != juce::File() && ! worker && ! canWriteReport())
        return false;

    // A worker takes the options its parent has checked already.
    return loadHouseProfiles() && settleDelivery() && (worker || checkCorrection());
}

// Resolves the paths as typed against the current folder. An option that was not given stays an
// empty File rather than becoming the working directory, since the rest of the program takes an
// empty File to mean "not asked for".
void MeasureArguments::findPaths()
{
    const auto find = [] (const juce::String& path) { return path.isEmpty() ? juce::File() : fromWorkingDirectory (path); };
    historyFile = find (historyPath);
    pictureFile = find (picturePath);
    csvFile = find (csvPath);
    reportFile = find (reportPath);
    copiesFolder = find (normalizeFolder);

    // Keeps the argument as written, for display and for recognising standard input, beside the
    // resolved location used for opening it.
    for (const auto& file : files)
        inputs.push_back ({ file, fromWorkingDirectory (file) });
}

juce::File MeasureArguments::fromWorkingDirectory (const juce::String& path)
{
    // An absolute path comes back unchanged, as getChildFile ignores the folder for those.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Records the options meant for workers first, then hands the value to the parser for that option.
// Recording a value before it is checked does no harm, because a refused one ends the parsing and
// no worker is started from it.
bool MeasureArguments::parseValueOption (const juce::String& option, const juce::String& value)
{
    // A worker is given the house profile file as this process found it.
    if (measurementValueOptions.contains (option))
        measurementOptions.addArray ({ option, option == "--profiles-file" ? fromWorkingDirectory (value).getFullPathName() : value });

    // Each number is checked against its own range, and the text passed along completes the
    // message, as in "--jobs takes a number of processes from 1 to ...".
    if (option == "--block")
        return parseWholeNumber (option, value, 1, maxBlockSize, "a number of frames", blockSize);
    if (option == "--width")
        return parseWholeNumber (option, value, minPictureWidth, maxPictureWidth, "the window width in pixels,", pictureWidth);
    if (option == "--jobs")
        return parseWholeNumber (option, value, 1, maxJobs, "a number of processes", jobs);
    // Target, ceiling and alarm share one parser and range; they differ in the optional they fill
    // and the unit in the message.
    if (option == "--target")
        return parseLevel (option, value, target);
    if (option == "--alarm")
        return parseLevel (option, value, alarmLufs);
    if (option == "--jack")
        return parseJackSources (value);
    if (option == "--ceiling")
        return parseLevel (option, value, ceiling);
    if (option == "--tolerance")
        return parseTolerance (value);
    // Two spellings of one option. The spelling used is kept, so that later messages can name what
    // was typed.
    if (option == "--preset" || option == "--profile")
        return parseProfile (option, value);
    if (option == "--shard")
        return parseShard (value);
    if (option == "--stream")
        return parseWholeNumber (option, value, 1, maxAudioStream, "the number of an audio stream,", audioStream);
    if (option == "--normalize-as")
        return parseLosslessFormat (value);
    if (option == workerOption)
        return parseWorkerParent (value);
    if (option == albumGainOption)
        return parseAlbumGain (value);
    if (option == albumReadingsOption)
        return parseAlbumReadings (value);
    if (option == "--layout")
        return parseChannelOrder (value);
    // The value carries no setting: workerArguments fills it with spaces. It has to be accepted
    // before the test for empty values and the path options below.
    if (option == measuringOption)
        return true;

    // What is left are options that name a file or folder. An empty value is refused because an
    // empty path means that the option was not given, so it would be dropped silently. The chain
    // at the end falls through to the history path, so a new path option needs its own arm there.
    if (value.isEmpty())
        return fail (option + " needs a file name");

    if (option == "--log")
    {
        // Stored as a full path at once, unlike the other paths, which findPaths resolves after
        // the loop.
        logFolder = fromWorkingDirectory (value).getFullPathName();
        return true;
    }

    // A worker only learns that the run writes a report: it adds each file's entry to its answers.
    if (option == "--report")
        measurementOptions.addArray ({ option, fromWorkingDirectory (value).getFullPathName() });

    (option == "--csv" ? csvPath : option == "--png" ? picturePath : option == "--normalize" ? normalizeFolder
        : option == "--profiles-file" ? profilesFile : option == "--report" ? reportPath : historyPath) = value;
    return true;
}

// Accepts a named order or a comma list of speakers. The channel count of the files is not known
// yet, so this checks only that the text makes sense in itself.
bool MeasureArguments::parseChannelOrder (const juce::String& text)
{
    const auto named = SpeakerLayout::isOrderName (text);
    // A list is tested against its own length: "L,R,C" has three entries and must parse as a
    // layout of three channels.
    const auto listed = juce::StringArray::fromTokens (text, ",", "").size();

    if (! named && SpeakerLayout::parse (text, listed).isEmpty())
        return fail ("--layout takes itu, film, 5.1.2, 5.1.4, 7.1.2, 7.1.4, 9.1.6 or a comma list of distinct speakers "
                     "(L, R, C, LFE, Ls, Rs, Lss, Rss, Lrs, Rrs, Lw, Rw, Lc, Rc, Cs, Ltf, Rtf, Ctf, Lts, Rts, Tc, Ltr, Rtr, Ctr), not "
                     + text.quoted());

    channelOrder = text;
    return true;
}

// Splits the ports at the commas and checks their number and that none is blank. Whether the ports
// exist is not looked at here.
bool MeasureArguments::parseJackSources (const juce::String& text)
{
    jackSources = juce::StringArray::fromTokens (text, ",", "");
    // Trimming lets "a:1, a:2" pass, and turns an entry of nothing but spaces into an empty one
    // that the next test finds.
    jackSources.trim();

    if (jackSources.isEmpty() || jackSources.contains ("") || jackSources.size() > SpeakerLayout::maxChannels)
        return fail ("--jack takes 1 to " + juce::String (SpeakerLayout::maxChannels)
                     + " JACK ports separated by commas (client:port, as jack_lsp lists them), not " + text.quoted());

    return true;
}

// Called only when --jack was given. A log folder is required, files are refused, and the number
// of sources must fit a layout.
bool MeasureArguments::checkLiveLogging()
{
    if (logFolder.isEmpty())
        return fail ("--jack needs --log DIR, the folder of the log");

    if (! files.isEmpty())
        return fail ("--jack measures its sources, not files");

    // The layout can be checked only now, as --layout and --jack may come in either order.
    // "--layout L,R" passes on its own, but with three sources it has to yield an order of three
    // channels, and the message depends on whether a layout was named.
    if (liveSpeakers().isEmpty())
        return fail (channelOrder.isEmpty() ? juce::String (jackSources.size()) + " sources make no layout the meter measures"
                                            : "--layout " + channelOrder.quoted() + " names no order of "
                                                  + juce::String (jackSources.size()) + " sources");

    return true;
}

// Without --layout, the number of sources alone picks the layout, by the default used for files.
// An empty layout means that none fits, which checkLiveLogging turns into an error.
SpeakerLayout MeasureArguments::liveSpeakers() const
{
    return channelOrder.isEmpty() ? SpeakerLayout::fileDefault (jackSources.size())
                                  : SpeakerLayout::parse (channelOrder, jackSources.size());
}

// Writes the result only on success, so a refused value leaves the default in place.
bool MeasureArguments::parseWholeNumber (const juce::String& option, const juce::String& text, int lowest, int highest,
                                         const juce::String& what, int& into)
{
    // Text that is not a number comes back as 0 and is refused by the range test, so this relies
    // on lowest being at least 1. A range that includes 0 would let "abc" pass as 0.
    const int value = wholeNumberOf (text);

    if (value < lowest || value > highest)
        return fail (option + " takes " + what + " from " + juce::String (lowest) + " to " + juce::String (highest)
                     + ", not " + text.quoted());

    into = value;
    return true;
}

// An empty losslessFormat means that none was chosen; checkCorrection relies on that to refuse
// --normalize-as without --normalize.
bool MeasureArguments::parseLosslessFormat (const juce::String& text)
{
    if (text != "flac" && text != "wav")
        return fail ("--normalize-as takes flac or wav, not " + text.quoted());

    losslessFormat = text;
    return true;
}

// Does not go through wholeNumberOf, which gives 0 both for "0" and for text that is no number.
// Nine digits at most again keep the id within an int.
bool MeasureArguments::parseWorkerParent (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 9)
        return fail (juce::String (workerOption) + " takes the process id of its parent");

    // From here on the process counts as a worker: parse then refuses files on the command line
    // and leaves out the report and correction checks.
    worker = true;
    workerParent = text.getIntValue();
    return true;
}

// Both limits are themselves allowed, and the same range holds for loudness and true peak. The
// level is set only when the text is accepted, so an empty optional still means that the option
// was not given.
bool MeasureArguments::parseLevel (const juce::String& option, const juce::String& text, std::optional<float>& level)
{
    const auto value = parseNumber (text);
    const auto unit = option == "--ceiling" ? " dBTP" : " LUFS";

    if (! value || *value < lowestLevel || *value > highestLevel)
        return fail (option + " takes a level from " + juce::String (lowestLevel, 0) + " to "
                     + juce::String (highestLevel, 0) + unit + ", not " + text.quoted());

    level = value;
    return true;
}

bool MeasureArguments::parseTolerance (const juce::String& text)
{
    const auto value = parseNumber (text);

    // Zero is refused along with negative numbers.
    if (! value || ! (*value > 0.0f))
        return fail ("--tolerance takes a positive number of LU, not " + text.quoted());

    tolerance = value;
    return true;
}

// Only remembers the name. A second profile is refused even when both options give the same name,
// as "--profile music --preset music" does.
bool MeasureArguments::parseProfile (const juce::String& option, const juce::String& text)
{
    if (profileOption.isNotEmpty())
        return fail (profileOption + " and " + option + " both name a profile: give one of them");

    // Checked against the table once a house profile file, wherever it stands, has been read.
    profileOption = option;
    profileName = text;
    return true;
}

// Adds the house profiles to the built-in table. It has to run before settleDelivery looks a name
// up, or a profile defined only in the house file would be reported as unknown.
bool MeasureArguments::loadHouseProfiles()
{
    if (profilesFile.isEmpty())
        return true;

    const auto refusal = profiles.addHouseFile (fromWorkingDirectory (profilesFile));
    // An empty refusal means success; otherwise fail stores the reason and supplies the false.
    return refusal.isEmpty() || fail ("--profiles-file: " + refusal);
}

bool MeasureArguments::parseShard (const juce::String& text)
{
    const auto parsed = FileShard::parse (text);

    if (! parsed)
        return fail ("--shard takes K/N, share K of N with 1 <= K <= N <= " + juce::String (FileShard::maxCount)
                     + ", not " + text.quoted());

    shard = *parsed;
    // Kept apart from the shard itself so that 1/1, which holds every file, still counts as given
    // when --shard is checked against the files and --album.
    sharded = true;
    return true;
}

// Reads the gain that workerArguments writes for a worker. Any finite number is taken, negative
// ones included, as no range applies here.
bool MeasureArguments::parseAlbumGain (const juce::String& text)
{
    const auto value = parseNumber (text);

    if (! value)
        return fail (juce::String (albumGainOption) + " takes a gain in dB, not " + text.quoted());

    albumGainDb = *value;
    return true;
}

// Reads the pair that workerArguments writes, loudness first: "-16.5,-1.2" gives -16.5 LUFS and
// -1.2 dBTP.
bool MeasureArguments::parseAlbumReadings (const juce::String& text)
{
    // Without a comma the second part is empty and is refused as no number; with a second comma it
    // is "b,c", which parseNumber does not read to its end and refuses too.
    const auto lufs = parseNumber (text.upToFirstOccurrenceOf (",", false, false));
    const auto truePeak = parseNumber (text.fromFirstOccurrenceOf (",", false, false));

    if (! lufs || ! truePeak)
        return fail (juce::String (albumReadingsOption) + " takes LUFS,DBTP, not " + text.quoted());

    // A fresh snapshot in which only these two readings are set; the others keep their defaults
    // and say nothing about the album.
    albumReadings = MeterSnapshot();
    albumReadings->integratedLufs = *lufs;
    albumReadings->truePeakMaxDbtp = *truePeak;
    return true;
}

// Brings target, profile, ceiling and tolerance together into one delivery target. It leaves
// delivery empty, and succeeds, when nothing asks for a check. Workers run it as well: they are
// given the same options and so arrive at the same target as their parent.
bool MeasureArguments::settleDelivery()
{
    if (target && profileOption.isNotEmpty())
        return fail ("--target and " + profileOption + " both set the target: give one of them");

    if (! target && profileOption.isEmpty())
    {
        // A limit without a target would have nothing to be checked against. When both are given,
        // the message names the ceiling.
        if (ceiling || tolerance)
            return fail (juce::String (ceiling ? "--ceiling" : "--tolerance") + " needs a target: add --target or --profile");
        return true;
    }

    const auto* profile = profiles.find (profileName);

    // A null profile is an error only when a name was given; with --target alone the defaults are
    // the starting point.
    if (profileOption.isNotEmpty() && profile == nullptr)
        return fail (profileOption + " takes one of " + profiles.names() + ", not " + profileName.quoted());

    // --ceiling and --tolerance override the profile's own.
    auto settled = profile != nullptr ? DeliveryTarget::fromProfile (*profile) : DeliveryTarget();

    if (target)
        settled.targetLufs = *target;

    // An option that was given wins, otherwise the number already there stays: a profile with
    // --ceiling -2 keeps its own target and tolerance and takes -2 as its ceiling.
    settled.ceilingDbtp = ceiling.value_or (settled.ceilingDbtp);
    settled.toleranceLu = tolerance.value_or (settled.toleranceLu);
    delivery = settled;
    return true;
}

// Tries the place without writing to it, so an existing report is left untouched until there is a
// new one. The messages quote the path as it was typed.
bool MeasureArguments::canWriteReport()
{
    // Found out before anything is measured: a run of hours must not end without its report.
    const auto folder = reportFile.getParentDirectory();

    if (reportFile.isDirectory())
        return fail ("--report " + reportPath.quoted() + " is a folder: name the page to write");

    if (! folder.isDirectory())
        return fail ("--report " + reportPath.quoted() + ": the folder " + folder.getFullPathName().quoted() + " does not exist");

    // The folder must be writable even when the page exists already, and an existing page must be
    // writable itself.
    if (! folder.hasWriteAccess() || (reportFile.exists() && ! reportFile.hasWriteAccess()))
        return fail ("--report " + reportPath.quoted() + ": cannot write there");

    return true;
}

// Checks the options around --normalize, --album, --tag and standard input against each other.
// Workers have to skip it: they are given --album and --overwrite but not --normalize, as each job
// names its corrected file, and would be refused here for options that were valid together in the
// parent.
bool MeasureArguments::checkCorrection()
{
    // Asked once, after findPaths has set the folder for the copies.
    const bool correcting = correctsFiles();

    if (correcting && ! delivery)
        return fail ("--normalize needs a target: add --target or --profile");

    if (normalizeFolder.isNotEmpty() && files.isEmpty())
        return fail ("--normalize needs the files or folders to correct");

    if (overwrite && ! correcting)
        return fail ("--overwrite only applies to the copies written by --normalize");

    // An album needs something to act on: copies that share a gain, or tags that carry the album's
    // values. Either one is enough.
    if (album && normalizeFolder.isEmpty() && ! tag)
        return fail ("--album gives the copies written by --normalize one gain, or with --tag writes album tags: add --normalize DIR or --tag");

    if (album && sharded)
        return fail ("--album cannot be used with --shard: the album's gain needs all its files in one run");
    if (losslessFormat.isNotEmpty() && ! correcting)
        return fail ("--normalize-as only applies to the copies written by --normalize");

    // Refuses "-" beside other files, and also "-" given twice.
    if (files.contains (standardInput) && files.size() > 1)
        return fail ("- (standard input) is measured on its own, without other files");

    // Tagging replaces a file and skipping reads its tags first; a stream offers neither.
    if (files.contains (standardInput) && (tag || skipTagged))
        return fail ("--tag and --skip-tagged need files: standard input cannot be tagged");

    if (files.contains (standardInput) && correcting)
        return fail ("--normalize cannot correct standard input: it can be read only once");

    return true;
}

// Takes the text only if all of it is one finite number. Results come back as an optional, so that
// 0 remains a valid value and does not double as the sign of a failure.
std::optional<float> MeasureArguments::parseNumber (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const float value = std::strtof (utf8.c_str(), &end);

    // The end pointer must reach the end of the text, or "12abc" would pass as 12. strtof also
    // reads "inf" and "nan" and overflows to infinity, so the result must be finite as well.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// The index and the count are those of the whole run, not of a shard, so that numbers stay the
// same however the run is shared out. The corrected file is left empty here and set by JobPlan.
MeasureArguments::OutputFiles MeasureArguments::outputFilesFor (int index, int fileCount) const
{
    return { numbered (historyFile, index, fileCount), numbered (pictureFile, index, fileCount), {} };
}

// Builds a worker's command line. It starts with the options that parse recorded and adds those
// settled by the parent. Files, --jobs, --csv and --shard are not among them: the parent shares
// out the work and hands over one job at a time, with its output paths.
juce::StringArray MeasureArguments::workerArguments (int titleLength) const
{
    juce::StringArray arguments (measurementOptions);
    // The parent's own process id; giving this option is also what makes the new process a worker.
    arguments.addArray ({ workerOption, juce::String ((int) ::getpid()) });

    // Added here because parse does not record it, and the worker needs it when it writes a
    // corrected copy.
    if (overwrite)
        arguments.add ("--overwrite");

    // Written with six decimals, so that what the worker reads back differs from the parent's
    // value by far less than the readings show.
    if (albumGainDb)
        arguments.addArray ({ albumGainOption, juce::String (*albumGainDb, 6) });

    if (albumReadings)
        arguments.addArray ({ albumReadingsOption, juce::String (albumReadings->integratedLufs, 6) + ","
                                                       + juce::String (albumReadings->truePeakMaxDbtp, 6) });

    // The value is a run of titleLength spaces, at least one, which the worker's parser accepts
    // without reading it.
    arguments.addArray ({ measuringOption, juce::String::repeatedString (" ", juce::jmax (1, titleLength)) });
    return arguments;
}

// Returns false in every case, so a caller can store the message and give up in one statement. A
// later call would replace the message, which is why callers return at once.
bool MeasureArguments::fail (const juce::String& message)
{
    error = message;
    return false;
}

// The help text is one string literal made of adjacent pieces, each ending its own line. The
// ranges and defaults in it are typed out, while the parsers check against constants, so a changed
// limit, option, output field or exit code has to be changed here too. The options a parent uses
// to talk to its workers are left out.
juce::String MeasureArguments::getUsage()
{
    return "usage: zevo-measure [options] [FILE or FOLDER...]\n"
           "       zevo-measure --jack PORT[,PORT...] --log DIR [--layout ORDER] [--alarm LUFS]\n"
           "  Renders each audio file (WAV, AIFF, FLAC, Ogg, and MP3, AAC, Opus, ALAC, WavPack,\n"
           "  AC-3 and the rest of what FFmpeg reads, in MP4, MOV, MKV, MXF, MPEG-TS ...)\n"
           "  through the ZEVO Loudness Meter as a host renders offline and prints its final\n"
           "  readings. - reads standard input. A folder stands for the audio files inside\n"
           "  it and its subfolders, in sorted order.\n"
           "  With no file it measures a built-in reference programme.\n"
           "  Every channel at a known speaker position is measured, weighed by that\n"
           "  position: mono, stereo, 5.x, 7.x, the beds 5.1.2, 5.1.4, 7.1.2, 7.1.4, 9.1.6,\n"
           "  3.0, quad, 6.1 and the like, in the channel order the file states (WAV\n"
           "  channel mask, FLAC, Ogg, FFmpeg's layout); without one, 5 channels are\n"
           "  L R C Ls Rs, 6 are L R C LFE Ls Rs and 8 are L R C LFE Lrs Rrs Lss Rss.\n"
           "Options:\n"
           "  --layout ORDER    the channels' order, for files that state none or a wrong one:\n"
           "                    itu (L R C LFE Ls Rs), film (L C R Ls Rs LFE), a bed 5.1.2,\n"
           "                    5.1.4, 7.1.2, 7.1.4 or 9.1.6 (L R C LFE Lss Rss Lrs Rrs Lw Rw\n"
           "                    Ltf Rtf Lts Rts Ltr Rtr, less what the bed lacks) or a comma\n"
           "                    list of L, R, C, LFE, Ls, Rs, Lss, Rss, Lrs, Rrs, Lw, Rw, Lc,\n"
           "                    Rc, Cs, Ltf, Rtf, Ctf, Lts, Rts, Tc, Ltr, Rtr, Ctr\n"
           "  --json            one JSON object per file, on one line\n"
           "  --block N         host block size in frames (1 to 65536, default 65536)\n"
           "  --history FILE    write the 100 ms history (time, momentary, short-term, true\n"
           "                    peak) as CSV; with several files, FILE-1.csv, FILE-2.csv, ...\n"
           "  --png FILE        write a picture of the meter's window showing the measurement;\n"
           "                    with several files, FILE-1.png, FILE-2.png, ...\n"
           "  --width W         width of the picture in pixels (936 to 1560, default 1040)\n"
           "  --csv FILE        write one row of readings and the verdict per file\n"
           "  --report FILE     write an HTML report of the run: one self-contained page with\n"
           "                    every file's verdict, readings, loudness history and overs\n"
           "  --jobs N          measure N files at a time (default: the number of cores)\n"
           "  --quiet           no progress line and no summary on stderr, only errors\n"
           "  --target LUFS     check each file: integrated loudness within the tolerance of\n"
           "                    LUFS (-70 to 0) and true peak not above the ceiling\n"
           "  --profile NAME    check against a delivery profile: its target, tolerance,\n"
           "                    ceiling and further rules (see --profiles)\n"
           "  --preset NAME     the same as --profile (music, voice, broadcast, loud, ...)\n"
           "  --profiles        list the profiles with their numbers and sources\n"
           "  --profiles-file FILE  add the profiles of a TOML file a facility keeps\n"
           "  --ceiling DBTP    the true-peak ceiling for the check (default -1.0, or the profile's)\n"
           "  --tolerance LU    how far the integrated loudness may lie from the target\n"
           "                    (default 1.0, or the profile's)\n"
           "  --normalize DIR   write each file corrected to the target under DIR (a folder's\n"
           "                    files at their paths within it): one gain, reduced where the\n"
           "                    true peak would pass the ceiling, nothing else changed; each\n"
           "                    copy is measured again and the check judges the copy\n"
           "  --overwrite       let --normalize replace copies that exist already\n"
           "  --album           give every file of --normalize one gain: the one that brings\n"
           "                    them together to the target, lowered where a file's true peak\n"
           "                    would pass the ceiling; reports the album's loudness. With\n"
           "                    the tags of --tag and no copies, write the album's gain and\n"
           "                    peak (ReplayGain) or gain (R128) into every file beside its own\n"
           "  --normalize-as F  write copies of lossy files (MP3, AAC, Opus, Vorbis, AC-3 ...)\n"
           "                    and of formats the tool cannot write back as F: flac (24-bit,\n"
           "                    dithered) or wav (32-bit float); without it they get no copy\n"
           "  --tag             write each file's readings into it: a bext chunk (WAV, BWF,\n"
           "                    RF64, BW64), ReplayGain 2.0 track gain and peak (FLAC, Ogg\n"
           "                    Vorbis, MP3, MP4/M4A, WavPack, APE, WAV, AIFF), R128 track gain\n"
           "                    (Opus); the file is replaced only once its audio reads back the\n"
           "                    same; with --normalize the copies carry their own readings\n"
           "  --skip-tagged     do not measure files that state their loudness already\n"
           "                    (bext, ReplayGain or R128 track gain)\n"
           "  --shard K/N       measure only share K of N of the files: every file whose\n"
           "                    position (from 0) modulo N is K-1, for running on N machines\n"
           "  --stream N        measure the N-th audio stream of each file (default 1)\n"
           "  --jack PORTS      log live input instead of measuring files: run as a JACK client\n"
           "                    with one input per source port (client:port, comma separated,\n"
           "                    the layout from their number as for files), connected to\n"
           "                    them and again whenever the server or a source comes back;\n"
           "                    runs until SIGTERM, SIGHUP opens the log files again\n"
           "  --log DIR         the folder of the live log: DAY.csv, a line per second (time,\n"
           "                    momentary_lufs, short_term_lufs, true_peak_dbtp,\n"
           "                    hour_integrated_lufs, alarm), and DAY-hours.csv, a line per\n"
           "                    UTC hour (hour, integrated_lufs, loudness_range_lu,\n"
           "                    max_true_peak_dbtp, max_short_term_lufs, silent_s, lost_s)\n"
           "  --alarm LUFS      mark a live log line ALARM when its short-term loudness passed LUFS\n"
           "  --version         print the versions of the tool and of the libraries it uses\n"
           "  -h, --help        print this help\n"
           "Output fields:\n"
           "  The table names each reading; --json and --csv give them in the fields below.\n"
           "  Levels are in LUFS, LU, dBTP or dBFS; one the meter shows as -inf is null in\n"
           "  JSON and empty in CSV.\n"
           "JSON fields (--json, one object per file and line):\n"
           "  file, sampleRate, channels, layout, channelLabels\n"
           "                    the file, its sample rate, its number of channels, its layout\n"
           "                    (mono, stereo, 5.0, 5.1, 7.0, 7.1, 5.1.2, 5.1.4, 7.1.2, 7.1.4,\n"
           "                    9.1.6, 3.0, quad, 6.0, 6.1, 7.1 wide or the labels) and its\n"
           "                    channels' labels\n"
           "  integratedLufs, loudnessRangeLu, loudnessRangeLowLufs, loudnessRangeHighLufs\n"
           "                    integrated loudness; loudness range and its low and high ends\n"
           "                    (10th and 95th percentile of the gated short-term loudness)\n"
           "  momentaryLufs, shortTermLufs, maxMomentaryLufs, maxShortTermLufs\n"
           "                    momentary and short-term loudness at the end, and their maxima\n"
           "  truePeakMaxDbtp, plrLu\n"
           "                    maximum true peak; PLR (true peak - integrated loudness)\n"
           "  samplePeakDbfs, rmsDbfs\n"
           "                    sample peak and RMS, one value per channel in the order of\n"
           "                    channelLabels\n"
           "  truePeakOvers, truePeakOverSeconds, overCeilingDbtp\n"
           "                    the 100 ms steps whose true peak passed the ceiling, the times\n"
           "                    of the first five, the ceiling they were counted against\n"
           "  loudnessRangeGatedSeconds, loudnessRangeNote\n"
           "                    seconds of gated audio behind the range; a note when under\n"
           "                    60 s leave the range not firm (else null)\n"
           "  measuredSeconds, historyCount\n"
           "                    seconds of audio measured; 100 ms history points kept\n"
           "  droppedFrames, invalidSamples, analysisFailed, damage\n"
           "                    frames the meter dropped; non-finite samples measured as 0;\n"
           "                    whether the analysis failed; why the file is damaged (or null)\n"
           "  codec, container  the file's codec and container\n"
           "  stated, statedDisagreements\n"
           "                    what the file states of its loudness (source: bext, ReplayGain\n"
           "                    or R128; lufs; truePeakDbtp), and each statement more than\n"
           "                    0.1 LU or 0.1 dB from the readings; with a target it fails\n"
           "  tagged, notTagged with --tag: what was written into the file, or why nothing\n"
           "                    was (else null)\n"
           "  skipped           with --skip-tagged, for a file passed over (its only field\n"
           "                    besides file): what it states already\n"
           "  profile, target, ceiling, tolerance\n"
           "                    with a target: the profile (null for --target) and the check's\n"
           "                    numbers\n"
           "  targetDeviationLu, truePeakOver, compliant\n"
           "                    integrated loudness - target (one decimal); whether the true\n"
           "                    peak passed the ceiling; whether the file passed\n"
           "  gainDb, gainLimitedByCeiling, output, notWritten\n"
           "                    with --normalize: the gain, whether the ceiling lowered it, and\n"
           "                    the copy (output: file, integratedLufs, truePeakMaxDbtp,\n"
           "                    targetDeviationLu, truePeakOver, compliant, verdict) or why\n"
           "                    none was written\n"
           "  album             with --album, a last line: files, integratedLufs,\n"
           "                    truePeakMaxDbtp, gainDb, gainLimitedByCeiling,\n"
           "                    outputIntegratedLufs, outputTruePeakMaxDbtp, targetDeviationLu,\n"
           "                    compliant and verdict of the files taken together\n"
           "CSV columns (--csv, one row per file, unreadable ones included):\n"
           "  file, duration_s, integrated_lufs, loudness_range_lu, range_low_lufs,\n"
           "  range_high_lufs, true_peak_dbtp, max_momentary_lufs, max_short_term_lufs,\n"
           "  verdict, plr_lu, true_peak_overs, first_overs_s, range_note, codec, container,\n"
           "  layout, channels, sample_peak_dbfs, rms_dbfs, stated_bext_lufs,\n"
           "  stated_replaygain_lufs, stated_r128_lufs, stated_disagreement: the JSON fields\n"
           "  of the same meaning; channels holds the labels, the two levels one value per\n"
           "  channel separated by spaces; stated_disagreement the disagreements joined by\n"
           "  \"; \"; verdict is PASS, FAIL: reason, DAMAGED: reason, ERROR:\n"
           "  reason or ANALYSIS ERROR: reason. With --normalize also gain_db,\n"
           "  gain_limited_by_ceiling (yes or no), output_file, output_integrated_lufs,\n"
           "  output_true_peak_dbtp and output_verdict.\n"
           "History columns (--history, one row per 100 ms of audio):\n"
           "  time_s, momentary_lufs, short_term_lufs, true_peak_dbtp\n"
           "Exit status: 0 all measured (and all passed), 1 a file could not be read, is damaged,\n"
           "             has channels at unknown positions or could not be tagged,\n"
           "             2 usage error, 3 the analysis failed,\n"
           "             4 all measured but a file failed the check (1 and 3 take precedence),\n"
           "             5 the live input could not be logged (no JACK server, an unknown port,\n"
           "             a log folder that cannot be written).\n";
}
