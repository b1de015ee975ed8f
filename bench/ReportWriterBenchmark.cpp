// zevo-measure's HTML report of a large run: 1,000 files of ten minutes each,
// made up (no audio is measured). Each iteration makes every file's entry as
// a worker does (readings, verdict, overs, the history and distribution
// drawings) and writes the page as the run's end does: the time per
// iteration over 1,000 is the time per file; the counter gives the page's size.
//
// With ZEVO_REPORT_PAGE=FILE the last page written is kept there, for
// bench/report-in-chromium.sh to open in the browser.

#include "reporting/HtmlFileEntry.h"
#include "reporting/HtmlReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int files = 1000;
    constexpr int pointsPerFile = 10 * 60 * 10;

    /** A ten-minute programme's result: loudness that wanders, now and then
        a true peak over the ceiling. */
    MeasurementResult syntheticResult (int index)
    {
        MeasurementResult result;
        result.name = "/deliveries/season-" + juce::String (index / 100 + 1) + "/episode-" + juce::String (index + 1) + ".wav";
        result.outcome = MeasurementResult::Outcome::measured;
        result.sampleRate = 48000.0;
        result.channels = 2;
        result.speakers = SpeakerLayout::fileDefault (2);
        result.codec = "pcm";
        result.container = "wav";

        auto& s = result.snapshot;
        for (int k = 1; k <= pointsPerFile; ++k)
        {
            const auto t = k / 10.0;
            const auto momentary = (float) (-23.0 + 6.0 * std::sin (t / 7.0 + index) + 3.0 * std::sin (t * 1.3));
            const auto shortTerm = (float) (-23.0 + 5.0 * std::sin (t / 7.0 + index));
            const auto truePeak = k % (977 + index % 13) == 0 ? -0.4f : momentary + 12.0f;
            result.history.push_back ({ t, momentary, shortTerm, truePeak });
            s.maxMomentaryLufs = std::max (s.maxMomentaryLufs, momentary);
            s.maxShortTermLufs = std::max (s.maxShortTermLufs, shortTerm);
            s.truePeakMaxDbtp = std::max (s.truePeakMaxDbtp, truePeak);
        }

        s.integratedLufs = -23.0f + (float) (index % 7) * 0.3f;
        s.loudnessRangeLu = 9.4f;
        s.momentaryLufs = result.history.back().momentaryLufs;
        s.shortTermLufs = result.history.back().shortTermLufs;
        s.measuredSeconds = pointsPerFile / 10.0;
        s.valid = true;
        result.rangeBounds = { -28.1f, -18.7f };
        result.samplePeakDbfs = { -1.2f, -1.5f };
        result.rmsDbfs = { -19.0f, -19.4f };
        result.historyCount = (std::uint64_t) pointsPerFile;
        return result;
    }

    void reportOfAThousandFiles (benchmark::State& state)
    {
        std::vector<MeasurementResult> results;
        for (int i = 0; i < files; ++i)
            results.push_back (syntheticResult (i));

        DeliveryTarget delivery;
        delivery.targetLufs = -23.0f;
        delivery.toleranceLu = 0.5f;
        delivery.profileName = "ebu-r128";

        const auto* kept = std::getenv ("ZEVO_REPORT_PAGE");
        const auto page = kept != nullptr ? juce::File (kept)
                                          : juce::File::createTempFile ("zevo-report-benchmark.html");
        for (auto _ : state)
        {
            HtmlReport report ({ juce::Time::getCurrentTime(), "zevo-measure (benchmark)", &delivery, "EBU R 128", {}, {} });

            for (const auto& result : results)
                report.add (HtmlFileEntry::of (result, &delivery));

            if (! report.write (page))
                state.SkipWithError ("the page could not be written");
        }

        state.counters["page_MB"] = (double) page.getSize() / 1.0e6;
        if (kept == nullptr)
            page.deleteFile();
    }
}

BENCHMARK (reportOfAThousandFiles)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_MAIN();
