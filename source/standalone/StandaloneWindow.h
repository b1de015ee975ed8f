#pragma once

#include "LiveSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

class StandaloneContent;

/** The app's one window; closing it ends the app. */
class StandaloneWindow : public juce::DocumentWindow
{
public:
    explicit StandaloneWindow (LiveSession&);

    StandaloneContent& getContent();

    void closeButtonPressed() override;
};
