/*
 * Compares the length a header claims with the length left after decoding, and lets a decoder
 * lower the latter.
 */
#include "CheckedAudioReader.h"

CheckedAudioReader::CheckedAudioReader (juce::InputStream* sourceStream, const juce::String& nameOfFormat)
    : juce::AudioFormatReader (sourceStream, nameOfFormat)
{
}

juce::String CheckedAudioReader::getShortfall() const
{
    if (claimedLength <= lengthInSamples || sampleRate <= 0.0)
        return {};

    const auto seconds = [this] (juce::int64 frames) { return juce::String ((double) frames / sampleRate, 1) + " s"; };
    return "the header claims " + seconds (claimedLength) + " of audio, the file holds "
           + seconds (lengthInSamples) + "; measured what is there";
}

void CheckedAudioReader::endAt (juce::int64 frame)
{
    ended = true;
    // Taking the smaller value means a later report from further on cannot lengthen the stream
    // again.
    lengthInSamples = juce::jmin (lengthInSamples, frame);
}
