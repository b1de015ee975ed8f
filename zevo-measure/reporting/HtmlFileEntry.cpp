/*
 * Builds what one measured file adds to the HTML report: the cells of its summary row and its
 * detailed section. of() first settles the file's kind, and that word then picks the verdict text,
 * the CSS class and whether there is a section at all. The section joins the verdict, the
 * readings, the passages above the limits, two drawings and the channel table. The delivery target
 * may be null; then no pass or fail is given, and the default ceiling is used for the true peak.
 * Text from the file is escaped where it is put into HTML.
 */
#include "HtmlFileEntry.h"

#include "HtmlText.h"
#include "ReportDrawing.h"
#include "ResultFormatter.h"
#include "measuring/QcDetails.h"
#include "profiles/LevelText.h"

#include <cmath>

namespace
{
    constexpr size_t passagesListed = 50;

    // The data-v attribute holds the plain number beside the formatted text, -23.0457 becoming
    // "-23.046". Values that are not finite get -1e9, below any real reading. The html argument
    // goes in as it is, so it must be escaped already.
    juce::String cell (const juce::String& html, double sortValue)
    {
        return "<td data-v=\"" + (std::isfinite (sortValue) ? juce::String (sortValue, 3) : juce::String ("-1e9")) + "\">" + html + "</td>";
    }

    juce::String textCell (const juce::String& text)
    {
        return "<td>" + HtmlText::escape (text) + "</td>";
    }

    // The reading is escaped here, the unit is not, so it has to be a fixed text without markup
    // characters.
    juce::String level (double value, const char* unit)
    {
        return HtmlText::escape (ResultFormatter::reading (value, 1)) + " " + unit;
    }

    // Escapes neither argument; callers pass finished HTML.
    juce::String row (const juce::String& caption, const juce::String& html)
    {
        return "<tr><th>" + caption + "</th><td>" + html + "</td></tr>";
    }

    juce::String verdictWord (const juce::String& kind)
    {
        if (kind == "pass")      return "PASS";
        if (kind == "fail")      return "FAIL";
        if (kind == "damaged")   return "DAMAGED";
        if (kind == "measured")  return "measured";
        // The rest, which is "unreadable" from kindOf(), also covers files whose analysis failed.
        return "NOT READABLE";
    }

    // Returns plain text that readingsTable() escapes, and leaves out the codec part when no codec
    // is known.
    juce::String formatOf (const MeasurementResult& result)
    {
        return juce::String (result.sampleRate, 0) + " Hz, " + result.speakers.getName()
               + (result.codec.isNotEmpty() ? ", " + result.codec + " in " + result.container : juce::String());
    }

    juce::String passagesText (const std::vector<HtmlFileEntry::Passage>& passages, const char* unit)
    {
        juce::StringArray items;

        for (size_t i = 0; i < passages.size() && i < passagesListed; ++i)
            items.add ("<li>" + LevelText::hoursClockTime (passages[i].startSeconds) + " to "
                       + LevelText::hoursClockTime (passages[i].endSeconds) + ", up to "
                       + HtmlText::escape (ResultFormatter::reading (passages[i].highest, 1)) + " " + unit + "</li>");

        // Of 73 passages the first 50 are listed, and this line says "and 23 more".
        if (passages.size() > passagesListed)
            items.add ("<li>and " + juce::String ((int) (passages.size() - passagesListed)) + " more</li>");

        return "<ul class=\"times\">" + items.joinIntoString ("") + "</ul>";
    }
}

FileReport::PageEntry HtmlFileEntry::of (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    const auto kind = kindOf (result, delivery);
    const bool measured = kind != "unreadable";
    // An unreadable file keeps its row but gets an empty section, since it has no readings to
    // show.
    return { result.name, kind, cells (result, kind, delivery), measured ? section (result, kind, delivery) : juce::String() };
}

