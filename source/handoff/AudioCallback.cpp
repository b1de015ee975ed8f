#include "AudioCallback.h"

#include "ChannelInterleaver.h"

#include "meter/MeterSnapshot.h"

#include <algorithm>

namespace
{
    // A fixed stride, which the compiler turns into vector shuffles.
    void interleaveStereo (const float* left, const float* right, int numFrames, float* interleaved)
    {
        for (int f = 0; f < numFrames; ++f)
        {
            interleaved[2 * f] = left[f];
            interleaved[2 * f + 1] = right[f];
        }
    }
}

AudioCallback::AudioCallback (HandOff& handOffToFeed, const SharedSettings& settingsToFollow, SharedStatus& statusToReport)
    : handOff (handOffToFeed), settings (settingsToFollow), status (statusToReport)
{
}

void AudioCallback::prepare (int channelsToCopy)
{
    numChannels = channelsToCopy;
    transport.playStarts = 0;
    transport.rolling = false;
    status.setWaitingForPlayback (false);
}

void AudioCallback::process (const juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead, bool offline)
{
    if (! handOff.isActive() || buffer.getNumChannels() < numChannels || numChannels > handOff.getRing().getChannels()
        || buffer.getNumSamples() == 0)
        return;

    // Followed while paused too, so that resuming in the middle of a pass is no play start.
    const auto mark = followTransport (playHead);

    if (status.isPaused())
        return;

    const std::uint64_t token = handOff.getResetToken();

    // Offline, the callback asks for a provisional reading of everything it
    // queued without waiting for it: the worker publishes it once it has
    // drained the ring.
    if (queueBlocks (buffer, token, mark, offline) && offline)
        handOff.requestFlush();
}

AudioCallback::TransportMark AudioCallback::followTransport (juce::AudioPlayHead* playHead)
{
    // A host that reports no position keeps the state it reported last: LV2
    // hosts send the transport only when it changes.
    if (const auto rolling = readHostRolling (playHead))
    {
        if (*rolling && ! transport.rolling && settings.getResetOnPlayStart())
            ++transport.playStarts;

        transport.rolling = *rolling;
        transport.hasRolled = transport.hasRolled || *rolling;
    }

    // Until the host has played once, a stopped transport cannot be told
    // from a host that has none, and the audio is measured as it comes.
    const bool held = settings.getMeasureOnlyWhilePlaying() && transport.hasRolled && ! transport.rolling;
    status.setWaitingForPlayback (held);
    return { transport.playStarts, held };
}

std::optional<bool> AudioCallback::readHostRolling (juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return {};

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return {};

    return position->getIsPlaying() || position->getIsRecording();
}

bool AudioCallback::queueBlocks (const juce::AudioBuffer<float>& buffer, std::uint64_t token,
                                 TransportMark mark, bool offline)
{
    auto& ring = handOff.getRing();
    const int count = buffer.getNumSamples();
    int written = 0;

    while (written < count)
    {
        if (offline && ring.getNumQueued() >= HandOff::offlineQueueLimit && ! waitForRoom())
            break;

        const int index = ring.prepareToWrite();
        if (index < 0)
            break;

        auto& block = ring[index];
        const int n = std::min (count - written, AudioBlock::maxFrames);
        block.resetToken = token;
        block.playStarts = mark.playStarts;
        block.held = mark.held;
        block.numFrames = n;
        copyFrames (buffer, written, n, block.samples);
        ring.finishedWrite();
        written += n;
    }

    if (written == count)
        return true;

    status.addDroppedFrames ((std::uint64_t) (count - written));
    return false;
}

void AudioCallback::copyFrames (const juce::AudioBuffer<float>& buffer, int start, int numFrames, float* interleaved) const
{
    const float* first = buffer.getReadPointer (0, start);

    if (numChannels == 1)
        std::copy (first, first + numFrames, interleaved);
    else if (numChannels == 2)
        interleaveStereo (first, buffer.getReadPointer (1, start), numFrames, interleaved);
    else
        interleaveSurround (buffer, start, numFrames, interleaved);
}

void AudioCallback::interleaveSurround (const juce::AudioBuffer<float>& buffer, int start, int numFrames, float* interleaved) const
{
    const float* channels[MeterSnapshot::maxChannels] {};

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getReadPointer (c, start);

    ChannelInterleaver::interleave (channels, numChannels, numFrames, interleaved);
}

bool AudioCallback::waitForRoom()
{
    // The stall clock runs from here and restarts whenever the analysis moves.
    OfflineWait wait { handOff.getProgress(), juce::Time::getMillisecondCounterHiRes() };
    handOff.beginOfflineWait();

    bool roomMade = true;
    while (roomMade && handOff.getRing().getNumQueued() > HandOff::offlineResumeLevel)
        roomMade = offlineWaitStep (wait);

    handOff.endOfflineWait();
    return roomMade;
}

bool AudioCallback::offlineWaitStep (OfflineWait& wait)
{
    if (! handOff.isActive() || ! handOff.isWorkerRunning() || status.hasAnalysisFailed())
        return false;

    const std::uint64_t progress = handOff.getProgress();
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (progress != wait.lastProgress)
        wait = { progress, now };

    if (now - wait.stallStart > HandOff::stallTimeoutMs)
    {
        status.setAnalysisFailed (true);
        return false;
    }

    handOff.waitForProgress (2.0);
    return true;
}
