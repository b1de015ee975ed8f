#pragma once

#include "analysis/SpeakerLayout.h"
#include "meter/MeterStatus.h"

#include <juce_graphics/juce_graphics.h>

/** The rules that decide the texts and colours of the meter panel. */

/** True when the analysis failed, frames were dropped or input was invalid. */
bool isWarning (const MeterStatus&);

/** "CHECK INPUT", "PAUSED", "WAITING FOR PLAY" or "MONITORING". */
juce::String statusWord (const MeterStatus&);

/** The colour shared by the status word and its dot. */
juce::Colour statusColour (const MeterStatus&);

/** The footer names the first problem, or says that audio passes through. */
juce::String footerText (const MeterStatus&);

juce::Colour footerColour (bool warning);

/** "--" until three seconds are measured, then the range with one decimal. */
juce::String loudnessRangeText (float loudnessRangeLu, double measuredSeconds);

/** "LU / provisional" for the first minute, then "LU". */
juce::String loudnessRangeUnit (double measuredSeconds);

/** Warning colour only when the true peak lies strictly above the ceiling. */
juce::Colour truePeakColour (float truePeakDbtp, float ceilingDbtp);

/** A sample peak at or above full scale. */
bool isClipping (float samplePeakDbfs);

/** Signed distance from the integrated loudness to the target, e.g. "+2.0 LU". */
juce::String targetDistanceText (float target, float integratedLufs);

/** "MONO INPUT" for one channel, "5.1 INPUT", "7.1.4 INPUT" and so on for the surround
    and immersive layouts, "STEREO INPUT" otherwise. */
juce::String inputModeText (const SpeakerLayout&);

/** "STEREO LEVEL / dBFS" for mono and stereo, "5.1 LEVEL / dBFS", "7.1.4 LEVEL / dBFS" and so
    on for the surround and immersive layouts. */
juce::String levelCaption (const SpeakerLayout&);
