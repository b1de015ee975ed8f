/*
 * Deals with streams that hold less audio than they claim. endAt() lowers the length to where the
 * audio stopped, clearRest() silences the part of the read that got none, and getShortfall() words
 * the gap between claim and length.
 */
#include "CheckedAudioReader.h"

CheckedAudioReader::CheckedAudioReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat)
    : juce::AudioFormatReader (sourceStream, nameOfFormat)
{
}

juce::String CheckedAudioReader::getShortfall() const
{
    // Without a positive rate the frames cannot be turned into seconds.
    if (claimedLength <= lengthInSamples || sampleRate <= 0.0)
        return {};

    const auto seconds = [this] (juce::int64 frames) { return juce::String ((double) frames / sampleRate, 1) + " s"; };
    return "the header claims " + seconds (claimedLength) + " of audio, the file holds "
           + seconds (lengthInSamples) + "; measured what is there";
}

void CheckedAudioReader::endAt (juce::int64 frame)
{
    ended = true;
    // The length can only shrink: an end reported at a later frame leaves it as it is.
    lengthInSamples = juce::jmin (lengthInSamples, frame);
}

void CheckedAudioReader::clearRest (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, int done, int numSamples)
{
    // The channels hold floats behind int pointers; both types take four bytes, so the offsets
    // fit, and zero bytes read as 0.0f.
    for (int c = 0; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            juce::zeromem (destChannels[c] + startOffsetInDestBuffer + done, (size_t) (numSamples - done) * sizeof (float));
}
