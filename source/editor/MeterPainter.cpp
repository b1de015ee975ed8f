/*
 * Paints the complete meter in layers: the chrome, the readings, the graphs, then the footer and
 * the selector captions. paintMeter copies a chrome image made by renderWindowChrome when its size
 * matches the window, and otherwise draws the chrome directly. renderHistoryBackdrop turns that
 * chrome into the image from which the plots copy their gradients, so it has to be made again
 * after the chrome. The chrome depends on the target, the graph window, the speaker layout and the
 * background image, while paintMeter compares sizes alone; the caller must therefore render it
 * anew when one of these changes.
 */
#include "MeterPainter.h"

#include "LevelDisplayLayout.h"
#include "MeterDrawing.h"
#include "MeterGraphs.h"
#include "MeterRules.h"
#include "meter/WindowSize.h"
#include "theme/MeterPalette.h"

namespace
{
const auto left = juce::Justification::centredLeft;
const auto right = juce::Justification::centredRight;
const auto centred = juce::Justification::centred;

void drawHeader (juce::Graphics& g)
{
    drawCaption (g, "ZEVO", 24, 13, 84, 40, 30, MeterPalette::text, true, left);
    drawCaption (g, "Loudness Meter", 128, 15, 460, 37, 25, MeterPalette::text, true, left);
    g.setColour (MeterPalette::border);
    // A divider one unit wide between the two captions, drawn as a filled rectangle.
    g.fillRect (110, 22, 1, 25);
}

void drawStatus (juce::Graphics& g, const MeterStatus& status)
{
    const auto colour = statusColour (status);
    g.setColour (colour);
    g.fillEllipse (748, 31, 6, 6);
    drawCaption (g, statusWord (status), 764, 21, 136, 25, 11, colour, true, left);
}

void drawIntegratedCardBackground (juce::Graphics& g)
{
    // Lies one unit inside the panel that drawChrome puts at 696, 86, and so has to be drawn after
    // it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff112b50), 697, 87, MeterPalette::panel, 1015, 273, false));
    g.fillRoundedRectangle (697, 87, 318, 186, 10);
    g.setColour (MeterPalette::accent.withAlpha (0.38f));
    // A stroke is centred on its rectangle: at 696.5 and one unit wide it covers 696 to 697, which
    // is the panel's own outline.
    g.drawRoundedRectangle (696.5f, 86.5f, 319, 187, 10, 1);
}

void drawIntegratedCard (juce::Graphics& g, const MeterSnapshot& readings)
{
    drawCaption (g, "INTEGRATED", 720, 101, 196, 23, 13, MeterPalette::accent, true, left);
    // Translucent over the card's gradient, so it must be painted once per refresh over a fresh
    // chrome; repeated layers would grow brighter.
    g.setColour (MeterPalette::accent.withAlpha (0.1f));
    g.fillRoundedRectangle (944, 103, 48, 21, 5);
    drawCaption (g, "GATED", 944, 103, 48, 21, 9, MeterPalette::accentPale, true, centred);

    drawReading (g, formatReading (readings.integratedLufs, 1), 715, 128, 237, 96, 88, MeterPalette::text, left);
    drawCaption (g, "LUFS", 951, 184, 49, 26, 15, MeterPalette::accent, true, left);
    drawCaption (g, "MEASURED", 721, 236, 118, 22, 10, MeterPalette::textMuted, true, left);
    drawReading (g, formatDuration (readings.measuredSeconds), 858, 232, 135, 28, 20, MeterPalette::text, right);
}

void drawLoudnessCardBackground (juce::Graphics& g)
{
    drawPanel (g, 696, 288, 320, 232);
    g.setColour (MeterPalette::border);
    // The two lines divide the panel into four cells. The vertical one is in the middle, 696 + 320
    // / 2 = 856.
    g.drawVerticalLine (856, 308, 500);
    g.drawHorizontalLine (398, 715, 997);
}

void drawLoudnessCard (juce::Graphics& g, const MeterSnapshot& readings, float peakLimit)
{
    const auto muted = MeterPalette::textMuted;

    drawCaption (g, "SHORT-TERM", 716, 305, 127, 22, 12, muted, true, left);
    drawCaption (g, "MOMENTARY", 876, 305, 124, 22, 12, muted, true, left);
    drawReading (g, formatReading (readings.shortTermLufs, 1), 712, 331, 133, 44, 40, MeterPalette::accentPale, left);
    drawReading (g, formatReading (readings.momentaryLufs, 1), 873, 331, 127, 44, 40, MeterPalette::text, left);
    drawCaption (g, "LUFS / 3 sec", 716, 373, 126, 18, 10, muted, false, left);
    drawCaption (g, "LUFS / 400 ms", 876, 373, 124, 18, 10, muted, false, left);

    drawCaption (g, "LOUDNESS RANGE", 716, 411, 130, 22, 10, muted, true, left);
    drawCaption (g, "TRUE PEAK MAX", 876, 411, 124, 22, 10, muted, true, left);
    // The text here and the unit line below both depend on the measured time, so they get the same
    // value and cannot disagree within one paint.
    drawReading (g, loudnessRangeText (readings.loudnessRangeLu, readings.measuredSeconds), 713, 440, 131, 43, 36, MeterPalette::text, left);
    // The colour is chosen from the same peak that is printed, compared against the limit in the
    // settings.
    drawReading (g, formatReading (readings.truePeakMaxDbtp, 1), 872, 440, 129, 43, 36,
                 truePeakColour (readings.truePeakMaxDbtp, peakLimit), left);
    drawCaption (g, loudnessRangeUnit (readings.measuredSeconds), 716, 483, 126, 18, 10, muted, false, left);
    drawCaption (g, "dBTP", 876, 483, 124, 18, 10, muted, false, left);
}

void drawTargetCard (juce::Graphics& g, const MeterSnapshot& readings, float target)
{
    const auto muted = MeterPalette::textMuted;

    drawCaption (g, "TO TARGET", 715, 544, 114, 17, 10, muted, true, left);
    // The distance is taken from the integrated loudness, not from the momentary or short-term
    // reading.
    drawReading (g, targetDistanceText (target, readings.integratedLufs), 712, 561, 126, 31, 27, MeterPalette::text, left);
    drawCaption (g, "MAX M", 846, 545, 55, 19, 9, muted, true, left);
    drawReading (g, formatReading (readings.maxMomentaryLufs, 1), 914, 543, 82, 22, 15, MeterPalette::accentPale, right);
    drawCaption (g, "MAX S", 846, 572, 55, 19, 9, muted, true, left);
    drawReading (g, formatReading (readings.maxShortTermLufs, 1), 914, 570, 82, 22, 15, MeterPalette::accent, right);
}

float trackPosition (juce::Rectangle<float> track, float dB)
{
    // Level marks and scale numbers both use this mapping, so they line up: -60 falls on the left
    // edge of the track and 0 on the right edge.
    return track.getX() + track.getWidth() * levelFraction (dB);
}

void drawLevelRowFixedParts (juce::Graphics& g, const LevelDisplayLayout::Row& row, const juce::String& letter)
{
    drawLabel (g, letter, row.letter.getX(), row.letter.getY(), row.letter.getWidth(), row.letter.getHeight(),
               row.letterHeight, MeterPalette::text, true, left);

    // The track has to be there before drawLevelRow runs, because the bar, the marks and the
    // number are drawn over it.
    g.setColour (juce::Colour (0xff060b13));
    g.fillRoundedRectangle (row.track, row.trackCorner);
}

void drawLevelRow (juce::Graphics& g, const LevelDisplayLayout::Row& row, float samplePeak, float rms, float barLevelDb)
{
    const auto track = row.track;
    const auto clipping = isClipping (samplePeak);

    // The bar follows its own level, barLevelDb, while the number and the clipping mark follow the
    // sample peak, so the two may differ.
    const auto barWidth = track.getWidth() * levelFraction (barLevelDb);
    // The gradient spans the track and not the bar, so a given level has the same colour however
    // long the bar is.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2357ae), track.getX(), track.getY(),
                                             MeterPalette::accent, track.getRight(), track.getY(), false));

    if (barWidth > 0.0f)
        g.fillRoundedRectangle (track.withWidth (barWidth), row.trackCorner);

    g.setColour (MeterPalette::text.withAlpha (0.75f));
    // The RMS mark stands out two units above and below the track, which keeps it visible over a
    // bar of similar brightness.
    g.fillRect (trackPosition (track, rms), track.getY() - 2, 1.5f, track.getHeight() + 4.0f);

    if (clipping)
    {
        g.setColour (MeterPalette::warning);
        // Covers the last three units of the track, and comes after the bar because a full bar
        // would hide it.
        g.fillRoundedRectangle (track.getRight() - 3, track.getY(), 3, track.getHeight(), 1);
    }

    drawCaption (g, formatReading (samplePeak, 1), row.number.getX(), row.number.getY(), row.number.getWidth(),
                 row.number.getHeight(), row.numberHeight, clipping ? MeterPalette::warning : MeterPalette::text, false, right);
}

