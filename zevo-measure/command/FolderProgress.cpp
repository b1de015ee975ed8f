/*
 * Adds up finished files by bytes, seconds of audio and outcome, and words those sums as a running
 * progress line or a closing summary. fileDone changes the counters and the text methods only read
 * them, so both lines agree at any moment. The share done is measured in bytes, and the time left
 * is extrapolated from it and from the elapsed time the caller passes in.
 */
#include "FolderProgress.h"

#include "ExitStatus.h"

#include <cmath>

namespace
{
    // An estimate of the time left means something once this much is done.
    constexpr double shareForEstimate = 0.05;
    constexpr double secondsForEstimate = 3.0;

    juce::String count (int number, const char* what)
    {
        return juce::String (number) + " " + what;
    }
}

FolderProgress::FolderProgress (juce::Array<juce::int64> fileBytes, bool countVerdicts)
    : bytes (std::move (fileBytes)),
      withTarget (countVerdicts)
{
    // Sums the member, since the parameter has been moved from by now.
    for (const auto size : bytes)
        totalBytes += size;
}

void FolderProgress::fileDone (int index, const FileReport& report)
{
    ++filesDone;
    bytesDone += bytes[index];
    audioSecondsDone += report.audioSeconds;

    switch (report.tagging)
    {
        case FileReport::Tagging::tagged:    ++tagged; break;
        case FileReport::Tagging::notTagged: ++notTagged; break;
        // Returns before the outcome switch, so a skipped file still advances the files and bytes
        // done but is not counted as measured or passed too.
        case FileReport::Tagging::skipped:   ++skipped; return;
        case FileReport::Tagging::none:      break;
    }

    switch (report.status)
    {
        case ExitStatus::allMeasured:    ++measured; break;
        case ExitStatus::verdictFailed:  ++failed; break;
        case ExitStatus::analysisFailed: ++analysisErrors; break;
        default:                             ++notMeasured; break;
    }
}

juce::String FolderProgress::progressLine (double elapsedSeconds) const
{
    // The percentage is cut, not rounded, so 99.9 still shows as 99 and 100 waits for the last
    // byte.
    juce::StringArray parts { juce::String (filesDone) + "/" + juce::String (bytes.size()) + " files",
                              juce::String ((int) (shareDone() * 100.0)) + " %" };
    parts.add (timeLeft (elapsedSeconds));

    if (withTarget)
        parts.add (outcomeCounts (false).joinIntoString (" "));

    // timeLeft is empty while no estimate can be given; dropping it avoids two separators in a
    // row.
    parts.removeEmptyStrings();
    return parts.joinIntoString (juce::String::fromUTF8 (" · "));
}

juce::String FolderProgress::summaryLine (double elapsedSeconds) const
{
    return juce::String (filesDone) + " files, " + formatSpan (audioSecondsDone) + " of audio in "
           + formatSpan (elapsedSeconds) + ": " + outcomeCounts (true).joinIntoString (", ");
}

juce::String FolderProgress::formatSpan (double seconds)
{
    // The unit is chosen from the rounded value: 59.7 s becomes 60 and reads "1 min 0 s", not "60
    // s".
    const auto whole = (int) std::lround (seconds);

    if (whole >= 3600)
        return juce::String (whole / 3600) + " h " + juce::String (whole % 3600 / 60) + " min";
    if (whole >= 60)
        return juce::String (whole / 60) + " min " + juce::String (whole % 60) + " s";
    if (seconds >= 10.0)
        return juce::String (whole) + " s";
    return juce::String (seconds, 1) + " s";
}

double FolderProgress::shareDone() const
{
    // Files of no size (empty, or not regular files) count as files only.
    return totalBytes > 0 ? (double) bytesDone / (double) totalBytes
                          : (double) filesDone / (double) juce::jmax (1, bytes.size());
}

juce::String FolderProgress::timeLeft (double elapsedSeconds) const
{
    const auto share = shareDone();
    if (share < shareForEstimate || share >= 1.0 || elapsedSeconds < secondsForEstimate)
        return {};

    // Assumes the rest runs at the pace so far: 31 s at half done leaves 31 s, rounded up to the
    // next multiple of five as "about 35 s left".
    const auto left = elapsedSeconds * (1.0 - share) / share;
    return left >= 60.0 ? "about " + juce::String ((int) std::lround (left / 60.0)) + " min left"
                        : "about " + juce::String ((int) std::ceil (left / 5.0) * 5) + " s left";
}

juce::StringArray FolderProgress::outcomeCounts (bool all) const
{
    juce::StringArray counts;

    if (withTarget)
        counts.addArray ({ count (measured, "PASS"), count (failed, "FAIL") });
    else
        counts.add (count (measured, "measured"));

    // The summary names unreadable files even when there are none; the progress line mentions them
    // from the first one on.
    if (all || notMeasured > 0)
        counts.add (count (notMeasured, "not readable or damaged"));
    if (analysisErrors > 0)
        counts.add (count (analysisErrors, analysisErrors == 1 ? "analysis error" : "analysis errors"));
    if (tagged > 0)
        counts.add (count (tagged, "tagged"));
    if (notTagged > 0)
        counts.add (count (notTagged, "not tagged"));
    if (skipped > 0)
        counts.add (count (skipped, "skipped (already tagged)"));

    return counts;
}
