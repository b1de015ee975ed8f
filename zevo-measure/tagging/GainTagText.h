#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The texts of the gain tags players read: a ReplayGain 2.0 gain ("-4.23 dB",
    to a reference of -18 LUFS) and peak (linear, "0.891251"), an Opus R128
    gain (Q7.8 to -23 LUFS, "-1234"), and the loudness a gain stands for.
    Reading is strict: text that is not a plain number in range states nothing. */
struct GainTagText
{
    static constexpr float replayGainReferenceLufs = -18.0f;
    static constexpr float r128ReferenceLufs = -23.0f;
    static constexpr float r128Steps = 256.0f;

    static juce::String replayGain (float integratedLufs);
    static juce::String replayGainPeak (float truePeakDbtp);
    static juce::String r128Gain (float integratedLufs);

    static std::optional<float> loudnessOfReplayGain (const juce::String&);
    static std::optional<float> loudnessOfR128Gain (const juce::String&);

private:
    static std::optional<double> plainNumber (const juce::String&, bool wholeOnly);
};
