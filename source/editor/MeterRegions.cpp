/*
 * Finds out what to repaint by turning what each part of the window shows into a text key and
 * comparing it with the key recorded on the previous refresh. describe builds the list of areas
 * and keys from the paint state alone. takeChangedAreas compares that list with drawnKeys index by
 * index, so the fixed parts come first in a constant order and the level rows follow.
 */
#include "MeterRegions.h"

#include "LevelDisplayLayout.h"
#include "MeterDrawing.h"
#include "MeterRules.h"
#include "meter/WindowSize.h"

#include <map>

namespace
{
// Room around each part for antialiased edges and text that reaches past its box.
constexpr float textMargin = 4.0f;
constexpr float graphicMargin = 2.0f;

using Area = juce::Rectangle<float>;

// Grows the box on all four sides: (748, 21, 152, 25) becomes (744, 17, 160, 33).
Area textArea (float x, float y, float w, float h)
{
    return Area (x, y, w, h).expanded (textMargin);
}

Area graphicArea (float x, float y, float w, float h)
{
    return Area (x, y, w, h).expanded (graphicMargin);
}

/** A position on a level scale, fine enough that any visible move changes it. */
juce::String levelPosition (float dB)
{
    return juce::String (levelFraction (dB), 7);
}

// The separators keep neighbouring values from running into each other, so two different sets of
// settings do not join into the same text.
juce::String settingsKey (const MeterPaintState& state)
{
    const auto& frame = state.frame;
    return juce::String (frame.settings.target, 7) + "|" + juce::String (frame.settings.peakLimit, 7)
         + "|" + juce::String (state.graphWindowSeconds) + "|" + frame.inputLayout.getSpeakerArrangementAsString();
}

// The clip flag is added because the one-decimal peak text can stay the same while the peak
// crosses full scale.
juce::String levelRowKey (const MeterSnapshot& readings, int channel, float barLevelDb)
{
    const auto peak = readings.samplePeakDbfs[(size_t) channel];
    return levelPosition (barLevelDb) + "|" + levelPosition (readings.rmsDbfs[(size_t) channel])
         + "|" + formatReading (peak, 1) + (isClipping (peak) ? "|clip" : "");
}

// The comparison uses the unrounded value: with a target of -23, both -23.04 and -22.96 round to
// -23.0, but only the second is over.
juce::String sideMeterKey (float value, float target)
{
    return levelPosition (value) + "|" + formatReading (value, 1) + (value > target ? "|over" : "");
}

juce::String historyKey (const HistoryPoints& history)
{
    return juce::String ((juce::int64) history.written) + "|" + juce::String ((juce::int64) history.generation);
}
} // namespace

std::vector<MeterRegions::Region> MeterRegions::describe (const MeterPaintState& state)
{
    const auto& frame = state.frame;
    const auto& readings = frame.readings;
    const auto& status = frame.status;
    const auto target = frame.settings.target;
    // Three regions share this key, so one new history entry marks them all.
    const auto history = historyKey (frame.history);

    std::vector<Region> regions {
        { Group::canvas, { 0.0f, 0.0f, (float) WindowSize::designWidth, (float) WindowSize::designHeight }, settingsKey (state) },
        { Group::status, textArea (748, 21, 152, 25), statusWord (status) },
        { Group::footer, textArea (24, 600, 992, 15), footerText (status) + (isWarning (status) ? "|warning" : "") },
        { Group::integratedCard, textArea (715, 128, 237, 96), formatReading (readings.integratedLufs, 1) },
        { Group::integratedCard, textArea (858, 232, 135, 28), formatDuration (readings.measuredSeconds) },
        { Group::loudnessCard, textArea (712, 331, 133, 44), formatReading (readings.shortTermLufs, 1) },
        { Group::loudnessCard, textArea (873, 331, 127, 44), formatReading (readings.momentaryLufs, 1) },
        { Group::loudnessCard, textArea (713, 440, 131, 61), loudnessRangeText (readings.loudnessRangeLu, readings.measuredSeconds)
                                                             + "|" + loudnessRangeUnit (readings.measuredSeconds) },
        { Group::loudnessCard, textArea (872, 440, 129, 43), formatReading (readings.truePeakMaxDbtp, 1)
                                                             + truePeakColour (readings.truePeakMaxDbtp, frame.settings.peakLimit).toString() },
        { Group::targetCard, textArea (712, 561, 126, 31), targetDistanceText (target, readings.integratedLufs) },
        { Group::targetCard, textArea (914, 543, 82, 22), formatReading (readings.maxMomentaryLufs, 1) },
        { Group::targetCard, textArea (914, 570, 82, 22), formatReading (readings.maxShortTermLufs, 1) },
        { Group::graphs, graphicArea (53, 139, 63, 320), sideMeterKey (readings.momentaryLufs, target) + "|" + sideMeterKey (readings.shortTermLufs, target) },
        { Group::graphs, graphicArea (142, 139, 510, 273), history },
        { Group::graphs, graphicArea (142, 447, 510, 18), history },
        { Group::distribution, graphicArea (426, 535, 224, 41), history },
    };

    const LevelDisplayLayout levels (SpeakerLayout::of (frame.inputLayout));

    for (int channel = 0; channel < levels.getNumRows(); ++channel)
    {
        const auto& row = levels.getRow (channel);
        // The RMS marker reaches two units above and below the track.
        const auto area = row.letter.getUnion (row.number).getUnion (row.track.expanded (0.0f, 2.0f));
        regions.push_back ({ Group::levels, area.expanded (textMargin), levelRowKey (readings, channel, state.barLevelDb[(size_t) channel]) });
    }

    return regions;
}

juce::Array<juce::Rectangle<float>> MeterRegions::takeChangedAreas (const MeterPaintState& state)
{
    const auto regions = describe (state);
    // Also true when the number of level rows changes with the input layout. The old keys then no
    // longer line up with the regions, so every region is reported and its key overwritten.
    const auto firstCall = drawnKeys.size() != regions.size();
    drawnKeys.resize (regions.size());
    std::map<Group, Area> changedPerGroup;

    for (size_t i = 0; i < regions.size(); ++i)
    {
        if (! firstCall && regions[i].key == drawnKeys[i])
            continue;

        // The content counts as drawn from here on, so the caller has to repaint every returned
        // area: a second call with the same state returns none.
        drawnKeys[i] = regions[i].key;
        auto& joined = changedPerGroup[regions[i].group];
        // A new group starts with an empty rectangle, which its first changed area replaces. If
        // the short-term and true peak readings change, their boxes join to (708, 327, 297, 160),
        // which also takes in the unchanged momentary reading.
        joined = joined.isEmpty() ? regions[i].area : joined.getUnion (regions[i].area);
    }

    juce::Array<Area> changed;

    for (const auto& [group, area] : changedPerGroup)
        changed.add (area);

    return changed;
}
