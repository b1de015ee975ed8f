/*
 * Turns plain text into HTML text by plain replacement, with an isolating element around file
 * names.
 */
#include "HtmlText.h"

juce::String HtmlText::escape (const juce::String& text)
{
    // The ampersand goes first, or it would escape the entities made by the later steps.
    return text.replace ("&", "&amp;")
               .replace ("<", "&lt;")
               .replace (">", "&gt;")
               .replace ("\"", "&quot;")
               .replace ("'", "&#39;");
}

juce::String HtmlText::fileName (const juce::String& name)
{
    return "<bdi>" + escape (name) + "</bdi>";
}
