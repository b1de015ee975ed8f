#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host's play head: playing or stopped, or without any position to report. */
struct TestPlayHead : juce::AudioPlayHead
{
    enum class State { stopped, playing, unknown };

    State state = State::stopped;

    void setPlaying (bool playing) { state = playing ? State::playing : State::stopped; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (state == State::unknown)
            return {};

        PositionInfo info;
        info.setIsPlaying (state == State::playing);
        return info;
    }
};
