/*
 * Reports on an album as a table or as JSON, with the same verdict in both. judge() holds the
 * combined readings of the copies against the delivery target, and verdictText() turns the result
 * into words and adds the ceiling where it held the gain back. When the copies were not all
 * measured there is nothing to judge, and both outputs carry that reason instead.
 */
#include "AlbumFormatter.h"

#include "ResultFormatter.h"

namespace
{
    constexpr int levelDecimals = 2;

    juce::String readingsText (const MeterSnapshot& readings)
    {
        return ResultFormatter::reading (readings.integratedLufs, 1) + " LUFS, true peak "
               + ResultFormatter::reading (readings.truePeakMaxDbtp, 1) + " dBTP";
    }
}

// Keeps a reference, so the target must outlive the formatter.
AlbumFormatter::AlbumFormatter (const DeliveryTarget& deliveryToMeet)
    : delivery (deliveryToMeet)
{
}

DeliveryTarget::Verdict AlbumFormatter::judge (const Album& album) const
{
    // Works on a copy, because clearing the optional limits must not change the caller's target.
    // Without them judge() cannot fail an album for its short-term or momentary maximum or its
    // loudness range.
    auto loudnessAndPeak = delivery;
    loudnessAndPeak.maxShortTermLufs.reset();
    loudnessAndPeak.maxMomentaryLufs.reset();
    loudnessAndPeak.minRangeLu.reset();
    loudnessAndPeak.maxRangeLu.reset();

    if (album.copies)
        return loudnessAndPeak.judge (*album.copies);

    DeliveryTarget::Verdict notMeasured;
    notMeasured.reason = "not every copy was written and measured";
    return notMeasured;
}

juce::String AlbumFormatter::verdictText (const Album& album) const
{
    auto verdict = judge (album);

    // A failing album may have missed the target because the ceiling stopped the gain, so the
    // reason names it. A passing verdict stays unchanged.
    if (! verdict.compliant && album.gain.limitedByCeiling)
        verdict.reason << ": " << album.gain.ceilingText (delivery);

    return ResultFormatter::verdictText (verdict);
}

juce::String AlbumFormatter::toTable (const Album& album) const
{
    const auto gainText = album.gain.limitedByCeiling ? album.gain.text() + " (" + album.gain.ceilingText (delivery) + ")"
                                                      : album.gain.text();

    return "Album of " + juce::String (album.files) + (album.files == 1 ? " file\n" : " files\n")
           + ResultFormatter::tableRow ("Album reads", readingsText (album.readings))
           + ResultFormatter::tableRow ("Album gain", gainText)
           + ResultFormatter::tableRow ("Copies read", album.copies ? readingsText (*album.copies) : juce::String ("not measured"))
           + ResultFormatter::tableRow ("Album verdict", verdictText (album));
}

juce::String AlbumFormatter::toJson (const Album& album) const
{
    const auto verdict = judge (album);
    // Cleared readings take the place of missing copies, so the two output fields are present
    // either way.
    const auto copies = album.copies.value_or (MeterSnapshot::cleared());
    // Each entry is finished JSON, joined without further escaping. The verdict is free text, so
    // JSON::toString() quotes it.
    juce::StringArray fields {
        "\"files\":" + juce::String (album.files),
        "\"integratedLufs\":" + ResultFormatter::jsonNumber (album.readings.integratedLufs, levelDecimals),
        "\"truePeakMaxDbtp\":" + ResultFormatter::jsonNumber (album.readings.truePeakMaxDbtp, levelDecimals),
        "\"gainDb\":" + ResultFormatter::jsonNumber (album.gain.gainDb, levelDecimals),
        "\"gainLimitedByCeiling\":" + juce::String (album.gain.limitedByCeiling ? "true" : "false"),
        "\"outputIntegratedLufs\":" + ResultFormatter::jsonNumber (copies.integratedLufs, levelDecimals),
        "\"outputTruePeakMaxDbtp\":" + ResultFormatter::jsonNumber (copies.truePeakMaxDbtp, levelDecimals),
        "\"targetDeviationLu\":" + ResultFormatter::jsonNumber (verdict.deviationLu, 1),
        "\"compliant\":" + juce::String (verdict.compliant ? "true" : "false"),
        "\"verdict\":" + juce::JSON::toString (juce::var (verdictText (album))),
    };
    return "{\"album\":{" + fields.joinIntoString (",") + "}}";
}
