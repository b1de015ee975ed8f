/*
 * Shows the session's status bar above the plug-in's editor. Changes of device and layout both end
 * in showDevice(), which rewrites the status, refills the layout menu and lays out the bar. Sizes
 * run the other way from usual: the editor sets its own size, and this component grows or shrinks
 * to fit it.
 */
#include "StandaloneContent.h"

#include "LiveInputLayout.h"
#include "analysis/SpeakerLayout.h"
#include "theme/MeterPalette.h"

// The component owns the editor, while the processor belongs to the session, which therefore has
// to outlive this component.
StandaloneContent::StandaloneContent (LiveSession& sessionToShow)
    : session (sessionToShow), editor (session.getProcessor().createEditorIfNeeded())
{
    addAndMakeVisible (status);
    addChildComponent (layoutChoice);
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (*editor);

    status.setColour (juce::Label::textColourId, MeterPalette::text);
    settingsButton.onClick = [this] { showAudioSettings(); };
    layoutChoice.onChange = [this]
    {
        // The index is -1 when nothing is selected.
        if (juce::isPositiveAndBelow (layoutChoice.getSelectedItemIndex(), layouts.size()))
            session.chooseLayout (layouts[layoutChoice.getSelectedItemIndex()]);
        showDevice();
    };

    session.getDeviceManager().addChangeListener (this);
    showDevice();
    setSize (editor->getWidth(), editor->getHeight() + barHeight);
}

StandaloneContent::~StandaloneContent()
{
    session.getDeviceManager().removeChangeListener (this);
    removeChildComponent (editor.get());
    // Deleted here, while the processor it belongs to still exists.
    editor.reset();
}

void StandaloneContent::showAudioSettings()
{
    constexpr int most = SpeakerLayout::maxChannels;
    // The four false values leave out MIDI inputs and outputs, list channels singly instead of in
    // stereo pairs, so that odd counts can be chosen, and keep the advanced options in view.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (session.getDeviceManager(), 0, most, 0, most,
                                                                          false, false, false, false);
    selector->setSize (500, 450);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (selector.release());
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void StandaloneContent::paint (juce::Graphics& g)
{
    g.fillAll (MeterPalette::background);
}

void StandaloneContent::resized()
{
    auto bar = getLocalBounds().removeFromTop (barHeight).reduced (6, 4);
    settingsButton.setBounds (bar.removeFromRight (130));

    // The menu takes room only while it is visible; otherwise the status line gets the width.
    if (layoutChoice.isVisible())
        layoutChoice.setBounds (bar.removeFromRight (96).withTrimmedRight (8));

    status.setBounds (bar);
    // Only the position is set. The childBoundsChanged() this may cause asks for the size the
    // component already has, so the calls do not go round in circles.
    editor->setTopLeftPosition (0, barHeight);
}

void StandaloneContent::childBoundsChanged (juce::Component* child)
{
    // The meter keeps its own proportions as it is resized: the window follows it.
    if (child == editor.get())
        setSize (editor->getWidth(), editor->getHeight() + barHeight);
}

void StandaloneContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showDevice();
}

void StandaloneContent::showDevice()
{
    status.setText (session.describe(), juce::dontSendNotification);
    showLayoutChoices();
    // Showing or hiding the menu does not change this component's size, so the bar has to be laid
    // out by hand.
    resized();
}

void StandaloneContent::showLayoutChoices()
{
    layouts = session.getLayoutChoices();
    layoutChoice.clear (juce::dontSendNotification);

    // Item IDs start at 1 because a ComboBox keeps 0 for "nothing selected".
    for (int i = 0; i < layouts.size(); ++i)
        layoutChoice.addItem (LiveInputLayout::nameOf (layouts[i]), i + 1);

    // Without a metered layout, indexOf() gives -1 and the menu shows no selection. No
    // notification is sent, as onChange would restart the callback and come back here.
    layoutChoice.setSelectedItemIndex (layouts.indexOf (session.getLayout()), juce::dontSendNotification);
    layoutChoice.setVisible (layouts.size() > 1);
}
