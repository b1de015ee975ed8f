/*
 * Runs the built tool with --tag on audio files made for each test and looks at the results from
 * outside. Most files are encoded by ffmpeg from one generated programme, while WAV files with
 * chosen chunks are put together byte by byte. Tests take bytes or a checksum of the decoded audio
 * before the run, then compare them afterwards and set the written tags against the tool's own
 * JSON report. ffprobe reads the tags independently of the tool, and small RIFF helpers read the
 * binary fields.
 */
#include "AudioFileFolder.h"
#include "tagging/BextChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>

namespace
{
    constexpr double rate = 48000.0;

    // A file that is missing gives an empty block, not an error, so comparing two such results
    // would succeed.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** A RIFF chunk: its id, size, body and pad byte. */
    juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body)
    {
        juce::MemoryOutputStream out;
        out.write (id, 4);
        // The size counts the body without its pad byte: a body of 43 bytes is stored with size 43
        // and takes 8 + 43 + 1 = 52 bytes in the file.
        out.writeInt ((int) body.getSize());
        out << body;
        if (body.getSize() % 2 != 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Takes the characters without the terminating zero, so the body size is exactly the length of
    // the text.
    juce::MemoryBlock textBody (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    /** The body of the first chunk of this id in a RIFF file, or nothing. */
    std::optional<juce::MemoryBlock> chunkBody (const juce::MemoryBlock& file, const char* id)
    {
        const auto* bytes = static_cast<const char*> (file.getData());
        // Starts behind the 12 bytes of the RIFF id, the size and the form type, and goes on while
        // a whole chunk header fits.
        for (size_t position = 12; position + 8 <= file.getSize();)
        {
            const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + position + 4);
            // The body is cut to what the file holds if the header claims more.
            if (std::memcmp (bytes + position, id, 4) == 0)
                return juce::MemoryBlock (bytes + position + 8, juce::jmin (size, file.getSize() - position - 8));
            // Steps over the pad byte of an odd body; without it the walk would lose its place
            // after the first such chunk. A data size of 0xffffffff, as RF64 uses, leads past the
            // end, so in such a file only chunks up to the audio are found.
            position += 8 + size + (size & 1);
        }
        return std::nullopt;
    }

    // Reads a signed 16-bit field. There is no bounds check, so the body must reach at least two
    // bytes past the offset.
    juce::int16 valueAt (const juce::MemoryBlock& bext, int offset)
    {
        return (juce::int16) juce::ByteOrder::littleEndianShort (static_cast<const char*> (bext.getData()) + offset);
    }

    /** The tags ffprobe reads from the file and its first stream, by lower-case key. */
    juce::NamedValueSet probedTags (const juce::File& file)
    {
        // The exit code is not looked at: if ffprobe fails, its output yields no tags and the
        // caller's expectations on them fail.
        int exitCode = -1;
        const auto json = juce::JSON::parse (AudioFileFolder::runCommand ({ "ffprobe", "-v", "error", "-show_entries",
                                                                            "format_tags:stream_tags", "-of", "json",
                                                                            file.getFullPathName() }, exitCode));
        juce::NamedValueSet tags;
        // Keys are put in lower case because containers spell them differently. A key that is set
        // twice keeps its last value.
        const auto add = [&tags] (const juce::var& object)
        {
            if (auto* dynamic = object.getDynamicObject())
                for (const auto& property : dynamic->getProperties())
                    tags.set (property.name.toString().toLowerCase(), property.value);
        };
        // The file's own tags go in first and the stream's after them, so the stream's win where
        // both have a key. Ogg files need the second step, since ffprobe reports their tags on the
        // stream.
        add (json["format"]["tags"]);
        if (const auto* streams = json["streams"].getArray(); streams != nullptr && ! streams->isEmpty())
            add (streams->getFirst()["tags"]);
        return tags;
    }
}

/** --tag on files made by ffmpeg: the readings written where players and
    broadcasters read them, the audio and the other metadata untouched. */
struct TagTool : AudioFileFolder
{
    void SetUp() override
    {
        // The base class goes first, as the programme is written into what it sets up. Four
        // seconds are long enough for one short-term window of 3 s, which the tests of short-term
        // loudness rely on.
        AudioFileFolder::SetUp();
        programme = writeWav ("programme.wav", varyingProgramme (2, (int) rate * 4, rate), rate);
    }

    /** ffmpeg's checksum of the decoded audio. */
    static juce::String audioChecksum (const juce::File& file)
    {
        // Only the decoded samples of the first audio stream enter the checksum, so it stays the
        // same when tags change and differs when the audio does.
        int exitCode = -1;
        const auto output = runCommand ({ "ffmpeg", "-nostdin", "-v", "error", "-i", file.getFullPathName(), "-map", "0:a:0",
                                          "-f", "md5", "-" }, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return output.trim();
    }

    /** Writes a WAV file: the programme's first seconds with the chunks given before its audio. */
    juce::File wavWithChunks (const juce::String& name, double seconds, const juce::Array<juce::MemoryBlock>& chunks)
    {
        juce::AudioBuffer<float> audio = varyingProgramme (2, (int) (rate * seconds), rate);
        const auto plain = bytesOf (writeAudio (name, audio, rate, wav, 24));
        const auto* bytes = static_cast<const char*> (plain.getData());
        const auto dataAt = (size_t) (std::search (bytes, bytes + plain.getSize(), "data", "data" + 4) - bytes);

        juce::MemoryOutputStream out;
        // Everything ahead of the audio chunk is copied as it is, the extra chunks follow in the
        // order given, and the audio chunk comes last.
        out.write (bytes, dataAt);
        for (const auto& extra : chunks)
            out << extra;
        out.write (bytes + dataAt, plain.getSize() - dataAt);

        auto whole = out.getMemoryBlock();
        // The RIFF size leaves out the first 8 bytes, the id and the size itself. The copied
        // header still has the size from before the chunks were added, so it is written anew at
        // byte 4.
        const auto riffSize = (juce::uint32) whole.getSize() - 8;
        whole.copyFrom (&riffSize, 4, 4);
        const auto file = folder.getChildFile (name);
        file.replaceWithData (whole.getData(), whole.getSize());
        return file;
    }

    static juce::MemoryBlock bextVersion1 (const char* description, const char* codingHistory)
    {
        // The fixed part starts out as zeros and gets its texts at their offsets; the coding
        // history follows behind it. The description is not cut, so it must fit in the 256 bytes
        // before the originator.
        juce::MemoryBlock body ((size_t) BextChunk::fixedSize, true);
        body.copyFrom (description, 0, std::strlen (description));
        body.copyFrom ("ZEVO archive", 256, 12);
        body.copyFrom ("2024-05-01", 320, 10);
        body[BextChunk::versionOffset] = 1;
        // A byte other than zero in the UMID, so that clearing the field would be noticed.
        body[348] = 0x5a;
        body.append (codingHistory, std::strlen (codingHistory));
        return body;
    }

    // Tags the file in place and returns the tool's report on it. The exit code is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    juce::var tagAndReport (const juce::File& file)
    {
        const auto run = runTool ({ "--tag", "--json", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return firstJsonObject (run.output);
    }

    juce::WavAudioFormat wav;
    juce::File programme;
};

TEST_F (TagTool, WritesReplayGainIntoEachFormatKeepingItsAudioAndTitle)
{
    // The last field is the name that the report must list under "tagged" for this format.
    struct Case { const char* name; juce::StringArray arguments; const char* written; };
    const Case cases[] {
        { "track.flac", { "-c:a", "flac" }, "ReplayGain 2.0" },
        { "track.ogg", { "-c:a", "libvorbis" }, "ReplayGain 2.0" },
        { "track.mp3", { "-c:a", "libmp3lame" }, "ReplayGain 2.0" },
        { "track.m4a", { "-c:a", "aac" }, "ReplayGain 2.0" },
        { "track.wv", { "-c:a", "wavpack" }, "ReplayGain 2.0" },
        { "track.aiff", { "-c:a", "pcm_s16be", "-write_id3v2", "1" }, "ReplayGain 2.0" },
        { "track.wav", { "-c:a", "pcm_s24le" }, "bext" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "-metadata", "title=Kept Title" });
        const auto file = encodeWithFfmpeg (programme, c.name, arguments);
        // Taken before the run, because the tool changes this same file.
        const auto before = audioChecksum (file);

        const auto report = tagAndReport (file);
        EXPECT_TRUE (report["tagged"].getArray() != nullptr && report["tagged"].getArray()->contains (c.written))
            << c.name << ": " << juce::JSON::toString (report, true);
        EXPECT_EQ (audioChecksum (file), before) << c.name;

        const auto tags = probedTags (file);
        EXPECT_EQ (tags["title"].toString(), "Kept Title") << c.name;

        // ffprobe shows a WAV's LIST chunk in preference to its ID3 chunk, so the gain would not
        // be seen here. WAV files have tests of their own below.
        if (juce::String (c.name).endsWith (".wav"))
            continue;

        const auto gain = tags["replaygain_track_gain"].toString();
        EXPECT_TRUE (gain.endsWith (" dB")) << c.name << ": " << gain;
        // The gain text and the reported loudness are both rounded to hundredths, and each may be
        // off by 0.005. Together that is 0.01, just inside the tolerance.
        EXPECT_NEAR (gain.getDoubleValue(), -18.0 - (double) report["integratedLufs"], 0.011) << c.name;
        // The tag holds an amplitude, so it is turned back into decibels to compare it with the
        // report: 0.5 is about -6.02 dB.
        EXPECT_NEAR (20.0 * std::log10 (tags["replaygain_track_peak"].toString().getDoubleValue()),
                     (double) report["truePeakMaxDbtp"], 0.006) << c.name;

        // Read back by the tool, the statement agrees with the readings.
        const auto again = firstJsonObject (runTool ({ "--json", file.getFullPathName() }).output);
        // Exactly one statement: a second would mean that the tool had also written a tag of
        // another kind.
        ASSERT_TRUE (again["stated"].getArray() != nullptr && again["stated"].size() == 1) << c.name << ": " << juce::JSON::toString (again, true);
        EXPECT_EQ (again["stated"][0]["source"].toString(), "ReplayGain") << c.name;
        EXPECT_EQ (again["statedDisagreements"].size(), 0) << c.name;
    }
}

TEST_F (TagTool, GivesOpusItsR128GainAndLeavesTheOutputGain)
{
    const auto file = encodeWithFfmpeg (programme, "episode.opus", { "-c:a", "libopus", "-metadata", "title=Episode 12" });
    // Reads the output gain from the Opus header, where it follows 16 bytes: the 8 of the magic
    // text, version, channel count, pre-skip and sample rate.
    const auto headerGain = [] (const juce::File& opus)
    {
        const auto bytes = bytesOf (opus);
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto head = std::search (begin, begin + bytes.getSize(), "OpusHead", "OpusHead" + 8) - begin;
        return juce::ByteOrder::littleEndianShort (begin + head + 16);
    };
    const auto before = audioChecksum (file);
    const auto gainBefore = headerGain (file);

    const auto report = tagAndReport (file);
    ASSERT_TRUE (report["tagged"].getArray() != nullptr && report["tagged"].getArray()->contains ("R128")) << juce::JSON::toString (report, true);

    const auto tags = probedTags (file);
    // The report's loudness is rounded to the hundredth: the gain from it may lie one step away.
    EXPECT_NEAR (tags["r128_track_gain"].toString().getIntValue(), 256.0 * (-23.0 - (double) report["integratedLufs"]), 1.5);
    EXPECT_FALSE (tags.contains ("replaygain_track_gain")) << "Opus players take the R128 gain only";
    EXPECT_EQ (tags["title"].toString(), "Episode 12");
    // A player applies this header gain when it decodes. Had the tool moved it as well, the R128
    // tag would be counted on top of it.
    EXPECT_EQ (headerGain (file), gainBefore);
    EXPECT_EQ (audioChecksum (file), before);
}

TEST_F (TagTool, WritesTheBextLoudnessAndKeepsEveryOtherChunk)
{
    // This body has 43 bytes, so the chunk is followed by a pad byte and the tool must step over
    // it to find the next one.
    const auto ixml = chunk ("iXML", textBody ("<BWFXML><PROJECT>Harbour</PROJECT></BWFXML>"));
    // The length is given because the text contains zeros. The inner comment has 7 characters and
    // its own pad byte, which makes 4 + 8 + 7 + 1 = 20 bytes.
    const auto list = chunk ("LIST", juce::MemoryBlock ("INFOICMT\x07\0\0\0odd one\0", 20));
    const auto bext = chunk ("bext", bextVersion1 ("Harbour ambience, take 3", "A=PCM,F=48000,W=24,M=stereo\r\n"));
    const auto file = wavWithChunks ("take3.wav", 4.0, { bext, ixml, list });
    const auto original = bytesOf (file);
    ::chmod (file.getFullPathName().toRawUTF8(), 0640);

    const auto report = tagAndReport (file);
    const auto tagged = bytesOf (file);

    EXPECT_EQ (*chunkBody (tagged, "iXML"), *chunkBody (original, "iXML"));
    EXPECT_EQ (*chunkBody (tagged, "LIST"), *chunkBody (original, "LIST"));
    EXPECT_EQ (*chunkBody (tagged, "data"), *chunkBody (original, "data"));

    const auto written = *chunkBody (tagged, "bext");
    const auto old = *chunkBody (original, "bext");
    // The old chunk already has room for the loudness fields, so they are filled in without moving
    // the coding history behind them.
    EXPECT_EQ (written.getSize(), old.getSize());
    EXPECT_EQ (juce::MemoryBlock (written.begin(), BextChunk::versionOffset), juce::MemoryBlock (old.begin(), BextChunk::versionOffset))
        << "description, originator, dates and time reference kept";
    EXPECT_EQ (juce::MemoryBlock (written.begin() + 348, 64), juce::MemoryBlock (old.begin() + 348, 64)) << "UMID kept";
    EXPECT_EQ (juce::MemoryBlock (written.begin() + BextChunk::fixedSize, written.getSize() - BextChunk::fixedSize),
               juce::MemoryBlock (old.begin() + BextChunk::fixedSize, old.getSize() - BextChunk::fixedSize)) << "coding history kept";
    EXPECT_EQ (valueAt (written, BextChunk::versionOffset), 2);
    // The chunk holds hundredths, so -16.23 LUFS is stored as -1623. One step of difference is
    // allowed for rounding.
    EXPECT_NEAR (valueAt (written, BextChunk::loudnessValueOffset), 100.0 * (double) report["integratedLufs"], 1.0);
    EXPECT_NEAR (valueAt (written, BextChunk::maxTruePeakLevelOffset), 100.0 * (double) report["truePeakMaxDbtp"], 1.0);
    EXPECT_NEAR (valueAt (written, BextChunk::maxMomentaryLoudnessOffset), 100.0 * (double) report["maxMomentaryLufs"], 1.0);
    EXPECT_NEAR (valueAt (written, BextChunk::maxShortTermLoudnessOffset), 100.0 * (double) report["maxShortTermLufs"], 1.0);
    EXPECT_NEAR (valueAt (written, BextChunk::loudnessRangeOffset), 100.0 * (double) report["loudnessRangeLu"], 1.0);
    // Tagging can make the file longer, and the size in its header must follow.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (tagged.begin() + 4), tagged.getSize() - 8);

    // The mask keeps the permission bits and drops the file type. Mode 0640 was set before
    // tagging, so a file rewritten with common default permissions such as 0644 would fail.
    struct stat status {};
    ::stat (file.getFullPathName().toRawUTF8(), &status);
    EXPECT_EQ (status.st_mode & 07777, 0640u);
    // ffprobe prefers a WAV's LIST chunk to its ID3 chunk: the tool reads both statements back.
    EXPECT_TRUE (report["tagged"].getArray()->contains ("ReplayGain 2.0"));
    const auto again = firstJsonObject (runTool ({ "--json", file.getFullPathName() }).output);
    // The expected text is parsed and written out again, so both sides share one formatting. It
    // also fixes the order, bext before ReplayGain, and that the ReplayGain statement has no true
    // peak here.
    EXPECT_EQ (juce::JSON::toString (again["stated"], true),
               juce::JSON::toString (juce::JSON::parse ("[{\"source\":\"bext\",\"lufs\":" + report["integratedLufs"].toString()
                                                        + ",\"truePeakDbtp\":" + report["truePeakMaxDbtp"].toString()
                                                        + "},{\"source\":\"ReplayGain\",\"lufs\":" + report["integratedLufs"].toString()
                                                        + ",\"truePeakDbtp\":null}]"), true));
}

TEST_F (TagTool, WritesTheAlbumsGainBesideEachTracks)
{
    const auto loud = encodeWithFfmpeg (programme, "album/1-loud.flac", { "-c:a", "flac" });
    // Twelve decibels quieter and in another format, so the album's loudness must differ from both
    // tracks and be written in two kinds of tag.
    const auto quiet = encodeWithFfmpeg (programme, "album/2-quiet.opus", { "-c:a", "libopus", "-af", "volume=-12dB" });

    const auto run = runTool ({ "--tag", "--album", "--json", loud.getParentDirectory().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::var album;
    std::map<juce::String, juce::var> tracks;
    // The output has one JSON object per line. The album's line is told by its "album" property
    // and the tracks are kept by file name; other lines are passed over.
    for (const auto& line : juce::StringArray::fromLines (run.output))
    {
        const auto json = juce::JSON::parse (line);
        if (json.hasProperty ("album"))
            album = json["album"];
        else if (json.hasProperty ("file"))
            tracks[juce::File (json["file"].toString()).getFileName()] = json;
    }

    ASSERT_EQ ((int) album["files"], 2) << run.output;
    const auto albumLufs = (double) album["integratedLufs"];
    // The album is measured over both tracks together, so its loudness lies between theirs.
    EXPECT_LT (albumLufs, (double) tracks["1-loud.flac"]["integratedLufs"]);
    EXPECT_GT (albumLufs, (double) tracks["2-quiet.opus"]["integratedLufs"]);

    const auto flacTags = probedTags (loud);
    EXPECT_NEAR (flacTags["replaygain_album_gain"].toString().getDoubleValue(), -18.0 - albumLufs, 0.011);
    EXPECT_NEAR (20.0 * std::log10 (flacTags["replaygain_album_peak"].toString().getDoubleValue()), (double) album["truePeakMaxDbtp"], 0.006);
    EXPECT_NEAR (flacTags["replaygain_track_gain"].toString().getDoubleValue(), -18.0 - (double) tracks["1-loud.flac"]["integratedLufs"], 0.011);

    const auto opusTags = probedTags (quiet);
    // The two formats count from different references: an album at -20 LUFS would get 2 dB in the
    // FLAC file, and 256 * (-23 + 20) = -768 in the Opus file.
    EXPECT_NEAR (opusTags["r128_album_gain"].toString().getIntValue(), 256.0 * (-23.0 - albumLufs), 1.5);
    EXPECT_NEAR (opusTags["r128_track_gain"].toString().getIntValue(), 256.0 * (-23.0 - (double) tracks["2-quiet.opus"]["integratedLufs"]), 1.5);
}

TEST_F (TagTool, TagsACorrectedCopyWithItsOwnReadingsAndLeavesTheOriginal)
{
    const auto original = encodeWithFfmpeg (programme, "mix.flac", { "-c:a", "flac" });
    const auto originalBytes = bytesOf (original);
    const auto copies = folder.getChildFile ("corrected");

    const auto run = runTool ({ "--tag", "--target", "-23", "--normalize", copies.getFullPathName(), "--json", original.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto report = firstJsonObject (run.output);
    const auto copy = copies.getChildFile ("mix.flac");

    EXPECT_EQ (bytesOf (original), originalBytes);
    // Compared with the readings under "output", those of the copy. A copy that lands on the
    // target of -23 gets a gain near -18 + 23 = 5 dB, whatever the original had.
    EXPECT_NEAR (probedTags (copy)["replaygain_track_gain"].toString().getDoubleValue(),
                 -18.0 - (double) report["output"]["integratedLufs"], 0.011) << run.output;
    EXPECT_EQ (report["tagged"][0].toString(), "ReplayGain 2.0");
}

TEST_F (TagTool, GivesAShortWavANewBextWithoutTheValuesItHasNot)
{
    // Two seconds are shorter than the 3 s short-term window, and no bext chunk is given, so the
    // tool has to make one.
    const auto file = wavWithChunks ("sting.wav", 2.0, {});
    const auto original = bytesOf (file);
    const auto report = tagAndReport (file);
    const auto written = *chunkBody (bytesOf (file), "bext");

    // A new chunk is the fixed part alone, with no coding history behind it.
    EXPECT_EQ (written.getSize(), (size_t) BextChunk::fixedSize);
    EXPECT_EQ (valueAt (written, BextChunk::maxShortTermLoudnessOffset), 0x7fff) << "no short-term loudness in 2 s";
    EXPECT_EQ (valueAt (written, BextChunk::loudnessRangeOffset), 0x7fff);
    // The integrated loudness does exist for 2 s, so it must not carry the mark for an absent
    // value.
    EXPECT_NE (valueAt (written, BextChunk::loudnessValueOffset), 0x7fff);
    EXPECT_EQ (*chunkBody (bytesOf (file), "data"), *chunkBody (original, "data"));
}

TEST_F (TagTool, KeepsTheSizesOfRf64Right)
{
    // "always" makes ffmpeg write RF64 even for this short file, which would fit in plain RIFF.
    const auto file = encodeWithFfmpeg (programme, "long.wav", { "-c:a", "pcm_s24le", "-rf64", "always" });
    const auto before = audioChecksum (file);
    const auto report = tagAndReport (file);
    const auto tagged = bytesOf (file);

    ASSERT_EQ (juce::String (tagged.begin(), 4), "RF64");
    const auto ds64 = *chunkBody (tagged, "ds64");
    // In RF64 the 32-bit size at byte 4 is only a placeholder. The real one is the 64-bit number
    // that opens the ds64 chunk, and it must grow with the chunks added.
    EXPECT_EQ ((juce::uint64) juce::ByteOrder::littleEndianInt64 (ds64.begin()), tagged.getSize() - 8);
    EXPECT_NEAR (valueAt (*chunkBody (tagged, "bext"), BextChunk::loudnessValueOffset), 100.0 * (double) report["integratedLufs"], 1.0);
    EXPECT_EQ (audioChecksum (file), before);
}

TEST_F (TagTool, LeavesDamagedAndReadOnlyFilesAsTheyAreAndGoesOn)
{
    const auto good = encodeWithFfmpeg (programme, "good.flac", { "-c:a", "flac" });
    const auto locked = encodeWithFfmpeg (programme, "locked.flac", { "-c:a", "flac" });
    auto cutBytes = bytesOf (encodeWithFfmpeg (programme, "cut.flac", { "-c:a", "flac" }));
    // With a third of its bytes gone, the FLAC file still opens but ends before the length its
    // header states.
    cutBytes.setSize (cutBytes.getSize() * 2 / 3);
    const auto cut = folder.getChildFile ("cut.flac");
    cut.replaceWithData (cutBytes.getData(), cutBytes.getSize());
    ::chmod (locked.getFullPathName().toRawUTF8(), 0444);
    // Read after the write permission is taken away, which leaves the content readable.
    const auto lockedBytes = bytesOf (locked);

    // The whole folder goes through two jobs, so the files that cannot be tagged sit beside ones
    // that can.
    const auto run = runTool ({ "--tag", "--jobs", "2", folder.getFullPathName() });

    // One file that cannot be tagged is enough for exit code 1, though the good file is still
    // tagged, as checked below.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("locked.flac: not tagged: the file is read-only")) << run.output;
    EXPECT_EQ (bytesOf (locked), lockedBytes);
    EXPECT_EQ (bytesOf (cut), cutBytes) << "a damaged file is never tagged";
    EXPECT_TRUE (probedTags (good).contains ("replaygain_track_gain")) << run.output;
    EXPECT_TRUE (run.output.contains ("tagged")) << run.output;
    // The four are programme.wav, good.flac, locked.flac and cut.flac.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 4)
        << "no temporary file is left behind";
}

TEST_F (TagTool, LeavesFilesOfContainersWithoutTagsAsTheyAre)
{
    // TagLib would take the FLAC in Matroska for a FLAC file, and break the container.
    const struct { const char* name; juce::StringArray arguments; const char* container; } cases[] {
        { "flac-in.mka", { "-c:a", "flac" }, "matroska" },
        { "programme.ac3", { "-c:a", "ac3" }, "ac3" },
    };

    for (const auto& c : cases)
    {
        const auto file = encodeWithFfmpeg (programme, c.name, c.arguments);
        const auto before = bytesOf (file);
        const auto run = runTool ({ "--tag", file.getFullPathName() });

        EXPECT_EQ (run.exitCode, 1) << run.output;
        // The message names the container and not the codec: the first case holds FLAC audio but
        // is reported as matroska.
        EXPECT_TRUE (run.output.contains (juce::String (c.name) + ": not tagged: zevo-measure cannot write loudness tags into "
                                          + c.container + " files")) << run.output;
        // Whole files are compared here, not checksums of the audio, because not a single byte may
        // change.
        EXPECT_EQ (bytesOf (file), before) << c.name;
    }

    // The three are programme.wav and the two encoded files.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 3)
        << "no temporary file is left behind";
}

TEST_F (TagTool, SkipsFilesThatStateTheirLoudnessAlready)
{
    const auto first = encodeWithFfmpeg (programme, "a.flac", { "-c:a", "flac" });
    // Tags the first file before the others exist. The rest of the test depends on it, so a
    // failure ends the test here.
    ASSERT_EQ (runTool ({ "--tag", "--quiet", first.getFullPathName() }).exitCode, 0);
    encodeWithFfmpeg (programme, "b.flac", { "-c:a", "flac" });
    encodeWithFfmpeg (programme, "c.flac", { "-c:a", "flac", "-metadata", "REPLAYGAIN_TRACK_GAIN=not a gain" });
    // Without this the programme would be a fourth file in the folder and change the counts below.
    programme.deleteFile();

    const auto run = runTool ({ "--skip-tagged", "--tag", "--json", folder.getFullPathName() });

    // Skipping is not a failure. Of the three files a.flac is skipped, while b.flac without a gain
    // and c.flac with an unreadable one are tagged.
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("\"skipped\":\"it states its loudness already (ReplayGain)\"")) << run.output;
    EXPECT_TRUE (run.output.contains ("1 skipped (already tagged)")) << run.output;
    EXPECT_TRUE (run.output.contains ("2 tagged")) << "a gain that is not a number states nothing\n" << run.output;
}

TEST_F (TagTool, NamesAStatementTheAudioDoesNotHaveAndFailsItsCheck)
{
    juce::MemoryBlock stated = bextVersion1 ("Promo", "");
    // A version 1 chunk states no loudness, so the version is raised for the value below to count.
    stated[BextChunk::versionOffset] = 2;
    // In hundredths: -2300 is -23.00 LUFS.
    const juce::int16 minus23 = -2300;
    stated.copyFrom (&minus23, BextChunk::loudnessValueOffset, 2);
    // Marks the true peak as absent, so the loudness is the one statement left to disagree.
    const juce::int16 unset = 0x7fff;
    stated.copyFrom (&unset, BextChunk::maxTruePeakLevelOffset, 2);
    const auto file = wavWithChunks ("promo.wav", 4.0, { chunk ("bext", stated) });

    const auto plain = runTool ({ "--json", file.getFullPathName() });
    const auto report = firstJsonObject (plain.output);
    // juce::String writes an ASCII hyphen, while the tool's sentences use the typographic minus
    // sign, so the number is converted to match.
    const auto expected = juce::String::fromUTF8 ("bext states −23.0 LUFS, measured ")
                          + juce::String ((double) report["integratedLufs"], 1).replace ("-", juce::String::fromUTF8 ("−"));
    EXPECT_EQ (plain.exitCode, 0) << "without a target the statement is only named";
    EXPECT_EQ (report["statedDisagreements"][0].toString(), expected);
    EXPECT_EQ ((double) report["stated"][0]["lufs"], -23.0);

    // The target is the file's own loudness to a tenth, which the audio meets. What fails the
    // check with exit code 4 is the false statement.
    const auto target = juce::String ((double) report["integratedLufs"], 1);
    const auto checked = runTool ({ "--target", target, "--json", file.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 4) << checked.output;
    EXPECT_TRUE ((bool) firstJsonObject (checked.output)["compliant"] == false);

    const auto table = runTool ({ "--target", target, file.getFullPathName() });
    EXPECT_TRUE (table.output.contains ("FAIL: " + expected)) << table.output;

    const auto page = folder.getChildFile ("qc.html");
    // The page shows the stated value with two decimals and an ASCII hyphen, and below it the same
    // sentence as the JSON report.
    runTool ({ "--quiet", "--report", page.getFullPathName(), file.getFullPathName() });
    EXPECT_TRUE (page.loadFileAsString().contains (juce::String ("<tr><th>States</th><td>bext -23.00 LUFS<br><small>")
                                                   + expected + "</small>"));

    const auto csv = folder.getChildFile ("run.csv");
    runTool ({ "--quiet", "--csv", csv.getFullPathName(), file.getFullPathName() });
    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trim());
    EXPECT_TRUE (rows[0].endsWith ("stated_bext_lufs,stated_replaygain_lufs,stated_r128_lufs,stated_disagreement"));
    // The row ends with the bext value, two empty fields for ReplayGain and R128, and the
    // sentence, which stands in quotes because it contains a comma.
    EXPECT_TRUE (rows[1].endsWith (",-23.00,,,\"" + expected + "\"")) << rows[1];
}
