#include "MeterCanvas.h"

#include "MeterPainter.h"
#include "meter/WindowSize.h"
#include "theme/MeterPalette.h"

namespace
{
/** The static chrome: background, header and control bands, their dividers and the frame. */
juce::Image renderBackground()
{
    const auto width = WindowSize::designWidth;
    const auto height = WindowSize::designHeight;

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);

    g.fillAll (MeterPalette::background);

    g.setColour (juce::Colour (0xff0a111d));
    g.fillRect (0, 0, width, 65);
    g.fillRect (0, 616, width, 64);

    g.setColour (MeterPalette::border);
    g.drawHorizontalLine (65, 0.0f, (float) width);
    g.drawHorizontalLine (616, 0.0f, (float) width);

    g.setColour (juce::Colour (0xff253651));
    g.drawRect (0, 0, width, height, 1);

    return image;
}
} // namespace

MeterCanvas::MeterCanvas()
    : backgroundImage (renderBackground())
{
}

MeterPaintState MeterCanvas::stateFor (const MeterFrame& frame, const MeterSnapshot::ChannelLevels& barLevelDb,
                                       int graphWindowSeconds) const noexcept
{
    return { frame, backgroundImage, barLevelDb, graphWindowSeconds, &windowChrome, &historyBackdrop };
}

void MeterCanvas::paint (juce::Graphics& g, const MeterFrame& frame, const MeterSnapshot::ChannelLevels& barLevelDb,
                         int graphWindowSeconds, int width, int height)
{
    // Rendered here rather than on every resize, so that a window opening or
    // being dragged larger renders it only at the sizes it is painted at.
    const ChromeKey key { width, height, frame.settings.target, graphWindowSeconds, frame.inputLayout };

    if (key != windowChromeKey)
    {
        windowChrome = renderWindowChrome (stateFor (frame, barLevelDb, graphWindowSeconds), width, height);
        historyBackdrop = renderHistoryBackdrop (windowChrome);
        windowChromeKey = key;
    }

    paintMeter (g, stateFor (frame, barLevelDb, graphWindowSeconds), width, height);
}
