#pragma once

#include "LevelBars.h"
#include "MeterCanvas.h"
#include "MeterControls.h"
#include "MeterRegions.h"
#include "donation/DonationPanel.h"
#include "meter/MeterSource.h"
#include "theme/MeterLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in window. Drawn on a 1040 x 680 design canvas scaled to the
    window; 30 times a second it takes one frame from the meter, and repaints
    only the parts of the window whose content changed. */
class LoudnessEditor : public juce::AudioProcessorEditor,
                       public juce::Timer
{
public:
    /** A window on the processor, showing and changing the meter it is. */
    LoudnessEditor (juce::AudioProcessor&, MeterSource&);
    ~LoudnessEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The refresh: takes a frame, follows the settings, advances the level
        bars, repaints the parts of the window whose content changed. */
    void timerCallback() override;

    /** What the last refresh took from the meter. */
    const MeterFrame& getFrame() const noexcept { return frame; }
    const MeterSnapshot& getReadings() const noexcept { return frame.readings; }

    const juce::Image& getBackgroundImage() const noexcept { return canvas.getBackgroundImage(); }
    const juce::Image& getWindowChrome() const noexcept { return canvas.getWindowChrome(); }

    /** The window area the last refresh asked to repaint; empty when nothing changed. */
    const juce::RectangleList<int>& getAreaRepaintedByLastRefresh() const noexcept { return repaintedByLastRefresh; }
    float getBarLevelDb (int channel) const noexcept { return bars.getLevelDb (channel); }
    const MeterSnapshot::ChannelLevels& getBarLevels() const noexcept { return bars.getLevels(); }
    int getGraphWindowSeconds() const noexcept { return graphWindowSeconds; }

private:
    MeterSource& meter;

    // Declared before every child so that it outlives them all.
    MeterLookAndFeel meterLookAndFeel;

    MeterCanvas canvas;
    juce::TooltipWindow tooltipWindow { this, 600 };
    MeterControls controls;
    DonationPanel donationPanel;

    MeterFrame frame;
    LevelBars bars;
    int graphWindowSeconds = MeterSettings::defaultGraphWindow;

    MeterRegions drawnRegions;
    juce::RectangleList<int> repaintedByLastRefresh;

    // Off while the window is being built, so that merely opening it (as a
    // host does to ask whether there is an editor) never rewrites the stored width.
    bool storesWidth = false;

    void handleControls();
    void setUpDonationPanel();
    void setUpSizeRules (int startWidth);

    void followGraphWindow();
    void followStoredWidth();
    void repaintChangedRegions();

    MeterPaintState paintState() const noexcept;

    void closeDonationPanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessEditor)
};
