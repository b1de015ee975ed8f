/*
 * Each input goes through one long-lived processor twice: the fuzzer's bytes are loaded and the
 * four settings read back as the reference, then the state the processor writes itself is loaded
 * and has to reproduce them. Calling std::abort is how a failure reaches the fuzzer. As the
 * processor is kept between inputs, the settings left by one input are the starting point of the
 * next.
 */
#include "processor/ZEVOLoudnessProcessor.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to setStateInformation and aborts when a setting ends
// up outside its range, or when the state written afterwards does not restore
// the same settings.
namespace
{
    struct Settings
    {
        float target;
        float peakLimit;
        int graphWindow;
        int editorWidth;
    };

    Settings settingsOf (const ZEVOLoudnessProcessor& processor)
    {
        return { processor.getSettings().getTarget(), processor.getSettings().getPeakLimit(),
                 processor.getSettings().getGraphWindow(), processor.getSettings().getEditorWidth() };
    }

    bool isInRange (const Settings& s)
    {
        // NaN makes these comparisons false, so a NaN target or peak limit counts as out of range.
        return s.target >= -36.0f && s.target <= -5.0f
               && s.peakLimit >= -6.0f && s.peakLimit <= 0.0f
               && (s.graphWindow == 10 || s.graphWindow == 30 || s.graphWindow == 60)
               && s.editorWidth >= 936 && s.editorWidth <= 1560;
    }

    bool isSame (const Settings& a, const Settings& b)
    {
        return a.target == b.target && a.peakLimit == b.peakLimit
               && a.graphWindow == b.graphWindow && a.editorWidth == b.editorWidth;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The size is passed on as an int, so a larger value would not survive the cast.
    if (size > (std::size_t) INT_MAX)
        return 0;

    static ZEVOLoudnessProcessor processor;
    processor.setStateInformation (data, (int) size);

    const auto restored = settingsOf (processor);

    if (! isInRange (restored))
        std::abort();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    if (! isSame (settingsOf (processor), restored))
        std::abort();

    return 0;
}
