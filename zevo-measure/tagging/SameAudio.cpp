/*
 * Opens the file anew and compares its format, then its decoded audio, with what was measured.
 */
#include "SameAudio.h"

#include "measuring/AudioChecksum.h"
#include "reading/AudioFileOpener.h"

juce::String SameAudio::differenceFrom (const MeasurementResult& measured, const juce::File& file, int audioStream)
{
    const auto opened = AudioFileOpener::open (file, audioStream);

    if (opened.reader == nullptr)
        return "its audio cannot be read again";

    auto& reader = *opened.reader;

    // Compared first because it is cheap and gives a clearer reason than a differing checksum.
    if ((int) reader.numChannels != measured.channels || reader.sampleRate != measured.sampleRate)
        return "its audio's format would change";

    // Damage is asked for after the whole read and counts even when the checksums match.
    if (AudioChecksum::ofReader (reader) != measured.audioChecksum || reader.getDamage().isNotEmpty())
        return "its audio would change";

    return {};
}
