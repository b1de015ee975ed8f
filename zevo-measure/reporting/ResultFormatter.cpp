/*
 * Turns a finished measurement into JSON, a text table, CSV rows, a history CSV or an error line.
 * The methods are static and keep no state, so each text depends only on its arguments. The number
 * helpers differ in what a value that is not finite becomes: null in JSON, −∞ in the table, an
 * empty field in CSV. The pass or fail decision for JSON, table and CSV comes from verdictOf,
 * which joins the target's judgement with damage and with wrongly stated loudness. CSV rows carry
 * no column names, so csvHeader and both branches of toCsvRow must keep the same order.
 */
#include "ResultFormatter.h"

#include "measuring/QcDetails.h"
#include "profiles/LevelText.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int levelDecimals = 2;
    // These four counts fill the empty fields in the row of an unreadable file. With the name, the
    // verdict, the codec and the container they make 1 + 8 + 1 + 4 + 2 + 4 + 4 = 24 columns, as in
    // csvHeader; a new column must be counted here too.
    constexpr int csvReadingColumns = 8;
    constexpr int csvQcColumns = 4;
    constexpr int csvChannelColumns = 4;
    constexpr int csvStatedColumns = 4;
    // The order is that of the stated_ columns in csvHeader, and the spelling must equal the
    // source of a statement exactly, or its column stays empty.
    const char* const statedSources[] { "bext", "ReplayGain", "R128" };

    // Without a delivery target the default ceiling is used, so the details can be given for every
    // measured file. toJson writes the ceiling used beside the overs.
    QcDetails qcDetailsOf (const MeasurementResult& result, const DeliveryTarget* delivery)
    {
        return QcDetails::of (result, delivery != nullptr ? delivery->ceilingDbtp : DeliveryTarget::defaultCeilingDbtp);
    }

    // The separator depends on the text around it: a comma inside a JSON array, a space in CSV,
    // where a comma would start a new column.
    juce::String overSecondsText (const QcDetails& qc, const char* separator)
    {
        juce::StringArray seconds;
        for (const auto time : qc.firstOverSeconds)
            seconds.add (LevelText::number (time, 1));
        return seconds.joinIntoString (separator);
    }

    /** A channel's level; negative infinity for a channel the file does not have. */
    float levelOf (const std::vector<float>& levels, int channel)
    {
        // Only the upper end is checked; the callers count channels up from 0.
        return channel < (int) levels.size() ? levels[(size_t) channel] : MeterSnapshot::negativeInfinity;
    }

    // Empty text becomes null, so a reader can tell a missing codec or note from a real one. Other
    // text is quoted and escaped by JUCE.
    juce::String jsonText (const juce::String& text)
    {
        return text.isEmpty() ? juce::String ("null") : juce::JSON::toString (juce::var (text));
    }
}

// Two spaces and a caption padded to 18 characters put the values at the 21st character. Padding
// never shortens, so a longer caption would push its value out of line. An empty caption continues
// the row above.
juce::String ResultFormatter::tableRow (const juce::String& caption, const juce::String& value)
{
    return "  " + caption.paddedRight (' ', 18) + value + "\n";
}

// JSON has no notation for infinity or NaN, so writing them as numbers would make the whole object
// unreadable to a parser.
juce::String ResultFormatter::jsonNumber (double value, int decimals)
{
    return std::isfinite (value) ? LevelText::number (value, decimals) : juce::String ("null");
}

// A mono file gives 2, and its second level, which levelOf finds missing, becomes null; a file
// with six channels gives 6. JSON readers can thus count on at least two entries.
int ResultFormatter::levelCount (const MeasurementResult& result)
{
    return std::max (2, result.channels);
}

// The labels follow the order of the speakers in the layout. tableLevels pairs them with levels by
// index, so both must be in the same order.
juce::StringArray ResultFormatter::channelLabels (const MeasurementResult& result)
{
    juce::StringArray labels;

    for (int c = 0; c < result.speakers.size(); ++c)
        labels.add (SpeakerLayout::labelOf (result.speakers[c]));

    return labels;
}

juce::String ResultFormatter::jsonLevels (const MeasurementResult& result, const std::vector<float>& values)
{
    juce::StringArray numbers;

    for (int c = 0; c < levelCount (result); ++c)
        numbers.add (jsonNumber (levelOf (values, c), levelDecimals));

    return "[" + numbers.joinIntoString (",") + "]";
}

