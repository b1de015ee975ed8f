// What a refresh repaints, and that painting only that gives the same picture
// as painting the whole window.

#include "EditorTestSupport.h"

#include "editor/MeterPainter.h"
#include "meter/WindowSize.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Silence for a level; as a short-term value in a history point it leaves a gap in the curve.
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// A fixed starting point with finite values for both stereo channels. Tests change single fields,
// so their new values have to differ from these to cause a repaint.
MeterSnapshot playingReadings()
{
    MeterSnapshot readings;
    readings.momentaryLufs = -12.0f;
    readings.shortTermLufs = -13.5f;
    readings.integratedLufs = -15.2f;
    readings.loudnessRangeLu = 6.4f;
    readings.truePeakMaxDbtp = -0.4f;
    readings.maxMomentaryLufs = -8.1f;
    readings.maxShortTermLufs = -11.7f;
    readings.samplePeakDbfs[0] = -1.0f;
    readings.samplePeakDbfs[1] = -3.2f;
    readings.rmsDbfs[0] = -14.0f;
    readings.rmsDbfs[1] = -16.0f;
    readings.measuredSeconds = 125.0;
    readings.valid = true;
    return readings;
}

// Each point depends on its index alone, so every run draws the same curves and later calls carry
// on where the last one ended. Short-term gaps fall at points 50, 147, 244 and so on, every 97
// points.
void appendHistoryPoint (ZEVOLoudnessProcessor& processor)
{
    auto& history = processor.getHistory();
    const auto n = history.getCount();
    history.append ({ -40.0f + 30.0f * std::sin ((float) n * 0.11f),
                      n % 97 == 50 ? minusInfinity : -16.0f + 6.0f * std::sin ((float) n * 0.05f),
                      minusInfinity });
}

