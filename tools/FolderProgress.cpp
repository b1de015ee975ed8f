/*
 * Keeps count of the files finished in a run and the seconds of audio they hold, and words that as
 * a progress line, an estimate of the time left and a closing summary. The lengths are fixed at
 * construction; fileDone() adds to the sums, and the text methods compute their lines from them on
 * request. The clock stays with the caller, who passes in the elapsed time.
 */
#include "FolderProgress.h"

#include "AudioFileOpener.h"
#include "MeasureCommand.h"

#include <cmath>

namespace
{
    // An estimate of the time left means something once this much is done.
    constexpr double shareForEstimate = 0.05;
    // Both limits must be reached: 50 % done after 2 s still gives no estimate.
    constexpr double secondsForEstimate = 3.0;

    juce::String count (int number, const char* what)
    {
        return juce::String (number) + " " + what;
    }
}

// The sum reads the member, as the parameter has been moved from by then.
FolderProgress::FolderProgress (juce::Array<double> fileSeconds, bool countVerdicts)
    : seconds (std::move (fileSeconds)),
      withTarget (countVerdicts)
{
    for (const auto s : seconds)
        totalSeconds += s;
}

// Gives 0 when the file cannot be opened, so it adds nothing to the total length.
double FolderProgress::statedSecondsOf (const juce::File& file)
{
    const auto opened = AudioFileOpener::open (file);
    return opened.reader != nullptr ? opened.reader->getStatedSeconds() : 0.0;
}

// The index is the file's place in the array given to the constructor; files may finish in any
// order, but a second call for one would count it twice.
void FolderProgress::fileDone (int index, int status)
{
    ++filesDone;
    secondsDone += seconds[index];

    switch (status)
    {
        case MeasureCommand::allMeasured:    ++measured; break;
        case MeasureCommand::verdictFailed:  ++failed; break;
        case MeasureCommand::analysisFailed: ++analysisErrors; break;
        default:                             ++notMeasured; break;
    }
}

// The percentage is cut, not rounded, so 99.9 % still shows as 99 %.
juce::String FolderProgress::progressLine (double elapsedSeconds) const
{
    juce::StringArray parts { juce::String (filesDone) + "/" + juce::String (seconds.size()) + " files",
                              juce::String ((int) (shareDone() * 100.0)) + " %" };
    parts.add (timeLeft (elapsedSeconds));

    if (withTarget)
        parts.add (outcomeCounts (false).joinIntoString (" "));

    // The estimate is empty early on and at the end; removing it avoids two separators in a row.
    parts.removeEmptyStrings();
    return parts.joinIntoString (juce::String::fromUTF8 (" · "));
}

juce::String FolderProgress::summaryLine (double elapsedSeconds) const
{
    return juce::String (filesDone) + " files, " + formatSpan (totalSeconds) + " of audio in "
           + formatSpan (elapsedSeconds) + ": " + outcomeCounts (true).joinIntoString (", ");
}

// Rounds before choosing the unit, so 59.7 gives "1 min 0 s" and not "60 s". From an hour up the
// seconds are dropped: 3725 gives "1 h 2 min".
juce::String FolderProgress::formatSpan (double seconds)
{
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
    // Files whose length is unknown count as files only.
    return totalSeconds > 0.0 ? secondsDone / totalSeconds
                              : (double) filesDone / (double) juce::jmax (1, seconds.size());
}

juce::String FolderProgress::timeLeft (double elapsedSeconds) const
{
    const auto share = shareDone();
    if (share < shareForEstimate || share >= 1.0 || elapsedSeconds < secondsForEstimate)
        return {};

    // Assumes the rest runs at the pace so far: 60 s for a quarter gives 60 x 0.75 / 0.25 = 180 s,
    // "about 3 min left". Below a minute it rounds up to steps of 5 s, so 42 becomes 45.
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

    // The summary states this count even at zero; the progress line leaves it out until there is
    // one.
    if (all || notMeasured > 0)
        counts.add (count (notMeasured, "not readable or damaged"));
    if (analysisErrors > 0)
        counts.add (count (analysisErrors, analysisErrors == 1 ? "analysis error" : "analysis errors"));

    return counts;
}
