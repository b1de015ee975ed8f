#pragma once

#include "HandOff.h"
#include "meter/SharedSettings.h"
#include "meter/SharedStatus.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

/** The audio callback's side of the hand-off: follows the host's transport
    and copies each host block into the ring, interleaved, up to 1024 frames
    per ring block, stamped with the measurement and the transport it belongs
    to. The audio itself is never changed.

    In real-time playback this is the whole of the callback's work: no lock,
    no allocation, no signal, no wait; frames that find the ring full are
    counted as dropped. Offline it waits for the analysis instead. */
class AudioCallback
{
public:
    AudioCallback (HandOff&, const SharedSettings&, SharedStatus&);

    /** Copies this many channels of each frame and forgets the transport.
        Only while the host does not call process. */
    void prepare (int numChannels);

    int getChannels() const noexcept { return numChannels; }

    /** One host block. Nothing is queued or counted while the analysis is
        inactive or paused, or when the block is empty or has fewer channels
        than prepared. */
    void process (const juce::AudioBuffer<float>&, juce::AudioPlayHead*, bool offline);

private:
    /** The transport as the callback last saw it. */
    struct Transport
    {
        std::uint64_t playStarts = 0;
        bool rolling = false;
        bool hasRolled = false;
    };

    /** What the callback stamps on each of its blocks besides the reset token. */
    struct TransportMark
    {
        std::uint64_t playStarts;
        bool held;
    };

    struct OfflineWait
    {
        std::uint64_t lastProgress;
        double stallStart;
    };

    TransportMark followTransport (juce::AudioPlayHead*);
    static std::optional<bool> readHostRolling (juce::AudioPlayHead*);
    bool queueBlocks (const juce::AudioBuffer<float>&, std::uint64_t token, TransportMark, bool offline);
    void copyFrames (const juce::AudioBuffer<float>&, int start, int numFrames, float* interleaved) const;
    void interleaveSurround (const juce::AudioBuffer<float>&, int start, int numFrames, float* interleaved) const;
    bool waitForRoom();
    bool offlineWaitStep (OfflineWait&);

    HandOff& handOff;
    const SharedSettings& settings;
    SharedStatus& status;

    int numChannels = 2;
    Transport transport;
};