juce::String rowLetter (const SpeakerLayout& speakers, int channel)
{
    // With one or two channels the letters go by position, so a single channel is marked L. Larger
    // layouts use the label of the speaker.
    if (speakers.size() <= 2)
        return channel == 0 ? "L" : "R";

    return SpeakerLayout::labelOf (speakers[channel]);
}

/** The surround level display's fixed parts (letters, tracks, scales) are part
    of the chrome: eight rows would draw them on every refresh. Mono and stereo
    draw them with their readings, as they always have. */
bool levelFixedPartsInChrome (const SpeakerLayout& speakers)
{
    // drawChrome and drawLevels both ask this, one drawing the parts when it is true and the other
    // when it is false. They are thus drawn once per paint, which matters because smoothed text
    // drawn twice looks heavier.
    return speakers.size() > 2;
}

void drawLevelFixedParts (juce::Graphics& g, const SpeakerLayout& speakers)
{
    drawCaption (g, levelCaption (speakers), 44, 502, 333, 22, 10, MeterPalette::textMuted, true, left);

    const LevelDisplayLayout layout (speakers);

    for (int channel = 0; channel < layout.getNumRows(); ++channel)
        drawLevelRowFixedParts (g, layout.getRow (channel), rowLetter (speakers, channel));

    for (int column = 0; column < layout.getNumColumns(); ++column)
    {
        // A narrower track keeps fewer of the marks, so that their numbers never touch.
        const auto track = layout.getColumnTrack (column);
        // All three steps divide 60, so the marks begin at -60 and end at 0: five marks at 100
        // units or more, three from 50 units, and two below that.
        const int step = track.getWidth() >= 100.0f ? 15 : track.getWidth() >= 50.0f ? 30 : 60;

        for (int level = -60; level <= 0; level += step)
            drawCaption (g, juce::String (level), trackPosition (track, (float) level) - 14,
                         LevelDisplayLayout::scaleTop, 28, 15, 8, MeterPalette::textMuted, false, centred);
    }
}