// Damage is decided before any verdict, so a damaged file never counts as pass or fail. "pass" and
// "fail" come only with a delivery target, and verdictBlock() relies on that when it dereferences
// the pointer.
juce::String HtmlFileEntry::kindOf (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    switch (result.outcome)
    {
        case MeasurementResult::Outcome::damaged:        return "damaged";
        case MeasurementResult::Outcome::analysisFailed:
        case MeasurementResult::Outcome::unreadable:     return "unreadable";
        case MeasurementResult::Outcome::measured:       break;
    }

    if (delivery == nullptr)
        return "measured";

    return ResultFormatter::verdictOf (result, *delivery).compliant ? "pass" : "fail";
}

juce::String HtmlFileEntry::cells (const MeasurementResult& result, const juce::String& kind, const DeliveryTarget* delivery)
{
    // Keeps what follows the first ": ", because the verdict word has its own span: "FAIL: too
    // loud" leaves "too loud". A text without ": " leaves nothing, and then the span for the
    // reason is dropped.
    const auto why = kind == "unreadable" ? (result.outcome == MeasurementResult::Outcome::analysisFailed ? "ANALYSIS ERROR: " : "")
                                                + result.problem
                                          : ResultFormatter::verdictText (result, delivery).fromFirstOccurrenceOf (": ", false, false);
    const auto verdict = "<span class=\"word\">" + verdictWord (kind) + "</span>"
                         + (why.isNotEmpty() ? " <span class=\"why\">" + HtmlText::escape (why) + "</span>" : juce::String());
    const auto verdictCell = "<td class=\"verdict " + kind + "\">" + verdict + "</td>";

    if (kind == "unreadable")
    {
        // Five empty number cells and two text cells match the seven that a measured file gets
        // after its verdict, so the columns stay aligned. The infinite sort value puts these rows
        // below those with readings.
        const auto empty = cell ({}, -INFINITY);
        return verdictCell + empty + empty + empty + empty + empty + textCell ({}) + textCell (result.codec);
    }

    const auto& s = result.snapshot;
    // PLR comes from QcDetails, which is given the ceiling even when there is no target.
    const auto qc = QcDetails::of (result, delivery != nullptr ? delivery->ceilingDbtp : DeliveryTarget::defaultCeilingDbtp);
    return verdictCell
           + cell (level (s.integratedLufs, "LUFS"), s.integratedLufs)
           + cell (level (s.loudnessRangeLu, "LU"), s.loudnessRangeLu)
           + cell (level (s.truePeakMaxDbtp, "dBTP"), s.truePeakMaxDbtp)
           + cell (level (qc.plrLu, "LU"), qc.plrLu)
           + cell (LevelText::hoursClockTime (s.measuredSeconds), s.measuredSeconds)
           + textCell (result.speakers.getName())
           + textCell (result.codec.isNotEmpty() ? result.codec + " in " + result.container : juce::String());
}

juce::String HtmlFileEntry::section (const MeasurementResult& result, const juce::String& kind, const DeliveryTarget* delivery)
{
    ReportDrawing::Marks marks;
    marks.ceilingDbtp = delivery != nullptr ? delivery->ceilingDbtp : DeliveryTarget::defaultCeilingDbtp;

    // Without a target the marks keep their defaults for target and tolerance; only the ceiling is
    // set. Both drawings share these marks.
    if (delivery != nullptr)
    {
        marks.targetLufs = delivery->targetLufs;
        marks.toleranceLu = delivery->toleranceLu;
    }

    return verdictBlock (result, kind, delivery)
           + "<div class=\"columns\">" + readingsTable (result, delivery) + eventsBlock (result, delivery) + "</div>"
           + "<figure><figcaption>Loudness over the whole file: <span class=\"key momentary\">momentary</span> "
             "(its span in each column), <span class=\"key short-term\">short-term</span>, "
             "<span class=\"key true-peak\">true peak</span> (highest in each column), "
             "<span class=\"key band\">target band</span>, <span class=\"key ceiling\">ceiling</span></figcaption>"
           + ReportDrawing::history (result.history, marks) + "</figure>"
           + "<figure><figcaption>Distribution of the momentary loudness (every 100 ms)</figcaption>"
           + ReportDrawing::distribution (result.history, marks) + "</figure>"
           + channelsTable (result);
}