juce::String ResultFormatter::tableLevels (const MeasurementResult& result, const std::vector<float>& values)
{
    // Mono gives one bare value and stereo two with a slash, matching the L/R captions in toTable.
    // Other layouts need a label before each value, as the caption no longer tells the channels
    // apart.
    if (result.channels <= 2)
        return result.channels == 2 ? reading (levelOf (values, 0), 1) + " / " + reading (levelOf (values, 1), 1)
                                    : reading (levelOf (values, 0), 1);

    const auto labels = channelLabels (result);
    juce::StringArray levels;

    for (int c = 0; c < result.channels; ++c)
        levels.add (labels[c] + " " + reading (levelOf (values, c), 1));

    return levels.joinIntoString (", ");
}

// Unlike the JSON array, a mono file gives a single value here. The values are joined by spaces so
// that all channels stay in one CSV column.
juce::String ResultFormatter::csvLevels (const MeasurementResult& result, const std::vector<float>& values)
{
    juce::StringArray numbers;

    for (int c = 0; c < result.channels; ++c)
        numbers.add (csvNumber (levelOf (values, c), levelDecimals));

    return numbers.joinIntoString (" ");
}

juce::String ResultFormatter::toJson (const MeasurementResult& result, const DeliveryTarget* delivery, const juce::StringArray& moreFields)
{
    const auto& s = result.snapshot;
    juce::StringArray fields;
    // The value is inserted as it stands, so it must already be valid JSON: a number, null, true,
    // false, an array or a quoted string.
    auto add = [&fields] (const char* key, const juce::String& value) { fields.add ("\"" + juce::String (key) + "\":" + value); };

    add ("file", juce::JSON::toString (juce::var (result.name)));
    add ("sampleRate", jsonNumber (result.sampleRate, 0));
    add ("channels", juce::String (result.channels));
    add ("layout", juce::JSON::toString (juce::var (result.speakers.getName())));
    // The last argument asks JUCE for a single line; by default it spreads an array over several,
    // which would break the promise of one object per line.
    add ("channelLabels", juce::JSON::toString (juce::var (channelLabels (result)), true));
    add ("momentaryLufs", jsonNumber (s.momentaryLufs, levelDecimals));
    add ("shortTermLufs", jsonNumber (s.shortTermLufs, levelDecimals));
    add ("integratedLufs", jsonNumber (s.integratedLufs, levelDecimals));
    add ("loudnessRangeLu", jsonNumber (s.loudnessRangeLu, levelDecimals));
    add ("loudnessRangeLowLufs", jsonNumber (result.rangeBounds.lowLufs, levelDecimals));
    add ("loudnessRangeHighLufs", jsonNumber (result.rangeBounds.highLufs, levelDecimals));
    add ("truePeakMaxDbtp", jsonNumber (s.truePeakMaxDbtp, levelDecimals));
    add ("maxMomentaryLufs", jsonNumber (s.maxMomentaryLufs, levelDecimals));
    add ("maxShortTermLufs", jsonNumber (s.maxShortTermLufs, levelDecimals));
    add ("samplePeakDbfs", jsonLevels (result, result.samplePeakDbfs));
    add ("rmsDbfs", jsonLevels (result, result.rmsDbfs));
    add ("measuredSeconds", jsonNumber (s.measuredSeconds, 3));
    add ("droppedFrames", juce::String (result.droppedFrames));
    add ("invalidSamples", juce::String (result.invalidSamples));
    add ("analysisFailed", result.analysisFailed ? "true" : "false");
    add ("historyCount", juce::String (result.historyCount));
    add ("damage", isDamaged (result) ? jsonText (result.damage) : juce::String ("null"));

    const auto qc = qcDetailsOf (result, delivery);
    add ("plrLu", jsonNumber (qc.plrLu, levelDecimals));
    add ("truePeakOvers", juce::String (qc.overs));
    add ("truePeakOverSeconds", "[" + overSecondsText (qc, ",") + "]");
    add ("overCeilingDbtp", jsonNumber (qc.ceilingDbtp, levelDecimals));
    add ("loudnessRangeGatedSeconds", jsonNumber (qc.rangeGatedSeconds, 1));
    add ("loudnessRangeNote", jsonText (qc.rangeNote()));
    add ("codec", jsonText (result.codec));
    add ("container", jsonText (result.container));
    add ("stated", statedJson (result));
    add ("statedDisagreements", juce::JSON::toString (juce::var (result.stated.disagreementsWith (s)), true));

    // These keys are left out altogether without a target, rather than written as null.
    if (delivery != nullptr)
    {
        // The verdict is taken from verdictOf and not from the target directly, so that compliant
        // also reflects damage and stated loudness.
        const auto verdict = verdictOf (result, *delivery);
        add ("profile", jsonText (delivery->profileName));
        add ("target", jsonNumber (delivery->targetLufs, levelDecimals));
        add ("ceiling", jsonNumber (delivery->ceilingDbtp, levelDecimals));
        add ("tolerance", jsonNumber (delivery->toleranceLu, levelDecimals));
        add ("targetDeviationLu", jsonNumber (verdict.deviationLu, 1));
        add ("truePeakOver", verdict.truePeakOver ? "true" : "false");
        add ("compliant", verdict.compliant ? "true" : "false");
    }

    fields.addArray (moreFields);
    return "{" + fields.joinIntoString (",") + "}";
}

