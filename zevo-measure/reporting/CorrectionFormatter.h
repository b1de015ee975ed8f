#pragma once

#include "profiles/DeliveryTarget.h"
#include "correcting/FileCorrection.h"

/** Turns the correction of one file by zevo-measure --normalize into the texts
    printed and written beside its readings. */
class CorrectionFormatter
{
public:
    explicit CorrectionFormatter (const DeliveryTarget&);

    /** The JSON fields gainDb, gainLimitedByCeiling and output (the copy's
        path, readings and verdict, or null with the reason in notWritten). */
    juce::StringArray toJsonFields (const FileCorrection&) const;

    /** Rows of the table: the gain, and the copy or why none was written. */
    juce::String toTableRows (const FileCorrection&) const;

    /** The columns added to the CSV summary, and their fields for one file
        (all empty for a file that was not measured). */
    static juce::String csvHeader();
    juce::String toCsvFields (const FileCorrection*) const;

    /** PASS, or FAIL with the reason, naming the ceiling when it limited the gain. */
    juce::String copyVerdict (const FileCorrection&) const;

private:
    juce::String gainText (const FileCorrection&) const;

    const DeliveryTarget& delivery;
};
