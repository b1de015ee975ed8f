#pragma once

#include <juce_core/juce_core.h>

/** Text placed into the HTML report: whatever a file name or a reason holds
    is shown as text, never read as markup. */
struct HtmlText
{
    /** Escapes &, <, >, " and ' so the text is safe in an element and in a quoted attribute. */
    static juce::String escape (const juce::String&);

    /** A file name, escaped and isolated from the text around it, so that a
        name written right to left does not reorder its neighbours. */
    static juce::String fileName (const juce::String&);
};