// The minus and infinity signs are not ASCII, so they must pass through fromUTF8; JUCE expects
// plain ASCII in an ordinary string literal.
juce::String ResultFormatter::reading (double value, int decimals)
{
    return std::isfinite (value) ? LevelText::number (value, decimals) : juce::String::fromUTF8 ("−∞");
}

// The first condition that holds is the only one reported: a damaged file that also dropped frames
// shows just its damage. Keep the gravest conditions at the top.
juce::String ResultFormatter::statusText (const MeasurementResult& result)
{
    if (isDamaged (result))
        return "DAMAGED (" + result.damage + ")";
    if (result.analysisFailed)
        return "ANALYSIS ERROR";
    if (result.droppedFrames > 0)
        return "BUFFER FULL (" + juce::String (result.droppedFrames) + " frames dropped)";
    if (result.invalidSamples > 0)
        return "INVALID INPUT (" + juce::String (result.invalidSamples) + " samples measured as 0)";
    return "OK";
}

juce::String ResultFormatter::verdictText (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    // Damage is tested before the target, so a damaged file gets its text even when there is
    // nothing to judge it against.
    if (isDamaged (result))
        return "DAMAGED: " + result.damage;

    if (delivery == nullptr)
        return {};

    return verdictText (verdictOf (result, *delivery));
}

juce::String ResultFormatter::verdictText (const DeliveryTarget::Verdict& verdict)
{
    return verdict.compliant ? juce::String ("PASS") : "FAIL: " + verdict.reason;
}

DeliveryTarget::Verdict ResultFormatter::verdictOf (const MeasurementResult& result, const DeliveryTarget& delivery)
{
    // The target judges even a damaged file, because the verdict's other members, such as the
    // deviation that toJson writes, come from here.
    auto verdict = delivery.judge (result.snapshot, result.history);

    // Readings of damaged audio say nothing about the delivery.
    if (isDamaged (result))
    {
        verdict.compliant = false;
        verdict.reason = "the file is damaged";
        return verdict;
    }

    // A file that states a loudness it does not have is a faulty deliverable.
    auto reasons = juce::StringArray::fromTokens (verdict.reason, ";", "");
    // The target's reason is split at semicolons so that more can be added evenly: "a; b" gives
    // "a" and "b", and a disagreement "c" makes it "a; b; c". Dropping empty entries matters, as
    // one left over would count as a failure.
    reasons.trim();
    reasons.removeEmptyStrings();
    reasons.addArray (result.stated.disagreementsWith (result.snapshot));
    // The outcome is derived anew from the list: no reasons means a pass. A failure found by the
    // target therefore has to come with a reason to remain one.
    verdict.compliant = reasons.isEmpty();
    verdict.reason = reasons.joinIntoString ("; ");
    return verdict;
}

juce::String ResultFormatter::statedText (const StatedLoudness& stated)
{
    juce::StringArray statements;

    // The condition asks whether a true peak is stated, not whether it differs from zero, so a
    // stated 0 dBTP is shown as well.
    for (const auto& statement : stated.statements)
        statements.add (statement.source + " " + reading (statement.lufs, levelDecimals) + " LUFS"
                        + (statement.truePeakDbtp ? ", true peak " + reading (*statement.truePeakDbtp, levelDecimals) + " dBTP"
                                                  : juce::String()));

    return statements.joinIntoString ("; ");
}

juce::String ResultFormatter::statedJson (const MeasurementResult& result)
{
    juce::StringArray objects;

    for (const auto& statement : result.stated.statements)
        objects.add ("{\"source\":" + jsonText (statement.source) + ",\"lufs\":" + jsonNumber (statement.lufs, levelDecimals)
                     + ",\"truePeakDbtp\":" + (statement.truePeakDbtp ? jsonNumber (*statement.truePeakDbtp, levelDecimals)
                                                                         : juce::String ("null"))
                     + "}");

    return "[" + objects.joinIntoString (",") + "]";
}