juce::String HtmlFileEntry::verdictBlock (const MeasurementResult& result, const juce::String& kind, const DeliveryTarget* delivery)
{
    juce::StringArray reasons;

    // Damage is one reason in a single piece. A failed verdict may hold several, separated by
    // semicolons: "too loud; peak too high" becomes two list items, trimmed when they are written.
    if (kind == "damaged")
        reasons.add (result.damage);
    else if (kind == "fail")
        reasons.addTokens (ResultFormatter::verdictOf (result, *delivery).reason, ";", "");

    juce::String html = "<p class=\"verdict " + kind + "\"><span class=\"word\">" + verdictWord (kind) + "</span>";

    if (kind == "pass")
        html << " within " << HtmlText::escape (ResultFormatter::reading (delivery->toleranceLu, 1)) << " LU of "
             << HtmlText::escape (ResultFormatter::reading (delivery->targetLufs, 1)) << " LUFS, true peak not above "
             << HtmlText::escape (ResultFormatter::reading (delivery->ceilingDbtp, 1)) << " dBTP";

    html << "</p>";

    // Passing files and those merely measured have no reasons, and an empty list is not written.
    if (! reasons.isEmpty())
    {
        html << "<ul class=\"reasons\">";
        for (const auto& reason : reasons)
            html << "<li>" << HtmlText::escape (reason.trim()) << "</li>";
        html << "</ul>";
    }

    return html;
}

juce::String HtmlFileEntry::readingsTable (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    const auto& s = result.snapshot;
    const auto& bounds = result.rangeBounds;
    const auto qc = QcDetails::of (result, delivery != nullptr ? delivery->ceilingDbtp : DeliveryTarget::defaultCeilingDbtp);
    // The ends of the range are shown only when the lower one is finite; otherwise the row holds
    // the range alone.
    const auto rangeEnds = std::isfinite (bounds.lowLufs)
                               ? " (" + HtmlText::escape (ResultFormatter::reading (bounds.lowLufs, 2)) + " to "
                                     + HtmlText::escape (ResultFormatter::reading (bounds.highLufs, 2)) + " LUFS)"
                               : juce::String();
    // A range that is not firm gets its explanation in small print within the same cell.
    const auto note = qc.rangeIsFirm() ? juce::String() : "<br><small>" + HtmlText::escape (qc.rangeNote()) + "</small>";

    return "<table class=\"readings\">"
           + row ("Integrated", level (s.integratedLufs, "LUFS"))
           + row ("Loudness range", level (s.loudnessRangeLu, "LU") + rangeEnds + note)
           + row ("True peak max", level (s.truePeakMaxDbtp, "dBTP"))
           + row ("PLR", level (qc.plrLu, "LU"))
           + row ("Momentary max", level (s.maxMomentaryLufs, "LUFS"))
           + row ("Short-term max", level (s.maxShortTermLufs, "LUFS"))
           + row ("Duration", LevelText::hoursClockTime (s.measuredSeconds))
           + row ("Format", HtmlText::escape (formatOf (result)))
           + statedRow (result)
           + "</table>";
}

juce::String HtmlFileEntry::statedRow (const MeasurementResult& result)
{
    // An empty string leaves the row out of the table when the file states no values of its own.
    if (result.stated.isEmpty())
        return {};

    auto html = HtmlText::escape (ResultFormatter::statedText (result.stated));
    // Each statement that differs from the measured snapshot gets its own line under the stated
    // values.
    for (const auto& disagreement : result.stated.disagreementsWith (result.snapshot))
        html << "<br><small>" << HtmlText::escape (disagreement) << "</small>";
    return row ("States", html);
}

