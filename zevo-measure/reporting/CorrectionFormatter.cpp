/*
 * Puts the gain one file got, and the readings of its corrected copy, into JSON fields, table rows
 * and CSV fields. Each form has two courses: with a copy it shows the copy's readings and verdict,
 * without one it gives the reason from notWritten. copyVerdict() supplies the verdict's wording to
 * all three, so they agree. The JSON and CSV results are pieces for the caller to add to a larger
 * object or row, not complete documents.
 */
#include "CorrectionFormatter.h"

#include "ResultFormatter.h"

namespace
{
    constexpr int levelDecimals = 2;
    // Must equal the number of names in csvHeader() and of fields in toCsvFields().
    constexpr int csvColumns = 6;

    juce::String jsonBool (bool value)
    {
        return value ? "true" : "false";
    }

    juce::String jsonText (const juce::String& text)
    {
        return juce::JSON::toString (juce::var (text));
    }
}

// Keeps a reference, so the target must outlive the formatter.
CorrectionFormatter::CorrectionFormatter (const DeliveryTarget& deliveryToMeet)
    : delivery (deliveryToMeet)
{
}

juce::StringArray CorrectionFormatter::toJsonFields (const FileCorrection& correction) const
{
    const auto& gain = correction.gain;
    // A missing gain is null in JSON, but its limited flag is still written, as false.
    juce::StringArray fields { "\"gainDb\":" + (gain ? ResultFormatter::jsonNumber (gain->gainDb, levelDecimals) : juce::String ("null")),
                               "\"gainLimitedByCeiling\":" + jsonBool (gain && gain->limitedByCeiling) };

    if (! correction.output)
    {
        fields.addArray ({ "\"output\":null", "\"notWritten\":" + jsonText (correction.notWritten) });
        return fields;
    }

    const auto& copy = *correction.output;
    // Judged here for the deviation and the flags; copyVerdict() judges the same snapshot again
    // for the text.
    const auto verdict = delivery.judge (copy.snapshot);
    juce::StringArray output { "\"file\":" + jsonText (copy.name),
                               "\"integratedLufs\":" + ResultFormatter::jsonNumber (copy.snapshot.integratedLufs, levelDecimals),
                               "\"truePeakMaxDbtp\":" + ResultFormatter::jsonNumber (copy.snapshot.truePeakMaxDbtp, levelDecimals),
                               "\"targetDeviationLu\":" + ResultFormatter::jsonNumber (verdict.deviationLu, 1),
                               "\"truePeakOver\":" + jsonBool (verdict.truePeakOver),
                               "\"compliant\":" + jsonBool (verdict.compliant),
                               "\"verdict\":" + jsonText (copyVerdict (correction)) };
    fields.add ("\"output\":{" + output.joinIntoString (",") + "}");
    return fields;
}

juce::String CorrectionFormatter::toTableRows (const FileCorrection& correction) const
{
    const auto gainRow = ResultFormatter::tableRow ("Gain", gainText (correction));

    // Returns before the copy is touched, since copyVerdict() needs an output.
    if (! correction.output)
        return gainRow + ResultFormatter::tableRow ("Copy", "not written: " + correction.notWritten);

    const auto& copy = *correction.output;
    return gainRow
           + ResultFormatter::tableRow ("Copy", copy.name)
           + ResultFormatter::tableRow ("Copy reads", ResultFormatter::reading (copy.snapshot.integratedLufs, 1) + " LUFS, true peak "
                                                          + ResultFormatter::reading (copy.snapshot.truePeakMaxDbtp, 1) + " dBTP")
           + ResultFormatter::tableRow ("Copy verdict", copyVerdict (correction));
}

juce::String CorrectionFormatter::csvHeader()
{
    // The order is that of toCsvFields(); a column added to one must be added to the other and
    // counted in csvColumns.
    return "gain_db,gain_limited_by_ceiling,output_file,output_integrated_lufs,output_true_peak_dbtp,output_verdict";
}

juce::String CorrectionFormatter::toCsvFields (const FileCorrection* correction) const
{
    // Six empty fields need five commas, so the empty string is padded to ",,,,,".
    if (correction == nullptr)
        return juce::String().paddedRight (',', csvColumns - 1);

    const auto& gain = correction->gain;
    juce::StringArray fields { gain ? ResultFormatter::csvNumber (gain->gainDb, levelDecimals) : juce::String(),
                               gain && gain->limitedByCeiling ? "yes" : "no" };

    if (correction->output)
    {
        const auto& copy = *correction->output;
        // These four fields and the two above make six, and the other branch adds four as well, so
        // rows keep their width.
        fields.addArray ({ ResultFormatter::csvField (copy.name),
                           ResultFormatter::csvNumber (copy.snapshot.integratedLufs, levelDecimals),
                           ResultFormatter::csvNumber (copy.snapshot.truePeakMaxDbtp, levelDecimals),
                           ResultFormatter::csvField (copyVerdict (*correction)) });
    }
    else
    {
        // File, loudness and true peak stay empty, and the reason goes into the verdict column.
        const juce::String noCopy;
        fields.addArray ({ noCopy, noCopy, noCopy, ResultFormatter::csvField ("NOT WRITTEN: " + correction->notWritten) });
    }

    return fields.joinIntoString (",");
}

// The correction must have an output. Its gain is read only when the copy fails, and must be set
// then.
juce::String CorrectionFormatter::copyVerdict (const FileCorrection& correction) const
{
    auto verdict = delivery.judge (correction.output->snapshot);

    if (! verdict.compliant && correction.gain->limitedByCeiling)
        verdict.reason << ": " << correction.gain->ceilingText (delivery);

    return ResultFormatter::verdictText (verdict);
}

juce::String CorrectionFormatter::gainText (const FileCorrection& correction) const
{
    const auto& gain = correction.gain;

    if (! gain)
        return "none";

    if (! gain->limitedByCeiling)
        return gain->text();

    // With a copy the bracket starts with what was reached, as in "(reached -15.2 LUFS: ",
    // followed by the ceiling text. Without a copy it holds the ceiling text alone.
    const auto reached = correction.output ? "reached " + ResultFormatter::reading (correction.output->snapshot.integratedLufs, 1) + " LUFS: "
                                           : juce::String();
    return gain->text() + " (" + reached + gain->ceilingText (delivery) + ")";
}