void drawLevels (juce::Graphics& g, const MeterSnapshot& readings, const MeterSnapshot::ChannelLevels& barLevelDb,
                 const SpeakerLayout& speakers)
{
    // Comes before the rows, since the tracks would otherwise cover the bars.
    if (! levelFixedPartsInChrome (speakers))
        drawLevelFixedParts (g, speakers);

    const LevelDisplayLayout layout (speakers);

    // The rows index all three level arrays by channel, so these must follow the channel order of
    // the speaker layout.
    for (int channel = 0; channel < layout.getNumRows(); ++channel)
        drawLevelRow (g, layout.getRow (channel), readings.samplePeakDbfs[(size_t) channel], readings.rmsDbfs[(size_t) channel], barLevelDb[(size_t) channel]);
}

void drawFooter (juce::Graphics& g, const MeterStatus& status)
{
    drawLabel (g, footerText (status), 24, 600, 992, 15, 10, footerColour (isWarning (status)), false, right);
}

void drawSelectorCaptions (juce::Graphics& g)
{
    const auto muted = MeterPalette::textMuted;
    drawLabel (g, "LOUDNESS TARGET", 24, 619, 206, 18, 10, muted, true, left);
    drawLabel (g, "TRUE PEAK CEILING", 248, 619, 126, 18, 10, muted, true, left);
    drawLabel (g, "GRAPH WINDOW", 392, 619, 112, 18, 10, muted, true, left);
}


juce::AffineTransform canvasScale (int width, int height)
{
    // The conversion to float comes before the division, which would otherwise drop the fraction.
    // The axes are scaled on their own: on the 1040 x 680 canvas, a window of 1560 x 1020 gives
    // 1.5 for both, one of 1040 x 1020 gives 1 and 1.5.
    return juce::AffineTransform::scale ((float) width / (float) WindowSize::designWidth,
                                         (float) height / (float) WindowSize::designHeight);
}

/** What stays the same while the window keeps its size, the target and the
    graph window: the background, the header, the panels, the backgrounds of
    the cards and the fixed parts of the graphs. Nothing drawn later lies
    under any of it, so drawing it first leaves every pixel as it was. */
void drawChrome (juce::Graphics& g, const MeterPaintState& state)
{
    // Has to reach the whole surface, because renderWindowChrome passes an image whose pixels have
    // not been cleared.
    g.fillAll (MeterPalette::background);
    g.drawImageAt (state.backgroundImage, 0, 0);

    drawHeader (g);

    // The panels come before everything placed on them: the card backgrounds, the graph chrome and
    // the fixed level parts.
    drawPanel (g, 24, 86, 650, 390);
    drawPanel (g, 24, 492, 650, 108);
    drawPanel (g, 696, 86, 320, 188);

    drawIntegratedCardBackground (g);
    drawLoudnessCardBackground (g);
    drawPanel (g, 696, 536, 320, 64);

    paintGraphChrome (g, state.frame.settings.target, state.graphWindowSeconds);

    const auto speakers = SpeakerLayout::of (state.frame.inputLayout);
    // The counterpart of the test in drawLevels. It makes the chrome depend on the input layout:
    // going from stereo to surround needs a new chrome, or the letters and tracks would be
    // missing.
    if (levelFixedPartsInChrome (speakers))
        drawLevelFixedParts (g, speakers);
}

