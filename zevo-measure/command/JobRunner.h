#pragma once

#include "Job.h"
#include "correcting/FileCorrection.h"
#include "measuring/OfflineMeasurement.h"
#include "reporting/FileReport.h"
#include "tagging/FileTagger.h"

/** Runs one job as the arguments ask: reads what the file states of its
    loudness (and passes over it with --skip-tagged when it states some),
    measures the file (standard input, or the built-in reference programme
    for a job without a file), writes its corrected copy and measures that
    again, writes the readings into the file or its copy (--tag), writes its
    history and picture files, and gives what is to be printed of it and its
    exit status. */
class JobRunner
{
public:
    /** analysis says where each file's audio is analysed. */
    explicit JobRunner (const MeasureArguments&, OfflineMeasurement::Analysis analysis = OfflineMeasurement::Analysis::onItsOwnThread);

    /** onProgress is told how far the measurement of the file has come. */
    FileReport run (const Job&, OfflineMeasurement::ProgressCallback onProgress = {}) const;

    /** The report of a job whose measuring process ended as the failure says. */
    FileReport failed (const Job&, const juce::String& failure) const;

private:
    MeasurementResult measure (const Job&, const OfflineMeasurement&) const;
    FileReport skipped (const Job&, const StatedLoudness&) const;
    std::optional<FileTagger::Outcome> tag (const Job&, const MeasurementResult&, const FileCorrection*) const;
    FileReport reportOn (const MeasurementResult&, const FileCorrection*, const std::optional<FileTagger::Outcome>&, const Job&) const;
    static void addTagging (const FileTagger::Outcome&, FileReport&, juce::String& tableRows, juce::StringArray& jsonFields);
    juce::String csvRowFor (const MeasurementResult&, const FileCorrection*, const Job&) const;
    static std::optional<FileReport::AlbumShare> albumShareOf (const MeasurementResult*);
    static bool writeHistory (const juce::File& historyFile, const MeasurementResult&, FileReport&);
    static bool writePicture (const juce::File& pictureFile, int width, const DeliveryTarget*, const MeasurementResult&, FileReport&);

    const MeasureArguments& arguments;
    const DeliveryTarget* delivery;
    OfflineMeasurement::Analysis analysis;
};