// Always returns four fields, one per known source and one for the disagreements, whatever the
// file states; a source without a statement gives an empty field, which keeps later columns in
// place.
juce::StringArray ResultFormatter::statedCsvFields (const StatedLoudness& stated, const MeterSnapshot& measured)
{
    juce::StringArray fields;

    for (const auto* source : statedSources)
    {
        juce::String value;
        // The loop runs on after a match, so of two statements from the same source the last one
        // counts.
        for (const auto& statement : stated.statements)
            if (statement.source == source)
                value = csvNumber (statement.lufs, levelDecimals);
        fields.add (value);
    }

    fields.add (csvField (stated.disagreementsWith (measured).joinIntoString ("; ")));
    return fields;
}

bool ResultFormatter::isDamaged (const MeasurementResult& result)
{
    return result.outcome == MeasurementResult::Outcome::damaged;
}

juce::String ResultFormatter::statedRows (const MeasurementResult& result)
{
    if (result.stated.isEmpty())
        return {};

    // All statements share the first row, while each disagreement gets a row of its own under an
    // empty caption.
    auto rows = tableRow ("States", statedText (result.stated));
    for (const auto& disagreement : result.stated.disagreementsWith (result.snapshot))
        rows << tableRow ("", disagreement);
    return rows;
}

juce::String ResultFormatter::toTable (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    const auto& s = result.snapshot;
    const bool stereo = result.channels == 2;

    const auto& bounds = result.rangeBounds;
    // The band is shown only when its lower bound exists; otherwise the row holds the range alone.
    const auto rangeBand = std::isfinite (bounds.lowLufs) ? " (" + reading (bounds.lowLufs, levelDecimals) + " to "
                                                               + reading (bounds.highLufs, levelDecimals) + " LUFS)"
                                                          : juce::String();
    const auto qc = qcDetailsOf (result, delivery);
    const auto profileRow = delivery == nullptr || delivery->profileName.isEmpty() ? juce::String()
                                                                                    : tableRow ("Profile", delivery->profileName);
    // Without a target these rows are empty, but damage still shows in the Status row, which does
    // not depend on one.
    const auto verdictRows = delivery == nullptr
        ? juce::String()
        : profileRow + tableRow ("Target", reading (delivery->targetLufs, levelDecimals) + juce::String::fromUTF8 (" LUFS ±")
                                  + reading (delivery->toleranceLu, levelDecimals) + " LU, true peak up to "
                                  + reading (delivery->ceilingDbtp, levelDecimals) + " dBTP")
              + tableRow ("Verdict", verdictText (result, delivery));

    return result.name + "\n"
           + tableRow ("Format", juce::String (result.sampleRate, 0) + " Hz, " + result.speakers.getName()
                                     + (result.codec.isNotEmpty() ? ", " + result.codec + " in " + result.container : juce::String()))
           + tableRow ("Measured", reading (s.measuredSeconds, 1) + " s")
           + tableRow ("Integrated", reading (s.integratedLufs, 1) + " LUFS")
           + tableRow ("Loudness range", reading (s.loudnessRangeLu, 1) + " LU" + rangeBand)
           + (qc.rangeIsFirm() ? juce::String() : tableRow ("", qc.rangeNote()))
           + tableRow ("True peak max", reading (s.truePeakMaxDbtp, 1) + " dBTP")
           + tableRow ("PLR", reading (qc.plrLu, 1) + " LU")
           + tableRow ("True-peak overs", qc.oversText())
           + tableRow ("Momentary max", reading (s.maxMomentaryLufs, 1) + " LUFS (at the end " + reading (s.momentaryLufs, 1) + ")")
           + tableRow ("Short-term max", reading (s.maxShortTermLufs, 1) + " LUFS (at the end " + reading (s.shortTermLufs, 1) + ")")
           + tableRow (stereo ? "Sample peak L/R" : "Sample peak", tableLevels (result, result.samplePeakDbfs) + " dBFS")
           + tableRow (stereo ? "RMS L/R" : "RMS", tableLevels (result, result.rmsDbfs) + " dBFS")
           + tableRow ("Status", statusText (result))
           + statedRows (result)
           + verdictRows;
}

