#pragma once

#include "theme/MeterLookAndFeel.h"
#include "MeterPaintState.h"
#include "MeterRegions.h"
#include "donation/DonationPanel.h"
#include "analysis/MeterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <tuple>

class ZEVOLoudnessProcessor;

/** The plug-in window. Drawn on a 1040 x 680 design canvas scaled to the
    window; polls the processor 30 times a second and repaints only the parts
    whose content changed. */
class LoudnessEditor : public juce::AudioProcessorEditor,
                       public juce::Timer
{
public:
    static constexpr int designWidth = 1040;
    static constexpr int designHeight = 680;

    explicit LoudnessEditor (ZEVOLoudnessProcessor&);
    ~LoudnessEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The refresh: follows readings and settings, advances the level bars,
        repaints the parts of the window whose content changed. */
    void timerCallback() override;

    ZEVOLoudnessProcessor& getProcessor() const noexcept { return processorRef; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    const juce::Image& getWindowChrome() const noexcept { return windowChrome; }

    /** The window area the last refresh asked to repaint; empty when nothing changed. */
    const juce::RectangleList<int>& getAreaRepaintedByLastRefresh() const noexcept { return repaintedByLastRefresh; }
    const MeterSnapshot& getReadings() const noexcept { return readings; }
    float getBarLevelDb (int channel) const noexcept { return barLevelDb[channel]; }
    const float (&getBarLevels() const noexcept)[MeterSnapshot::maxChannels] { return barLevelDb; }
    int getGraphWindowSeconds() const noexcept { return graphWindowSeconds; }

private:
    ZEVOLoudnessProcessor& processorRef;

    // Declared before every child so that it outlives them all.
    MeterLookAndFeel meterLookAndFeel;

    juce::Image backgroundImage;

    // What the window shows that changes only with its size, the target and the graph
    // window, rendered at the window's size by the first paint after one of them
    // changed, so that other paints only copy it.
    struct ChromeKey
    {
        int width = 0, height = 0;
        float target = 0.0f;
        int graphWindowSeconds = 0;
        int inputChannels = 0;

        auto tied() const { return std::tie (width, height, target, graphWindowSeconds, inputChannels); }
        bool operator!= (const ChromeKey& other) const { return tied() != other.tied(); }
    };

    juce::Image windowChrome;
    juce::Image historyBackdrop;
    ChromeKey windowChromeKey;
    juce::TooltipWindow tooltipWindow { this, 600 };
    juce::TextButton pauseButton { "Pause" };
    juce::TextButton resetButton { "Reset" };
    juce::TextButton donateButton { "Donate" };
    juce::ToggleButton resetOnPlayButton { "Reset on play" };
    juce::ToggleButton playingOnlyButton { "Only while playing" };
    juce::ComboBox targetBox;
    juce::ComboBox ceilingBox;
    juce::ComboBox windowBox;
    DonationPanel donationPanel;

    int graphWindowSeconds = 60;
    MeterSnapshot readings = MeterSnapshot::cleared();
    float barLevelDb[MeterSnapshot::maxChannels] { MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity,
                                                   MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity,
                                                   MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity,
                                                   MeterSnapshot::negativeInfinity, MeterSnapshot::negativeInfinity };
    std::uint64_t seenHistoryGeneration = 0;

    MeterRegions drawnRegions;
    juce::RectangleList<int> repaintedByLastRefresh;

    // Off while the window is being built, so that merely opening it (as a
    // host does to ask whether there is an editor) never rewrites the stored width.
    bool storesWidth = false;

    void setUpButtonColours();
    void setUpSelectors();
    void setUpButtons();
    void setUpTransportOptions();
    void setUpDonationPanel();
    void setUpTooltipsAndTitles();
    void addControls();
    void setUpSizeRules (int startWidth);

    void followGraphWindow();
    void followStoredWidth();
    void restartBarsAfterReset();
    void advanceLevelBars();
    void followTargetAndCeiling();
    void followTransportOptions();
    void repaintChangedRegions();

    MeterPaintState paintState() const noexcept;

    void closeDonationPanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessEditor)
};
