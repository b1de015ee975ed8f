#pragma once

#include "meter/MeterSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The window's controls: Pause, Reset and Donate, the selectors of the
    target, the ceiling and the graph window, and the two transport options.
    They show settings and report what the user chooses; what a choice does is
    the owner's business. Their colours come from the parent's look and feel,
    except where a control sets its own. */
class MeterControls
{
public:
    MeterControls();

    /** Adds every control to the parent, visible, each on top of the previous. */
    void addTo (juce::Component& parent);

    /** Places the controls in a window of this size: their rectangles on the
        design canvas, scaled and rounded. */
    void layOut (int width, int height);

    /** Shows the settings and whether the analysis is paused, without calling
        any handler. A target or ceiling that no item has is shown as text; a
        graph window the graph cannot show changes nothing. */
    void show (const MeterSettings&, bool paused);

    juce::Button& getDonateButton() noexcept { return donateButton; }

    std::function<void (float lufs)> onTargetChosen;
    std::function<void (float dbtp)> onCeilingChosen;
    std::function<void (int seconds)> onGraphWindowChosen;
    std::function<void()> onPauseClicked;
    std::function<void()> onResetClicked;
    std::function<void()> onDonateClicked;
    std::function<void (bool)> onResetOnPlayStartChanged;
    std::function<void (bool)> onMeasureOnlyWhilePlayingChanged;

private:
    juce::TextButton pauseButton { "Pause" };
    juce::TextButton resetButton { "Reset" };
    juce::TextButton donateButton { "Donate" };
    juce::ToggleButton resetOnPlayButton { "Reset on play" };
    juce::ToggleButton playingOnlyButton { "Only while playing" };
    juce::ComboBox targetBox;
    juce::ComboBox ceilingBox;
    juce::ComboBox windowBox;

    void setUpButtons();
    void setUpSelectors();
    void setUpTransportOptions();
    void setUpTooltipsAndTitles();

    JUCE_DECLARE_NON_COPYABLE (MeterControls)
};
