/*
 * Lets a test open the loudness editor on a processor with chosen settings, reach its controls and
 * compare what is stored. OpenEditor writes a StoredSettings into its processor before it builds
 * the editor, and readFrom takes the values out again as a copy that later changes don't touch.
 * The find functions all go through findChild, which picks by type and predicate.
 */
#pragma once

#include "editor/LoudnessEditor.h"
#include "processor/ZEVOLoudnessProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>

/** The four settings a project stores for the meter. */
struct StoredSettings
{
    float target;
    float peakLimit;
    int graphWindow;
    int editorWidth;

    static StoredSettings readFrom (const ZEVOLoudnessProcessor& processor)
    {
        const auto& settings = processor.getSettings();
        return { settings.getTarget(), settings.getPeakLimit(), settings.getGraphWindow(), settings.getEditorWidth() };
    }

    void writeTo (ZEVOLoudnessProcessor& processor) const
    {
        auto& settings = processor.getSettings();
        settings.setTarget (target);
        settings.setPeakLimit (peakLimit);
        settings.setGraphWindow (graphWindow);
        settings.setEditorWidth (editorWidth);
    }

    /* Floats are compared exactly, so a setter that rounded or clamped a value would make the
       written and the read-back settings unequal. */
    bool operator== (const StoredSettings& other) const
    {
        return target == other.target && peakLimit == other.peakLimit
            && graphWindow == other.graphWindow && editorWidth == other.editorWidth;
    }
};

inline std::ostream& operator<< (std::ostream& out, const StoredSettings& s)
{
    return out << "target " << s.target << ", peakLimit " << s.peakLimit
               << ", graphWindow " << s.graphWindow << ", editorWidth " << s.editorWidth;
}

/* Looks at direct children only, in child order, and returns the first that has the type and
   passes the predicate. It throws when none does, so callers get a reference they needn't test for
   null. */
template <typename ChildType, typename Predicate>
ChildType& findChild (juce::Component& parent, Predicate matches, const juce::String& description)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ChildType*> (child); typed != nullptr && matches (*typed))
            return *typed;

    throw std::runtime_error ("no child " + description.toStdString());
}

inline juce::ComboBox& findSelector (juce::Component& editor, const juce::String& title)
{
    return findChild<juce::ComboBox> (editor, [&] (juce::ComboBox& box) { return box.getTitle() == title; }, title);
}

inline juce::TextButton& findButton (juce::Component& editor, const juce::String& text)
{
    return findChild<juce::TextButton> (editor, [&] (juce::TextButton& b) { return b.getButtonText() == text; }, text);
}

inline juce::ToggleButton& findOption (juce::Component& editor, const juce::String& componentId)
{
    return findChild<juce::ToggleButton> (editor, [&] (juce::ToggleButton& b) { return b.getComponentID() == componentId; }, componentId);
}

inline DonationPanel& findDonationPanel (juce::Component& editor)
{
    return findChild<DonationPanel> (editor, [] (DonationPanel&) { return true; }, "donation panel");
}

/** A processor and an editor on it, as a host has them while the window is open. */
struct OpenEditor
{
    explicit OpenEditor (StoredSettings settings = { -14.0f, -1.0f, 60, 1040 })
    {
        settings.writeTo (processor);
        editor = std::make_unique<LoudnessEditor> (processor, processor);
    }

    /* Runs one timer tick by hand, so a test need not wait for the timer. */
    void refresh() { editor->timerCallback(); }

    /* Declared before the editor, so it is destroyed after the editor built on it. */
    ZEVOLoudnessProcessor processor;
    std::unique_ptr<LoudnessEditor> editor;
};