juce::String HtmlFileEntry::eventsBlock (const MeasurementResult& result, const DeliveryTarget* delivery)
{
    const auto ceiling = delivery != nullptr ? delivery->ceilingDbtp : DeliveryTarget::defaultCeilingDbtp;
    // True peaks are compared unrounded, so even a peak that looks equal to the ceiling when
    // printed is listed. The loudness limits below are compared as shown.
    const auto overs = passagesAbove (result.history, &HistoryPoint::truePeakDbtp, ceiling, false);
    const auto ceilingText = HtmlText::escape (ResultFormatter::reading (ceiling, 1));

    juce::String html = "<div class=\"events\"><h3>True peak above " + ceilingText + " dBTP</h3>";
    html << (overs.empty() ? juce::String ("<p class=\"none\">never</p>") : passagesText (overs, "dBTP"));

    // Appends one heading with its list to html, which it captures by reference. The member
    // pointer selects the series of the history to examine.
    const auto limitPassages = [&] (const char* what, const std::optional<float>& limit, float HistoryPoint::* series)
    {
        // A limit the profile does not set gets no heading at all, whereas one that is set but not
        // exceeded says "never".
        if (! limit)
            return;

        const auto passages = passagesAbove (result.history, series, *limit, true);
        html << "<h3>" << what << " above " << HtmlText::escape (LevelText::limit (*limit)) << " LUFS (the profile's limit)</h3>"
             << (passages.empty() ? juce::String ("<p class=\"none\">never</p>") : passagesText (passages, "LUFS"));
    };

    if (delivery != nullptr)
    {
        limitPassages ("Short-term loudness", delivery->maxShortTermLufs, &HistoryPoint::shortTermLufs);
        limitPassages ("Momentary loudness", delivery->maxMomentaryLufs, &HistoryPoint::momentaryLufs);
    }

    return html + "</div>";
}

juce::String HtmlFileEntry::channelsTable (const MeasurementResult& result)
{
    juce::String html = "<table class=\"channels\"><tr><th>Channel</th><th>Sample peak</th><th>RMS</th></tr>";

    // Stops at the shortest of the three lists, so a missing peak or RMS value shortens the table
    // and is not read past its end.
    for (int c = 0; c < result.speakers.size() && c < (int) result.samplePeakDbfs.size() && c < (int) result.rmsDbfs.size(); ++c)
        html << "<tr><td>" << HtmlText::escape (SpeakerLayout::labelOf (result.speakers[c])) << "</td><td>"
             << level (result.samplePeakDbfs[(size_t) c], "dBFS") << "</td><td>" << level (result.rmsDbfs[(size_t) c], "dBFS")
             << "</td></tr>";

    return html + "</table>";
}

// Joins neighbouring points above the limit into passages. The history must be in time order,
// since points that follow each other in the list are taken as continuous.
std::vector<HtmlFileEntry::Passage> HtmlFileEntry::passagesAbove (const std::vector<HistoryPoint>& history,
                                                                  float HistoryPoint::* series, float limit, bool asShown)
{
    // A point marks the end of its 0.1 s step. If the points at 1.0 and 1.1 are above, 1.2 is not
    // and 1.3 is, the passages run from 0.9 to 1.1 and from 1.2 to 1.3.
    constexpr double stepSeconds = 0.1;
    std::vector<Passage> passages;
    bool inside = false;

    for (const auto& point : history)
    {
        const auto value = point.*series;

        // A value equal to the limit is not above it. Written as a negation, the test also treats
        // NaN as outside and ends the passage.
        if (! ((asShown ? LevelText::roundedAsShown (value) : value) > limit))
        {
            inside = false;
            continue;
        }

        if (! inside)
            passages.push_back ({ point.seconds - stepSeconds, point.seconds, value });

        // The list cannot be empty here: the passage was added just now or at an earlier point of
        // the same run.
        passages.back().endSeconds = point.seconds;
        // The highest value is kept unrounded even when the comparison used the rounded one;
        // passagesText() formats it.
        passages.back().highest = std::max (passages.back().highest, value);
        inside = true;
    }

    return passages;
}
