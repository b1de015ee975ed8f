#include "LoudnessEditor.h"

#include "meter/WindowSize.h"

LoudnessEditor::LoudnessEditor (juce::AudioProcessor& processorToShow, MeterSource& meterToShow)
    : juce::AudioProcessorEditor (processorToShow), meter (meterToShow)
{
    const auto& settings = meter.getSettings();
    const auto startWidth = MeterSettings::clampEditorWidth (settings.getEditorWidth());
    graphWindowSeconds = MeterSettings::usableGraphWindow (settings.getGraphWindow());

    setLookAndFeel (&meterLookAndFeel);
    handleControls();
    setUpDonationPanel();
    controls.addTo (*this);
    addChildComponent (donationPanel);
    setUpSizeRules (startWidth);

    timerCallback();
    storesWidth = true;
    startTimerHz (30);
}

LoudnessEditor::~LoudnessEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void LoudnessEditor::handleControls()
{
    auto& settings = meter.getSettings();

    controls.onTargetChosen = [&settings] (float lufs) { settings.setTarget (lufs); };
    controls.onCeilingChosen = [&settings] (float dbtp) { settings.setPeakLimit (dbtp); };
    controls.onGraphWindowChosen = [this, &settings] (int seconds)
    {
        graphWindowSeconds = seconds;
        settings.setGraphWindow (seconds);
        repaint();
    };

    controls.onPauseClicked = [this]
    {
        meter.togglePause();
        timerCallback();
    };

    controls.onResetClicked = [this] { meter.requestReset(); };
    controls.onDonateClicked = [this] { donationPanel.show(); };
    controls.onResetOnPlayStartChanged = [&settings] (bool on) { settings.setResetOnPlayStart (on); };
    controls.onMeasureOnlyWhilePlayingChanged = [&settings] (bool on) { settings.setMeasureOnlyWhilePlaying (on); };
}

void LoudnessEditor::setUpDonationPanel()
{
    donationPanel.onClose = [this] { closeDonationPanel(); };
    donationPanel.onCopyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
}

void LoudnessEditor::setUpSizeRules (int startWidth)
{
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (WindowSize::aspectRatio);
    setResizeLimits (WindowSize::minWidth, WindowSize::minHeight, WindowSize::maxWidth, WindowSize::maxHeight);
    setSize (startWidth, WindowSize::heightForWidth (startWidth));
}

MeterPaintState LoudnessEditor::paintState() const noexcept
{
    return canvas.stateFor (frame, bars.getLevels(), graphWindowSeconds);
}

void LoudnessEditor::paint (juce::Graphics& g)
{
    canvas.paint (g, frame, bars.getLevels(), graphWindowSeconds, getWidth(), getHeight());
}

void LoudnessEditor::resized()
{
    if (storesWidth && WindowSize::isAllowedWidth (getWidth()))
        meter.getSettings().setEditorWidth (getWidth());

    controls.layOut (getWidth(), getHeight());
    donationPanel.setBounds (getLocalBounds());
}

void LoudnessEditor::timerCallback()
{
    frame = meter.takeFrame();
    followGraphWindow();
    followStoredWidth();
    bars.follow (frame.readings, frame.history.generation);
    controls.show (frame.settings, frame.status.paused);
    repaintChangedRegions();
}

void LoudnessEditor::repaintChangedRegions()
{
    const auto canvasToWindow = juce::AffineTransform::scale ((float) getWidth() / (float) WindowSize::designWidth,
                                                              (float) getHeight() / (float) WindowSize::designHeight);
    repaintedByLastRefresh.clear();

    for (const auto& area : drawnRegions.takeChangedAreas (paintState()))
        repaintedByLastRefresh.add (area.transformedBy (canvasToWindow).getSmallestIntegerContainer()
                                        .getIntersection (getLocalBounds()));

    for (const auto& area : repaintedByLastRefresh)
        repaint (area);
}

void LoudnessEditor::followGraphWindow()
{
    if (MeterSettings::isGraphWindow (frame.settings.graphWindow))
        graphWindowSeconds = frame.settings.graphWindow;
}

void LoudnessEditor::followStoredWidth()
{
    const auto width = frame.settings.editorWidth;

    if (WindowSize::isAllowedWidth (width) && width != getWidth())
        setSize (width, WindowSize::heightForWidth (width));
}

void LoudnessEditor::closeDonationPanel()
{
    donationPanel.setVisible (false);

    if (isShowing())
        controls.getDonateButton().grabKeyboardFocus();
}