// Neither the header nor a row ends in a line break; the caller adds it. toHistoryCsv, in
// contrast, writes its own.
juce::String ResultFormatter::csvHeader()
{
    return "file,duration_s,integrated_lufs,loudness_range_lu,range_low_lufs,range_high_lufs,"
           "true_peak_dbtp,max_momentary_lufs,max_short_term_lufs,verdict,"
           "plr_lu,true_peak_overs,first_overs_s,range_note,codec,container,"
           "layout,channels,sample_peak_dbfs,rms_dbfs,"
           "stated_bext_lufs,stated_replaygain_lufs,stated_r128_lufs,stated_disagreement";
}

juce::String ResultFormatter::toCsvRow (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    juce::StringArray fields { csvField (result.name) };

    // An unreadable file has no readings to format, so its row is filled with empty fields up to
    // the full width. The name, problem, codec and container are still written.
    if (result.outcome == MeasurementResult::Outcome::unreadable)
    {
        for (int i = 0; i < csvReadingColumns; ++i)
            fields.add ({});

        fields.add (csvField ("ERROR: " + result.problem));
        for (int i = 0; i < csvQcColumns; ++i)
            fields.add ({});
        fields.addArray ({ csvField (result.codec), csvField (result.container) });
        for (int i = 0; i < csvChannelColumns + csvStatedColumns; ++i)
            fields.add ({});
        return fields.joinIntoString (",");
    }

    const auto& s = result.snapshot;
    fields.addArray ({ csvNumber (s.measuredSeconds, 3), csvNumber (s.integratedLufs, levelDecimals),
                       csvNumber (s.loudnessRangeLu, levelDecimals), csvNumber (result.rangeBounds.lowLufs, levelDecimals),
                       csvNumber (result.rangeBounds.highLufs, levelDecimals), csvNumber (s.truePeakMaxDbtp, levelDecimals),
                       csvNumber (s.maxMomentaryLufs, levelDecimals), csvNumber (s.maxShortTermLufs, levelDecimals) });

    // When the analysis failed, the readings stay in the row but the error takes the place of the
    // verdict, so they cannot pass as compliant.
    if (result.outcome == MeasurementResult::Outcome::analysisFailed)
        fields.add (csvField ("ANALYSIS ERROR: " + result.problem));
    else
        fields.add (csvField (verdictText (result, delivery)));

    const auto qc = qcDetailsOf (result, delivery);
    fields.addArray ({ csvNumber (qc.plrLu, levelDecimals), juce::String (qc.overs), overSecondsText (qc, " "),
                       csvField (qc.rangeNote()) });
    fields.addArray ({ csvField (result.codec), csvField (result.container) });

    // The layout, its channels' labels, and their peak and RMS levels in that order, space-separated.
    fields.addArray ({ csvField (result.speakers.getName()), channelLabels (result).joinIntoString (" "),
                       csvLevels (result, result.samplePeakDbfs), csvLevels (result, result.rmsDbfs) });
    fields.addArray (statedCsvFields (result.stated, s));
    return fields.joinIntoString (",");
}

// Quotes are added only for a comma, a quote or a line break, and inner quotes are doubled: 5"
// reel, mono becomes "5"" reel, mono".
juce::String ResultFormatter::csvField (const juce::String& text)
{
    if (! text.containsAnyOf (",\"\r\n"))
        return text;

    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::String ResultFormatter::csvNumber (double value, int decimals)
{
    return std::isfinite (value) ? LevelText::number (value, decimals) : juce::String();
}

juce::String ResultFormatter::toHistoryCsv (const MeasurementResult& result)
{
    juce::String csv ("time_s,momentary_lufs,short_term_lufs,true_peak_dbtp\n");

    // One decimal is enough for the time, as the points lie 100 ms apart. Missing levels leave
    // their fields empty, but the row is kept.
    for (const auto& point : result.history)
        csv << LevelText::number (point.seconds, 1) << ","
            << csvNumber (point.momentaryLufs, levelDecimals) << ","
            << csvNumber (point.shortTermLufs, levelDecimals) << ","
            << csvNumber (point.truePeakDbtp, levelDecimals) << "\n";

    return csv;
}

juce::String ResultFormatter::toErrorLine (const MeasurementResult& result)
{
    if (isDamaged (result))
        return result.name + ": damaged: " + result.damage;

    // Other failures are described in problem, not in damage; only a failed analysis gets a
    // prefix.
    const auto kind = result.outcome == MeasurementResult::Outcome::analysisFailed ? "ANALYSIS ERROR: " : "";
    return result.name + ": " + kind + result.problem;
}
