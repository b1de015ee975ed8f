/*
 * Formats a finished MeasurementResult as one-line JSON, a table for reading, a CSV of its
 * history, or an error line. The functions keep no state and write nothing themselves; they return
 * strings for the caller to print or save. Silence and missing readings arrive as non-finite
 * numbers, and each format shows them its own way: null in JSON, a minus infinity sign in the
 * table, an empty field in the CSV. JSON and CSV levels keep two decimals, the table one.
 */
#include "ResultFormatter.h"

#include <cmath>

namespace
{
    constexpr int levelDecimals = 2;

    juce::String tableRow (const juce::String& caption, const juce::String& value)
    {
        // Values line up after 2 + 18 characters. Padding does not shorten, so a caption longer
        // than 18 characters would push its value out of the column.
        return "  " + caption.paddedRight (' ', 18) + value + "\n";
    }
}

juce::String ResultFormatter::jsonNumber (double value, int decimals)
{
    // JSON has no notation for infinity or NaN, so printing them as numbers would make the whole
    // object unparsable.
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null");
}

juce::String ResultFormatter::jsonPair (const float (&values)[2])
{
    return "[" + jsonNumber (values[0], levelDecimals) + "," + jsonNumber (values[1], levelDecimals) + "]";
}

juce::String ResultFormatter::toJson (const MeasurementResult& result)
{
    const auto& s = result.snapshot;
    juce::StringArray fields;
    // The value goes in as it is, without quoting or escaping, so the caller must pass text that
    // is already valid JSON.
    auto add = [&fields] (const char* key, const juce::String& value) { fields.add ("\"" + juce::String (key) + "\":" + value); };

    // A file name may contain quotes or backslashes; JSON::toString adds the surrounding quotes
    // and escapes them.
    add ("file", juce::JSON::toString (juce::var (result.name)));
    add ("sampleRate", jsonNumber (result.sampleRate, 0));
    add ("channels", juce::String (result.channels));
    add ("momentaryLufs", jsonNumber (s.momentaryLufs, levelDecimals));
    add ("shortTermLufs", jsonNumber (s.shortTermLufs, levelDecimals));
    add ("integratedLufs", jsonNumber (s.integratedLufs, levelDecimals));
    add ("loudnessRangeLu", jsonNumber (s.loudnessRangeLu, levelDecimals));
    add ("truePeakMaxDbtp", jsonNumber (s.truePeakMaxDbtp, levelDecimals));
    add ("maxMomentaryLufs", jsonNumber (s.maxMomentaryLufs, levelDecimals));
    add ("maxShortTermLufs", jsonNumber (s.maxShortTermLufs, levelDecimals));
    // Both array entries are written even for a mono file, while the table shows only the first
    // one then.
    add ("samplePeakDbfs", jsonPair (s.samplePeakDbfs));
    add ("rmsDbfs", jsonPair (s.rmsDbfs));
    add ("measuredSeconds", jsonNumber (s.measuredSeconds, 3));
    add ("droppedFrames", juce::String (result.droppedFrames));
    add ("invalidSamples", juce::String (result.invalidSamples));
    add ("analysisFailed", result.analysisFailed ? "true" : "false");
    add ("historyCount", juce::String (result.historyCount));

    return "{" + fields.joinIntoString (",") + "}";
}

juce::String ResultFormatter::reading (double value, int decimals)
{
    // The sign is not ASCII, so it has to be decoded as UTF-8 explicitly; juce::String expects
    // plain ASCII from a bare literal.
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String::fromUTF8 ("−∞");
}

juce::String ResultFormatter::statusText (const MeasurementResult& result)
{
    // Only the first problem that applies is shown, in this order. With 3 dropped frames and 5
    // invalid samples the table says "BUFFER FULL (3 frames dropped)"; the JSON still carries both
    // counts.
    if (result.analysisFailed)
        return "ANALYSIS ERROR";
    if (result.droppedFrames > 0)
        return "BUFFER FULL (" + juce::String (result.droppedFrames) + " frames dropped)";
    if (result.invalidSamples > 0)
        return "INVALID INPUT (" + juce::String (result.invalidSamples) + " samples measured as 0)";
    return "OK";
}

juce::String ResultFormatter::toTable (const MeasurementResult& result)
{
    const auto& s = result.snapshot;
    const bool stereo = result.channels == 2;
    // Stereo gives a pair such as "-3.2 / -4.0"; mono gives the first entry alone.
    auto levels = [&] (const float (&values)[2])
    {
        return stereo ? reading (values[0], 1) + " / " + reading (values[1], 1) : reading (values[0], 1);
    };

    return result.name + "\n"
           + tableRow ("Format", juce::String (result.sampleRate, 0) + " Hz, " + (stereo ? "stereo" : "mono"))
           + tableRow ("Measured", juce::String (s.measuredSeconds, 1) + " s")
           + tableRow ("Integrated", reading (s.integratedLufs, 1) + " LUFS")
           + tableRow ("Loudness range", reading (s.loudnessRangeLu, 1) + " LU")
           + tableRow ("True peak max", reading (s.truePeakMaxDbtp, 1) + " dBTP")
           + tableRow ("Momentary", reading (s.momentaryLufs, 1) + " LUFS (max " + reading (s.maxMomentaryLufs, 1) + ")")
           + tableRow ("Short-term", reading (s.shortTermLufs, 1) + " LUFS (max " + reading (s.maxShortTermLufs, 1) + ")")
           + tableRow (stereo ? "Sample peak L/R" : "Sample peak", levels (s.samplePeakDbfs) + " dBFS")
           + tableRow (stereo ? "RMS L/R" : "RMS", levels (s.rmsDbfs) + " dBFS")
           + tableRow ("Status", statusText (result));
}

juce::String ResultFormatter::toHistoryCsv (const MeasurementResult& result)
{
    juce::String csv ("time_s,momentary_lufs,short_term_lufs\n");

    // An empty field keeps three columns in each row: a first point without either loudness
    // becomes "0.1,,".
    for (const auto& point : result.history)
        csv << juce::String (point.seconds, 1) << ","
            << (std::isfinite (point.momentaryLufs) ? juce::String (point.momentaryLufs, levelDecimals) : juce::String()) << ","
            << (std::isfinite (point.shortTermLufs) ? juce::String (point.shortTermLufs, levelDecimals) : juce::String()) << "\n";

    return csv;
}

juce::String ResultFormatter::toErrorLine (const MeasurementResult& result)
{
    // A failed analysis reads "a.wav: ANALYSIS ERROR: the analysis stopped", an unreadable file
    // just "a.wav: no such file".
    const auto kind = result.outcome == MeasurementResult::Outcome::analysisFailed ? "ANALYSIS ERROR: " : "";
    return result.name + ": " + kind + result.problem;
}
