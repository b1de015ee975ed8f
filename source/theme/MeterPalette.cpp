/*
 * Gives the palette its values, written as alpha, red, green and blue. All are opaque; drawing
 * code that wants a translucent shade derives it with withAlpha.
 */
#include "MeterPalette.h"

const juce::Colour MeterPalette::background { 0xff070b12 };
const juce::Colour MeterPalette::panel { 0xff0e1623 };
const juce::Colour MeterPalette::border { 0xff203049 };
const juce::Colour MeterPalette::borderLight { 0xff304662 };
const juce::Colour MeterPalette::text { 0xffeff5ff };
const juce::Colour MeterPalette::textMuted { 0xff8b9db7 };
const juce::Colour MeterPalette::accent { 0xff5594ff };
const juce::Colour MeterPalette::accentLight { 0xff85b2ff };
const juce::Colour MeterPalette::accentPale { 0xffc0d8ff };
const juce::Colour MeterPalette::warning { 0xfff0778d };