/** An editor on a processor that has played for a while. */
struct PlayingMeter : OpenEditor
{
    explicit PlayingMeter (int width = 1040, const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
        : OpenEditor ({ -14.0f, -1.0f, 60, width })
    {
        // Input and output get the same layout, and both are set before any reading is published,
        // so the first refresh below already sees the final channels.
        processor.setChannelLayoutOfBus (true, 0, layout);
        processor.setChannelLayoutOfBus (false, 0, layout);

        for (int i = 0; i < 700; ++i)
            appendHistoryPoint (processor);

        // The closing refresh brings the editor up to date. The area reported by a test's next
        // refresh then comes from that test's change and not from the setup.
        processor.getReadings().set (playingReadings());
        refresh();
    }

    // Changes a copy of the latest snapshot, so successive calls add up. The editor takes notice
    // at its next refresh.
    void publish (const std::function<void (MeterSnapshot&)>& change)
    {
        auto readings = processor.getSnapshot();
        change (readings);
        processor.getReadings().set (readings);
    }
};

/** Paints the editor as the Linux peer does: into one image, clipped to the areas. */
void paintAreas (LoudnessEditor& editor, juce::Image& window, const juce::RectangleList<int>& areas)
{
    // The areas become the initial clip region. Pixels outside them keep what the image already
    // holds, just as a window keeps its old content where nothing was invalidated.
    juce::LowLevelGraphicsSoftwareRenderer context (window, {}, areas);
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
}

juce::Image paintWhole (LoudnessEditor& editor)
{
    // A new, cleared image for each call, so nothing from an earlier paint can hide a spot that
    // was left out.
    juce::Image window (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintAreas (editor, window, editor.getLocalBounds());
    return window;
}

/** The largest difference of any channel of any pixel; -1 when the sizes differ. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // Images of different size can't be compared by pixel. As -1 would pass an upper limit on its
    // own, callers also check that the result is not negative.
    if (a.getBounds() != b.getBounds())
        return -1;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            // The channels are unsigned bytes, but subtracting them gives an int, so 3 - 5 is -2
            // and counts as a difference of 2.
            for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(),
                                  p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
                largest = juce::jmax (largest, std::abs (d));
        }
    }

    return largest;
}

// Scales a box from the design canvas to window pixels and rounds it outwards, so partly covered
// pixels are included. At a scale of 1.5 the box { 858, 232, 135, 28 } ends at x = 1489.5 and is
// widened to 1490.
juce::Rectangle<int> designBoxInWindow (const LoudnessEditor& editor, juce::Rectangle<float> box)
{
    return box.transformedBy (juce::AffineTransform::scale ((float) editor.getWidth() / (float) WindowSize::designWidth,
                                                            (float) editor.getHeight() / (float) WindowSize::designHeight))
        .getSmallestIntegerContainer();
}
} // namespace

TEST (EditorRepaint, RefreshWithUnchangedContentRepaintsNothing)
{
    // The constructor has already refreshed with these readings, and both bars stand at their
    // peaks, so there is no fall left to draw.
    PlayingMeter meter;

    for (int tick = 0; tick < 5; ++tick)
    {
        meter.refresh();
        EXPECT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().isEmpty()) << "tick " << tick;
    }

    // A custom target shown as text must not make its selector repaint on every refresh either.
    meter.processor.getSettings().setTarget (-18.0f);
    // The first refresh after a changed setting repaints the whole window. The second one has to
    // recognise the custom text as already shown.
    meter.refresh();
    EXPECT_EQ (meter.editor->getAreaRepaintedByLastRefresh().getBounds(), meter.editor->getLocalBounds());
    meter.refresh();
    EXPECT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().isEmpty());
}

TEST (EditorRepaint, OneChangedReadingRepaintsOnlyItsPart)
{
    struct Case
    {
        const char* what;
        std::function<void (PlayingMeter&)> change;
        juce::Rectangle<float> shownIn;   // design canvas: where the change is drawn
    };

    // Every row changes one thing from the starting readings. The right peak goes up, from -3.2 to
    // -2, because a rising bar arrives in a single refresh while a falling one would take several.
    const Case cases[] = {
        { "measured time", [] (PlayingMeter& m) { m.publish ([] (MeterSnapshot& r) { r.measuredSeconds += 1.0; }); }, { 858, 232, 135, 28 } },
        { "loudness range", [] (PlayingMeter& m) { m.publish ([] (MeterSnapshot& r) { r.loudnessRangeLu = 8.0f; }); }, { 713, 440, 131, 61 } },
        { "true peak", [] (PlayingMeter& m) { m.publish ([] (MeterSnapshot& r) { r.truePeakMaxDbtp = -0.2f; }); }, { 872, 440, 129, 43 } },
        { "max S", [] (PlayingMeter& m) { m.publish ([] (MeterSnapshot& r) { r.maxShortTermLufs = -10.0f; }); }, { 914, 570, 82, 22 } },
        { "right peak", [] (PlayingMeter& m) { m.publish ([] (MeterSnapshot& r) { r.samplePeakDbfs[1] = -2.0f; }); }, { 42, 553, 358, 22 } },
        { "pause", [] (PlayingMeter& m) { m.processor.getStatus().setPaused (true); }, { 748, 21, 152, 25 } },
        { "history", [] (PlayingMeter& m) { appendHistoryPoint (m.processor); }, { 142, 139, 510, 273 } },
    };

    for (const auto& c : cases)
    {
        for (const auto width : { 1040, 1560 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (width));
            // A new meter for every row and width keeps one change from showing up in the next
            // row's repainted area.
            PlayingMeter meter (width);
            c.change (meter);
            meter.refresh();

            const auto& repainted = meter.editor->getAreaRepaintedByLastRefresh();
            const auto shownIn = designBoxInWindow (*meter.editor, c.shownIn);
            // Leaves room for antialiased edges and rounding: 6 design units on each side, which
            // is 9 pixels at a width of 1560.
            const auto allowed = designBoxInWindow (*meter.editor, c.shownIn.expanded (6.0f));

            // The lower limit: all of the drawn part must be repainted, or old pixels would stay
            // on screen. The check below is the upper limit.
            EXPECT_TRUE (repainted.containsRectangle (shownIn));

            // The history also moves the overview strip and the distribution; everything else stays.
            if (juce::String (c.what) != "history")
            {
                EXPECT_TRUE (allowed.contains (repainted.getBounds())) << repainted.getBounds().toString();
            }
        }
    }
}

TEST (EditorRepaint, BarsFallEveryRefreshThenNothingIsRepainted)
{
    PlayingMeter meter;
    // The bars start at -1 and -3.2, so this refresh takes each of them down one step, to -1.65
    // and -3.85.
    meter.publish ([] (MeterSnapshot& r) { r.samplePeakDbfs[0] = -10.0f; r.samplePeakDbfs[1] = minusInfinity; });
    meter.refresh();

    // Silence: the left bar falls 0.65 dB per refresh until it leaves the -60 dB scale.
    meter.publish ([] (MeterSnapshot& r) { r.samplePeakDbfs[0] = minusInfinity; });
    const auto leftRow = designBoxInWindow (*meter.editor, { 68, 535, 282, 9 });
    // The bar must still be above the old -10 dB peak; otherwise it would have jumped down instead
    // of falling.
    ASSERT_GT (meter.editor->getBarLevelDb (0), -10.0f);

    // Looks one step ahead, so the loop ends while the bar is still on the scale. From -1.65 it
    // runs 89 times and stops near -59.5. The right bar is 2.2 dB lower and leaves the scale
    // earlier.
    while (meter.editor->getBarLevelDb (0) - 0.65f > -60.0f)
    {
        meter.refresh();
        ASSERT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().containsRectangle (leftRow)) << meter.editor->getBarLevelDb (0);
    }

    // Takes the bar from about -59.5 to -60.15, where its drawn length reaches zero. This refresh
    // may still repaint, so its area isn't checked.
    meter.refresh();   // the last step onto the bottom of the scale

    // Three seconds at rest: the bars keep falling below the scale, which nobody can see.
    for (int tick = 0; tick < 90; ++tick)
    {
        meter.refresh();
        ASSERT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().isEmpty()) << "tick " << tick;
    }

    // The level itself went on falling during the 90 quiet refreshes, by 58.5 dB to about -118.7,
    // so the empty areas don't come from a bar that stopped.
    EXPECT_LT (meter.editor->getBarLevelDb (0), -110.0f);

    // A new reading, a reset and a changed setting repaint at once.
    meter.publish ([] (MeterSnapshot& r) { r.samplePeakDbfs[0] = -30.0f; });
    // The bar jumps from far below the scale to -30, so its row has to be drawn again after the
    // long rest.
    meter.refresh();
    EXPECT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().containsRectangle (leftRow));

    meter.processor.getReadings().set (MeterSnapshot::cleared());
    // Clearing the history starts a new generation, and the graph has to be repainted because its
    // curves are gone.
    meter.processor.getHistory().clear();
    meter.refresh();
    EXPECT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().containsRectangle (designBoxInWindow (*meter.editor, { 142, 139, 510, 273 })));

    meter.processor.getSettings().setGraphWindow (10);
    // Another graph window is a changed setting, and that invalidates everything, not just the
    // graph.
    meter.refresh();
    EXPECT_EQ (meter.editor->getAreaRepaintedByLastRefresh().getBounds(), meter.editor->getLocalBounds());
}

TEST (EditorRepaint, ChromeIsRenderedOncePerWindowSize)
{
    PlayingMeter meter;
    paintWhole (*meter.editor);
    // Copies of a juce::Image share their pixel data, so an equal address later means that the
    // same rendered image is still in use.
    const auto* rendered = meter.editor->getWindowChrome().getPixelData();
    EXPECT_EQ (meter.editor->getWindowChrome().getBounds(), juce::Rectangle<int> (1040, 680));

    // A changed reading must be drawn over the chrome without rendering the chrome again.
    meter.publish ([] (MeterSnapshot& r) { r.momentaryLufs = -30.0f; });
    meter.refresh();
    paintWhole (*meter.editor);
    EXPECT_EQ (meter.editor->getWindowChrome().getPixelData(), rendered);

    // The cached image fits one window size, so the next paint has to replace it.
    meter.editor->setSize (1560, 1020);
    paintWhole (*meter.editor);
    EXPECT_EQ (meter.editor->getWindowChrome().getBounds(), juce::Rectangle<int> (1560, 1020));
}

TEST (EditorRepaint, CachedChromeGivesThePictureOfDrawingItScaled)
{
    // The largest difference allowed per colour channel: none.
    constexpr int allowedDifference = 0;

    // The widths cover scaling down, the design size and scaling up. At 1200 the height is rounded
    // to 785, so the horizontal and vertical scales differ slightly, 1.1538 against 1.1544.
    for (const auto width : { 936, 1040, 1200, 1560 })
    {
        SCOPED_TRACE (width);
        PlayingMeter meter (width);
        auto& editor = *meter.editor;

        juce::Image cached (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Image drawn (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (cached);
            // Calls paint itself rather than paintEntireComponent, so the child controls are left
            // out of the picture. The direct drawing below doesn't contain them either.
            editor.paint (g);
        }
        {
            juce::Graphics g (drawn);
            const auto& bars = editor.getBarLevels();
            // No chrome or backdrop image is handed over, so everything is drawn at the window's
            // scale. Frame, bars and graph window are the editor's own, which leaves the cache as
            // the one difference.
            paintMeter (g, { editor.getFrame(), editor.getBackgroundImage(), bars, editor.getGraphWindowSeconds() },
                        editor.getWidth(), editor.getHeight());
        }

        // Makes sure that the first picture came from a chrome of this window's size.
        ASSERT_EQ (editor.getWindowChrome().getBounds(), editor.getLocalBounds());
        const auto difference = largestDifference (cached, drawn);
        EXPECT_GE (difference, 0) << "the pictures differ in size";
        EXPECT_LE (difference, allowedDifference);
    }
}

TEST (EditorRepaint, PaintingOnlyTheRepaintedAreaGivesTheWholePicture)
{
    struct Step
    {
        const char* what;
        std::function<void (PlayingMeter&)> change;
    };

    // The steps run in this order on one meter and build on each other. The first adds history
    // point 700, so the 60 points of the later step are 701 to 760 and contain the gap at 729.
    const Step steps[] = {
        { "every reading and the history", [] (PlayingMeter& m)
          {
              // Moves the two bars in opposite ways: the left one jumps from -1 to 0, while the
              // right one, with a peak of -6, begins its slow fall from -3.2.
              m.publish ([] (MeterSnapshot& r)
              {
                  r.momentaryLufs = -9.0f; r.shortTermLufs = -11.0f; r.integratedLufs = -14.6f; r.loudnessRangeLu = 7.1f;
                  r.truePeakMaxDbtp = 0.3f; r.maxMomentaryLufs = -7.0f; r.maxShortTermLufs = -10.5f;
                  r.samplePeakDbfs[0] = 0.0f; r.samplePeakDbfs[1] = -6.0f; r.rmsDbfs[0] = -12.0f; r.rmsDbfs[1] = -20.0f;
                  r.measuredSeconds = 126.0;
              });
              appendHistoryPoint (m.processor);
          } },
        { "silence: bars falling", [] (PlayingMeter& m)
          {
              m.publish ([] (MeterSnapshot& r) { r.samplePeakDbfs[0] = minusInfinity; r.samplePeakDbfs[1] = minusInfinity; });
              m.refresh();
          } },
        { "paused with dropped frames", [] (PlayingMeter& m) { m.processor.getStatus().setPaused (true); m.processor.getStatus().addDroppedFrames (3); } },
        { "history past a gap", [] (PlayingMeter& m) { for (int i = 0; i < 60; ++i) appendHistoryPoint (m.processor); } },
        { "another target", [] (PlayingMeter& m) { m.processor.getSettings().setTarget (-23.0f); } },
        { "a reset", [] (PlayingMeter& m)
          {
              // Readings and history go together, so the numbers and the curves have to disappear
              // in the same refresh.
              m.processor.getReadings().set (MeterSnapshot::cleared());
              m.processor.getHistory().clear();
          } },
    };

    // JUCE scales the coverage of an antialiased edge that crosses the clip
    // region by 255/256 where the clip is more than one rectangle, so such a
    // pixel may come out one step darker than in a paint of the whole window.
    // Anything left unpainted or drawn in the wrong order differs by far more.
    constexpr int clipRounding = 1;

    for (const auto width : { 936, 1040, 1560 })
    {
        PlayingMeter meter (width);
        // Stands for the window on screen. It is painted whole once, and after that only in the
        // areas each step reports.
        auto window = paintWhole (*meter.editor);

        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.what) + " at " + juce::String (width));
            step.change (meter);
            meter.refresh();

            // The Pause button repaints itself when its text changes.
            auto areas = meter.editor->getAreaRepaintedByLastRefresh();
            // Each step is meant to change something visible, so an empty area is a failure in
            // itself.
            ASSERT_FALSE (areas.isEmpty());
            areas.add (findButton (*meter.editor, meter.processor.getStatus().isPaused() ? "Resume" : "Pause").getBounds());
            paintAreas (*meter.editor, window, areas);
            // A spot that changed but wasn't reported still shows the previous step in this image
            // and differs from the fresh whole paint.
            const auto difference = largestDifference (window, paintWhole (*meter.editor));
            EXPECT_GE (difference, 0) << "the pictures differ in size";
            EXPECT_LE (difference, clipRounding);
        }
    }
}

TEST (EditorRepaint, SurroundRowsRepaintOnlyWhatChangedAndGiveTheWholePicture)
{
    // The same allowance as in the test above, for antialiased edges that cross a clip region of
    // several rectangles.
    constexpr int clipRounding = 1;

    for (const auto& layout : { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create7point1() })
    {
        for (const auto width : { 936, 1560 })
        {
            SCOPED_TRACE (layout.getDescription() + " at " + juce::String (width));
            PlayingMeter meter (width, layout);
            auto window = paintWhole (*meter.editor);
            // Index 5 with the six channels of 5.1, and index 7 with the eight of 7.1.
            const auto last = layout.size() - 1;

            // The last row (Rs, Rrs) is the bottom row of the right-hand column.
            meter.publish ([last] (MeterSnapshot& r) { r.samplePeakDbfs[last] = -0.5f; r.rmsDbfs[last] = -9.0f; });
            meter.refresh();
            // Design canvas coordinates; the bottom row lies 24 units lower when there are eight
            // channels.
            const auto rowBox = juce::Rectangle<float> (226, layout.size() == 8 ? 564 : 540, 174, 16);
            const auto& repainted = meter.editor->getAreaRepaintedByLastRefresh();
            // Limits the repaint from above: one channel's change must not reach the neighbouring
            // rows. Whether enough was repainted is shown by the picture comparison that follows.
            EXPECT_TRUE (designBoxInWindow (*meter.editor, rowBox.expanded (6.0f)).contains (repainted.getBounds()))
                << repainted.getBounds().toString();

            // Brings the kept image up to date, which the next comparison relies on because it
            // again paints just the last refresh's area.
            paintAreas (*meter.editor, window, repainted);
            EXPECT_LE (largestDifference (window, paintWhole (*meter.editor)), clipRounding);

            meter.publish ([&] (MeterSnapshot& r)
            {
                // Gives nearly every row a level of its own: 0, -2, -4, then 0 instead of -6 for
                // channel 3, then -8, -10 and so on. A row drawn from the wrong channel therefore
                // shows. The last bar comes from -0.5 and is still falling.
                for (int c = 0; c < layout.size(); ++c)
                    r.samplePeakDbfs[c] = c == 3 ? 0.0f : -2.0f * (float) c;
            });
            meter.refresh();
            paintAreas (*meter.editor, window, meter.editor->getAreaRepaintedByLastRefresh());
            const auto difference = largestDifference (window, paintWhole (*meter.editor));
            EXPECT_GE (difference, 0);
            EXPECT_LE (difference, clipRounding);

            // Silence: once every bar has left the scale, a refresh repaints nothing.
            meter.publish ([] (MeterSnapshot& r) { std::fill (std::begin (r.samplePeakDbfs), std::end (r.samplePeakDbfs), minusInfinity); });
            // 120 steps of 0.65 are 78 dB, enough to take a bar from 0 past the bottom of the
            // scale at -60. About 93 would do.
            for (int tick = 0; tick < 120; ++tick)
                meter.refresh();
            // One more refresh after the fall, since the reported area belongs to the latest
            // refresh alone.
            meter.refresh();
            EXPECT_TRUE (meter.editor->getAreaRepaintedByLastRefresh().isEmpty());
        }
    }
}

namespace
{
/** Fills the whole history with points from the given functions of the point's index. */
void fillHistory (ZEVOLoudnessProcessor& processor, const std::function<float (int)>& momentary,
                  const std::function<float (int)>& shortTerm, int count)
{
    // PlayingMeter has already put 700 points in, so they are removed first and the functions are
    // called with indices from 0.
    auto& history = processor.getHistory();
    history.clear();

    for (int i = 0; i < count; ++i)
        history.append ({ momentary (i), shortTerm (i), minusInfinity });
}

/** The editor's own paint: the cached chrome, and the history backdrop copied under the short-term curve. */
juce::Image paintAsTheEditorDoes (LoudnessEditor& editor)
{
    // Draws the frame taken at the last refresh, so a test has to refresh after changing the
    // processor. Child controls are not part of the picture.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}

/** Everything drawn on the scaled canvas, with no cached image. */
juce::Image paintWithoutCache (LoudnessEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    const auto& bars = editor.getBarLevels();
    // Uses the same frame, bars and graph window as the editor's paint. With the two image
    // arguments left out there is nothing to copy from, so this picture is the reference.
    paintMeter (g, { editor.getFrame(), editor.getBackgroundImage(), bars, editor.getGraphWindowSeconds() },
                editor.getWidth(), editor.getHeight());
    return image;
}
} // namespace

TEST (EditorRepaint, HistoryCopiedFromTheBackdropGivesThePictureOfBlendingIt)
{
    // The largest difference allowed per colour channel: none, at every size.
    constexpr int allowedDifference = 0;

    struct History
    {
        const char* what;
        int graphWindow;
        int count;
        std::function<float (int)> momentary, shortTerm;
    };

    // The shapes stress different parts of the fill. With the target at -14, the flat -10 curve
    // stays above it. The third momentary curve is jagged, from -0.5 at point 17 to -57 at point
    // 18. The last short-term curve climbs from -59.5 to about -47.5, close to the bottom of the
    // scale.
    const History histories[] = {
        { "a minute of waves with gaps", 60, 700,
          [] (int i) { return -40.0f + 30.0f * std::sin ((float) i * 0.11f); },
          [] (int i) { return i % 97 == 50 ? minusInfinity : -16.0f + 6.0f * std::sin ((float) i * 0.05f); } },
        { "loud and flat, above the target", 30, 600,
          [] (int) { return -12.0f; },
          [] (int) { return -10.0f; } },
        { "a few points in a 10-second window", 10, 50,
          [] (int i) { return -60.0f + 0.5f * (float) ((i * 7) % 120); },
          [] (int i) { return -30.0f + (float) (i % 5); } },
        { "quiet, bottoming out", 60, 600,
          [] (int) { return minusInfinity; },
          [] (int i) { return -59.5f + 0.02f * (float) i; } },
    };

    for (const auto width : { 936, 1040, 1200, 1560 })
    {
        for (const auto& history : histories)
        {
            SCOPED_TRACE (juce::String (history.what) + " at " + juce::String (width));
            PlayingMeter meter (width);
            fillHistory (meter.processor, history.momentary, history.shortTerm, history.count);
            // History and graph window are both set before the one refresh, so the frame holds the
            // two together.
            meter.processor.getSettings().setGraphWindow (history.graphWindow);
            meter.refresh();

            // Both pictures are painted from the same frame with no refresh between them, so the
            // bars can't move and cause a difference.
            const auto difference = largestDifference (paintAsTheEditorDoes (*meter.editor), paintWithoutCache (*meter.editor));
            EXPECT_GE (difference, 0) << "the pictures differ in size";
            EXPECT_LE (difference, allowedDifference);
        }
    }
}

TEST (EditorRepaint, BackdropGivesOnlyThePixelsUnderTheShortTermCurve)
{
    for (const auto width : { 1040, 1560 })
    {
        SCOPED_TRACE (width);
        PlayingMeter meter (width);
        // A silent momentary curve and a flat short-term curve leave one straight edge, so it is
        // known for each probed point which side it lies on.
        fillHistory (meter.processor, [] (int) { return minusInfinity; }, [] (int) { return -20.0f; }, 600);
        meter.refresh();
        auto& editor = *meter.editor;
        // The picture is thrown away. The paint is needed for the chrome, which must fit this
        // window size when it is passed on below.
        paintAsTheEditorDoes (editor);

        // A backdrop that shows where it is copied; the curve lies at y = 230.
        juce::Image poisoned (juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);
        // Plain magenta has red and blue at 255 and green at 0, so copied pixels stand out from
        // the meter's own drawing.
        poisoned.clear (poisoned.getBounds(), juce::Colours::magenta);

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (image);
            const auto& bars = editor.getBarLevels();
            // The chrome is the real one and only the backdrop is replaced, so magenta can reach
            // the picture through the backdrop alone.
            paintMeter (g, { editor.getFrame(), editor.getBackgroundImage(), bars, 60, &editor.getWindowChrome(), &poisoned },
                        editor.getWidth(), editor.getHeight());
        }

        // The overview's window box tints it by 2.5 %.
        const auto fromBackdrop = [&] (float x, float y)
        {
            // Probes the top left pixel of the scaled box: the design point (460, 330) is read at
            // (690, 495) in a window 1560 wide.
            const auto pixel = designBoxInWindow (editor, { x, y, 1, 1 });
            const auto colour = image.getPixelAt (pixel.getX(), pixel.getY());
            // Adds up the distance from magenta over the three channels. A tint of 2.5 % moves a
            // channel by at most 6.4 steps, so the limit of 8 still accepts a tinted copy.
            return std::abs (colour.getRed() - 255) + colour.getGreen() + std::abs (colour.getBlue() - 255) <= 8;
        };

        // Each pair of probes straddles an edge: 330 and 226 lie on either side of the curve at
        // 230, and 460 and 450 on either side of the overview's curve at 453. The graph area
        // starts at x = 142, where pixels are partly covered and have to be blended instead of
        // copied.
        EXPECT_TRUE (fromBackdrop (460, 330)) << "under the curve";
        EXPECT_TRUE (fromBackdrop (150, 405)) << "near the left and bottom edges";
        EXPECT_TRUE (fromBackdrop (460, 460)) << "under the overview's curve (y = 453)";
        EXPECT_FALSE (fromBackdrop (460, 226)) << "over the curve";
        EXPECT_FALSE (fromBackdrop (142, 330)) << "on the area's antialiased left edge";
        EXPECT_FALSE (fromBackdrop (460, 450)) << "over the overview's curve";
    }
}

TEST (EditorRepaint, ChromeFollowsAChangeOfLayout)
{
    // The surround rows' letters, tracks and scales are part of the chrome.
    PlayingMeter meter (1040);
    // Puts a stereo chrome in the cache. Without this paint the first layout change would find
    // nothing outdated to replace.
    paintAsTheEditorDoes (*meter.editor);

    // Ends on stereo again, so going back to fewer channels is covered as well as adding them.
    for (const auto& layout : { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create7point1(),
                                juce::AudioChannelSet::stereo() })
    {
        SCOPED_TRACE (layout.getDescription());
        // The window size stays the same throughout, so a cache that looked at size alone would
        // keep the old rows.
        meter.processor.setChannelLayoutOfBus (true, 0, layout);
        meter.processor.setChannelLayoutOfBus (false, 0, layout);
        meter.refresh();

        // An outdated chrome would leave the previous layout's letters and tracks in the first
        // picture, while the second is drawn afresh from the current frame.
        const auto difference = largestDifference (paintAsTheEditorDoes (*meter.editor), paintWithoutCache (*meter.editor));
        EXPECT_GE (difference, 0);
        EXPECT_LE (difference, 1);
    }
}
