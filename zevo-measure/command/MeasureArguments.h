#pragma once

#include "analysis/SpeakerLayout.h"
#include "folder/FileShard.h"
#include "folder/InputFile.h"
#include "meter/WindowSize.h"
#include "profiles/DeliveryTarget.h"
#include "profiles/ProfileTable.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The command line of zevo-measure: options first or mixed with the files. */
class MeasureArguments
{
public:
    // The readings do not depend on the host block size; the largest block
    // hands audio to the analysis least often.
    static constexpr int defaultBlockSize = 65536;
    static constexpr int maxBlockSize = 65536;
    static constexpr int defaultPictureWidth = WindowSize::designWidth;
    static constexpr int minPictureWidth = WindowSize::minWidth;
    static constexpr int maxPictureWidth = WindowSize::maxWidth;
    static constexpr int maxJobs = 64;
    static constexpr int maxAudioStream = 999;

    /** The file name that stands for the standard input. */
    static constexpr const char* standardInput = "-";
    /** The range of --target (LUFS) and --ceiling (dBTP). */
    static constexpr float lowestLevel = -70.0f;
    static constexpr float highestLevel = 0.0f;

    /** The internal option that makes the tool a worker process measuring the
        files its parent hands it, one after another, while the parent runs
        several such workers at a time; its value is the parent's process id. */
    static constexpr const char* workerOption = "--worker";

    /** The internal option whose value is where a worker's command line shows
        the file it measures: the worker writes each file's name over it. */
    static constexpr const char* measuringOption = "--measuring";

    /** The internal option that gives a worker the one gain of an album for
        the corrected copies it writes, in dB. */
    static constexpr const char* albumGainOption = "--album-gain";

    /** The internal option that gives a worker the album's loudness and true
        peak for the album tags it writes: "LUFS,DBTP". */
    static constexpr const char* albumReadingsOption = "--album-readings";

    /** Reads the arguments after the program name. Returns false for a usage
        error, which is then described by getError(). */
    bool parse (const juce::StringArray& arguments);

    const juce::String& getError() const { return error; }
    static juce::String getUsage();

    /** Where one file's history, picture and corrected copy go; empty where
        they were not asked for. */
    struct OutputFiles
    {
        juce::File history, picture, corrected;
    };

    /** The output files of file number index (from 0) of fileCount: with
        several files, FILE-1.ext, FILE-2.ext, ... */
    OutputFiles outputFilesFor (int index, int fileCount) const;

    /** The arguments that make a worker process measure the files it is
        handed exactly as these arguments ask; its command line keeps room
        for a file name of titleLength bytes. */
    juce::StringArray workerArguments (int titleLength) const;

    bool showHelp = false;
    /** --profiles: list the delivery profiles instead of measuring. */
    bool showProfiles = false;
    bool showVersion = false;
    bool json = false;
    /** No progress line and no summary of a run over several files. */
    bool quiet = false;
    bool worker = false;
    int workerParent = 0;
    int blockSize = defaultBlockSize;
    int jobs = juce::SystemStats::getNumCpus();
    /** The paths of the options as given; each is found from the working
        directory once, when the arguments are read, as the file below. */
    juce::String historyPath;
    juce::String picturePath;
    juce::String csvPath;
    juce::String reportPath;
    juce::String normalizeFolder;
    juce::File historyFile, pictureFile, csvFile, reportFile, copiesFolder;

    int pictureWidth = defaultPictureWidth;
    /** --layout: the order of the files' channels, "itu", "film" or a comma list of speakers. */
    juce::String channelOrder;
    std::optional<DeliveryTarget> delivery;
    ProfileTable profiles;
    bool overwrite = false;
    /** --tag: write each file's readings into it (a --normalize copy's into the copy). */
    bool tag = false;
    /** --skip-tagged: files that state their loudness already are not measured. */
    bool skipTagged = false;
    /** --album: one gain for every file of the run. */
    bool album = false;
    /** The album's gain, given to a worker that writes one of its copies. */
    std::optional<double> albumGainDb;
    /** The album's readings (integrated loudness, true peak), given to a worker that tags one of its files. */
    std::optional<MeterSnapshot> albumReadings;
    /** Which audio stream of each file is measured, from 1. */
    int audioStream = 1;
    /** "flac" or "wav": the format of the copies of files that cannot be
        written back in their own format; empty when they get none. */
    juce::String losslessFormat;
    FileShard shard;
    /** The files and folders as given, and the same found from the working directory. */
    juce::StringArray files;
    std::vector<InputFile> inputs;

    /** --jack: the JACK ports whose live input is logged; none for files. */
    juce::StringArray jackSources;
    /** --log: the live log's folder, found from the working directory. */
    juce::String logFolder;
    /** --alarm: the short-term loudness that marks a live log line. */
    std::optional<float> alarmLufs;

    /** Whether the tool logs live input rather than measuring files. */
    bool logsLive() const { return ! jackSources.isEmpty(); }

    /** The order of the live sources: --layout, or the one of files with that many channels. */
    SpeakerLayout liveSpeakers() const;

    /** Whether the run writes the HTML report, for which each file's report carries its entry. */
    bool writesReport() const { return reportPath.isNotEmpty(); }

    /** Whether --album writes album tags into the files rather than corrected copies. */
    bool tagsAlbum() const { return album && tag && ! correctsFiles(); }

    /** Whether the run writes corrected copies (--normalize). */
    bool correctsFiles() const { return normalizeFolder.isNotEmpty(); }

private:
    bool fail (const juce::String& message);
    bool parseValueOption (const juce::String& option, const juce::String& value);
    bool parseWholeNumber (const juce::String& option, const juce::String& text, int lowest, int highest,
                           const juce::String& what, int& into);
    bool parseWorkerParent (const juce::String& text);
    bool parseLevel (const juce::String& option, const juce::String& text, std::optional<float>& level);
    bool parseTolerance (const juce::String& text);
    bool parseProfile (const juce::String& option, const juce::String& text);
    bool loadHouseProfiles();
    bool parseShard (const juce::String& text);
    bool parseAlbumGain (const juce::String& text);
    bool parseAlbumReadings (const juce::String& text);
    bool parseLosslessFormat (const juce::String& text);
    bool parseChannelOrder (const juce::String& text);
    bool parseJackSources (const juce::String& text);
    bool checkLiveLogging();
    bool settleDelivery();
    bool checkCorrection();
    bool canWriteReport();
    void findPaths();
    static std::optional<float> parseNumber (const juce::String& text);
    static juce::File fromWorkingDirectory (const juce::String& path);

    std::optional<float> target, ceiling, tolerance;
    bool sharded = false;
    juce::String profileOption, profileName, profilesFile;
    juce::StringArray measurementOptions;
    juce::String error;
};