/** The status, the reading cards and the stereo level display. */
void drawReadings (juce::Graphics& g, const MeterPaintState& state)
{
    const auto& frame = state.frame;
    drawStatus (g, frame.status);

    drawIntegratedCard (g, frame.readings);
    drawLoudnessCard (g, frame.readings, frame.settings.peakLimit);
    drawTargetCard (g, frame.readings, frame.settings.target);
    // The layout is worked out from the same frame as the readings, so rows and values belong
    // together.
    drawLevels (g, frame.readings, state.barLevelDb, SpeakerLayout::of (frame.inputLayout));
}

void drawFooterAndCaptions (juce::Graphics& g, const MeterFrame& frame)
{
    drawFooter (g, frame.status);
    drawSelectorCaptions (g);
    drawLabel (g, inputModeText (SpeakerLayout::of (frame.inputLayout)), 536, 638, 156, 24, 12, MeterPalette::textMuted, true, centred);
}

/** The backdrop holds the chrome's pixels with the plots' gradients over them:
    of use only over the copied chrome, and while a window pixel is one pixel. */
const juce::Image* usableHistoryBackdrop (juce::Graphics& g, const MeterPaintState& state, bool chromeFitsWindow)
{
    // The order of the tests matters: chromeFitsWindow is true only if windowChrome is not null,
    // and the comparison of the bounds reads through that pointer. The scale must be 1 because at
    // 2, for example, one copied pixel would cover four on the screen, where the blended gradient
    // is finer. A null result makes the plots blend everywhere.
    const auto fits = chromeFitsWindow && state.historyBackdrop != nullptr
                   && state.historyBackdrop->getBounds() == state.windowChrome->getBounds()
                   && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    return fits ? state.historyBackdrop : nullptr;
}
} // namespace

juce::Image renderWindowChrome (const MeterPaintState& state, int width, int height)
{
    // Without area there is nothing to render, and the caller gets a null image, which
    // renderHistoryBackdrop passes on as another null image.
    if (width <= 0 || height <= 0)
        return {};

    // The false leaves the memory uncleared, since drawChrome begins by filling it. The format has
    // no alpha channel, so the copied chrome covers what was there.
    juce::Image chrome (juce::Image::RGB, width, height, false);
    juce::Graphics g (chrome);
    g.addTransform (canvasScale (width, height));
    drawChrome (g, state);
    return chrome;
}

juce::Image renderHistoryBackdrop (const juce::Image& windowChrome)
{
    if (windowChrome.isNull())
        return {};

    // Image objects share their pixels when assigned. Without a real copy the gradients would be
    // painted into the chrome itself and show in places the curves do not cover.
    auto backdrop = windowChrome.createCopy();
    juce::Graphics g (backdrop);
    // The scale is taken from the image's own size, so the gradients fall exactly where
    // paintGraphs places the plots in a window of that size.
    g.addTransform (canvasScale (backdrop.getWidth(), backdrop.getHeight()));
    paintHistoryBackdrop (g);
    return backdrop;
}

void paintMeter (juce::Graphics& g, const MeterPaintState& state, int width, int height)
{
    // A window without area shows nothing, and its scale could not be undone.
    if (width <= 0 || height <= 0)
        return;

    const auto canvasToWindow = canvasScale (width, height);
    // While the window is being resized the old image no longer matches, and the chrome is drawn
    // directly until one of the new size is supplied.
    const auto chromeFitsWindow = state.windowChrome != nullptr
                               && state.windowChrome->getBounds() == juce::Rectangle<int> (width, height);

    // Copied pixel for pixel before the canvas scale applies, which would resample it.
    if (chromeFitsWindow)
        g.drawImageAt (*state.windowChrome, 0, 0);

    {
        // This scope ends before paintGraphs, which expects window pixels and applies the canvas
        // scale itself.
        juce::Graphics::ScopedSaveState canvasState (g);
        g.addTransform (canvasToWindow);

        if (! chromeFitsWindow)
            drawChrome (g, state);

        drawReadings (g, state);
    }

    // The copy duplicates references and pointers, not the frame or the images. It lets the
    // backdrop be withdrawn for this paint without changing the caller's state.
    auto graphsState = state;
    graphsState.historyBackdrop = usableHistoryBackdrop (g, state, chromeFitsWindow);
    paintGraphs (g, graphsState, canvasToWindow);

    // paintGraphs leaves the context in window pixels, so the scale is applied afresh for the last
    // texts.
    juce::Graphics::ScopedSaveState canvasState (g);
    g.addTransform (canvasToWindow);
    drawFooterAndCaptions (g, state.frame);
}
