/*
 * Frames one StandaloneContent, built for the given session, in a native title bar, and turns the
 * close button into a quit request to the application.
 */
#include "StandaloneWindow.h"

#include "StandaloneContent.h"
#include "theme/MeterPalette.h"

StandaloneWindow::StandaloneWindow (LiveSession& session)
    : juce::DocumentWindow ("ZEVO Loudness Meter", MeterPalette::background,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new StandaloneContent (session), true);
    // The true passed above has already sized the window to its content, so this only centres it.
    centreWithSize (getWidth(), getHeight());
}

StandaloneContent& StandaloneWindow::getContent()
{
    // The constructor installs a StandaloneContent, so the cast fits.
    return *static_cast<StandaloneContent*> (getContentComponent());
}

void StandaloneWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
}
