/*
 * Makes a tagged copy of a measured file and lets it take the original's place only after the
 * copy's audio has been read back and compared. tag() refuses unsuitable files first, then writes
 * the content (with a bext chunk for WAVE), the gain tags, the comparison and the replacement, in
 * that order. Each step that fails returns its reason at once, so the original is only read until
 * the last one. The comparison has to follow the last write, or a change made by the tag library
 * would go unnoticed.
 */
#include "FileTagger.h"

#include "GainTags.h"
#include "SameAudio.h"
#include "WaveBextWriter.h"
#include "correcting/UnfinishedFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    FileTagger::Outcome notTagged (const juce::String& why)
    {
        return { {}, why };
    }

    bool looksLikeWave (juce::InputStream& stream)
    {
        char header[12] {};
        // Going back to the start lets the caller copy the stream from its first byte. Only bytes
        // 8 to 11 are compared, so RIFF, RF64 and BW64 all pass.
        const bool read = stream.read (header, 12) == 12 && stream.setPosition (0);
        return read && std::memcmp (header + 8, "WAVE", 4) == 0;
    }

    /** The file's bytes into the new one: a WAVE file with its bext chunk written, any other as it is. */
    juce::String writeContent (juce::FileInputStream& original, const MeterSnapshot& readings, juce::OutputStream& out,
                               juce::StringArray& written)
    {
        // -1 copies up to the end; a count below the total length shows a short read or write.
        if (! looksLikeWave (original))
            return out.writeFromInputStream (original, -1) == original.getTotalLength() ? juce::String()
                                                                                          : juce::String ("the tagged file cannot be written");

        const auto chunks = WaveChunkList::read (original);
        if (! chunks.isValid())
            return "its chunks cannot be read: " + chunks.getProblem();

        // Noted before the write succeeds, which does no harm: on a problem tag() returns a fresh
        // outcome without this list.
        written.add ("bext");
        return WaveBextWriter (original, chunks).write (readings, out);
    }
}

FileTagger::Outcome FileTagger::tag (const juce::File& file, const MeasurementResult& result, int audioStream,
                                     const std::optional<MeterSnapshot>& album)
{
    if (const auto reason = reasonNotToTag (file, result); reason.isNotEmpty())
        return notTagged (reason);

    juce::FileInputStream original (file);

    if (! original.openedOk())
        return notTagged ("it cannot be read again");
    // A WAVE file passes even where no gain tags can go in, since it still gets its bext chunk.
    if (! looksLikeWave (original) && ! GainTags::canWrite (file, result.container))
        return notTagged ("zevo-measure cannot write loudness tags into " + result.container + " files");

    UnfinishedFile tagged (file);

    if (! tagged.openedOk())
        return notTagged (tagged.getError());

    Outcome outcome;
    {
        // The stream ends with this block, so the copy is complete before it is opened again by
        // path.
        const auto out = tagged.createOutputStream();
        const auto problem = out == nullptr ? juce::String ("the tagged file cannot be written")
                                            : writeContent (original, result.snapshot, *out, outcome.written);
        if (problem.isNotEmpty())
            return notTagged (problem);
    }

    const auto gains = GainTags::write (file, result.container, tagged.getReadablePath(), result.snapshot, album);
    if (gains.problem.isNotEmpty())
        return notTagged (gains.problem);

    // The tags' name is empty for a file that takes none, such as RF64; the next line drops that
    // entry.
    outcome.written.addIfNotAlreadyThere (gains.tags);
    outcome.written.removeEmptyStrings();

    if (const auto difference = SameAudio::differenceFrom (result, tagged.getReadablePath(), audioStream); difference.isNotEmpty())
        return notTagged (difference);

    if (! tagged.takePermissionsOf (file) || ! tagged.publish (true))
        return notTagged ("it cannot be replaced: " + tagged.getError());

    return outcome;
}

juce::String FileTagger::reasonNotToTag (const juce::File& file, const MeasurementResult& result)
{
    if (result.outcome != MeasurementResult::Outcome::measured || result.invalidSamples > 0 || result.warning.isNotEmpty())
        return "it was not measured soundly";

    if (isReadOnly (file))
        return "the file is read-only";

    return {};
}

bool FileTagger::isReadOnly (const juce::File& file)
{
    // Permission bits count even for a user, such as root, who could write anyway.
    struct stat status {};
    const auto path = file.getFullPathName().toRawUTF8();
    // A file that stat cannot find counts as read-only too. Mode 0444 has no write bit in 0222 and
    // is refused.
    return ::stat (path, &status) != 0 || (status.st_mode & 0222) == 0 || ::access (path, W_OK) != 0;
}
