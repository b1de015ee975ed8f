/*
 * Reads and writes gain tags by first settling which format a file is and then choosing that
 * format's own tag type. Writing goes from the original's kind to a list of key and value pairs,
 * which one setter per tag type puts into the opened copy before it is saved. Reading flattens the
 * tags into named texts and turns the track gains back into loudness. The kind chosen at the start
 * drives the casts later on, so a file must be opened as the same kind it is saved as.
 */
#include "GainTags.h"

#include "GainTagText.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    const juce::String trackGainKey ("REPLAYGAIN_TRACK_GAIN");
    const juce::String trackPeakKey ("REPLAYGAIN_TRACK_PEAK");
    const juce::String albumGainKey ("REPLAYGAIN_ALBUM_GAIN");
    const juce::String albumPeakKey ("REPLAYGAIN_ALBUM_PEAK");
    const juce::String r128TrackGainKey ("R128_TRACK_GAIN");
    const juce::String r128AlbumGainKey ("R128_ALBUM_GAIN");
    // MP4 has no standard item for these gains, so they are stored as freeform items whose names
    // begin with this.
    const juce::String mp4FreeformPrefix ("----:com.apple.iTunes:");

    // The formats whose tags can be handled; none stands for an unreadable file, an unsupported
    // one or one whose container does not match.
    enum class Kind { flac, vorbis, opus, mpeg, mp4, wavPack, ape, wav, aiff, none };

    using Fields = std::vector<std::pair<juce::String, juce::String>>;

    // Goes through UTF-8 explicitly, since a TagLib string made from plain chars would be taken as
    // Latin-1.
    TagLib::String text (const juce::String& value)
    {
        return TagLib::String (value.toRawUTF8(), TagLib::String::UTF8);
    }

    // toCString (true) asks for UTF-8, which matches the decoding here; its buffer belongs to the
    // TagLib string, so the text is copied at once.
    juce::String text (const TagLib::String& value)
    {
        return juce::String::fromUTF8 (value.toCString (true));
    }

    Kind kindOf (const TagLib::File* file)
    {
        // Comes first because a file reference holds no file when TagLib does not know the format.
        if (file == nullptr || ! file->isValid())                       return Kind::none;
        if (dynamic_cast<const TagLib::FLAC::File*> (file))            return Kind::flac;
        if (dynamic_cast<const TagLib::Ogg::Vorbis::File*> (file))     return Kind::vorbis;
        if (dynamic_cast<const TagLib::Ogg::Opus::File*> (file))       return Kind::opus;
        if (dynamic_cast<const TagLib::MPEG::File*> (file))            return Kind::mpeg;
        if (dynamic_cast<const TagLib::MP4::File*> (file))             return Kind::mp4;
        if (dynamic_cast<const TagLib::WavPack::File*> (file))         return Kind::wavPack;
        if (dynamic_cast<const TagLib::APE::File*> (file))             return Kind::ape;
        if (dynamic_cast<const TagLib::RIFF::WAV::File*> (file))       return Kind::wav;
        if (dynamic_cast<const TagLib::RIFF::AIFF::File*> (file))      return Kind::aiff;
        return Kind::none;
    }

    /** TagLib takes an RF64 or BW64 file for a RIFF one and would break its sizes: those get their bext chunk only. */
    bool isRiff (const juce::File& file)
    {
        char form[4] {};
        juce::FileInputStream stream (file);
        return stream.openedOk() && stream.read (form, 4) == 4 && std::memcmp (form, "RIFF", 4) == 0;
    }

    /** TagLib knows a format by the file's ending, else by its first bytes,
        where another container can pass for one it knows (FLAC in Matroska for
        FLAC): its kind counts only where the file was measured as that. */
    bool isContainerOf (Kind kind, const juce::String& container)
    {
        switch (kind)
        {
            case Kind::flac:    return container == "flac";
            // Vorbis and Opus share one container name; the type TagLib chose has already told
            // them apart.
            case Kind::vorbis:
            case Kind::opus:    return container == "ogg";
            case Kind::mpeg:    return container == "mp3";
            case Kind::mp4:     return juce::StringArray { "mp4", "m4a", "mov", "3gp" }.contains (container);
            case Kind::wavPack: return container == "wv";
            case Kind::ape:     return container == "ape";
            case Kind::wav:     return container == "wav";
            case Kind::aiff:    return container == "aiff";
            case Kind::none:    break;
        }
        return false;
    }

    Kind kindOf (const juce::File& file, const juce::String& container)
    {
        // false skips the audio properties, since only the type of the file is needed here.
        const TagLib::FileRef reference (file.getFullPathName().toRawUTF8(), false);
        const auto kind = kindOf (reference.file());
        // The file is opened again to look at its first bytes only when it is a WAV. An RF64 file
        // measured as "wav" passes the container test but fails isRiff(), and so becomes none.
        return isContainerOf (kind, container) && (kind != Kind::wav || isRiff (file)) ? kind : Kind::none;
    }

    // Opens a file as a given kind instead of letting TagLib detect it, so the name of the copy
    // does not matter. TagLib does not take ownership of the stream: it must outlive the returned
    // file.
    std::unique_ptr<TagLib::File> open (Kind kind, TagLib::IOStream* stream)
    {
        auto* frames = TagLib::ID3v2::FrameFactory::instance();
        switch (kind)
        {
            case Kind::flac:    return std::make_unique<TagLib::FLAC::File> (stream, frames, false);
            case Kind::vorbis:  return std::make_unique<TagLib::Ogg::Vorbis::File> (stream, false);
            case Kind::opus:    return std::make_unique<TagLib::Ogg::Opus::File> (stream, false);
            case Kind::mpeg:    return std::make_unique<TagLib::MPEG::File> (stream, frames, false);
            case Kind::mp4:     return std::make_unique<TagLib::MP4::File> (stream, false);
            case Kind::wavPack: return std::make_unique<TagLib::WavPack::File> (stream, false);
            case Kind::ape:     return std::make_unique<TagLib::APE::File> (stream, false);
            case Kind::wav:     return std::make_unique<TagLib::RIFF::WAV::File> (stream, false);
            case Kind::aiff:    return std::make_unique<TagLib::RIFF::AIFF::File> (stream, false);
            case Kind::none:    break;
        }
        return {};
    }

    // Lists what is to be written. The setters touch only these keys, so tags under other names
    // stay, including album gains already in the file when no album is given.
    Fields fieldsFor (Kind kind, const MeterSnapshot& readings, const std::optional<MeterSnapshot>& album)
    {
        // Opus players take the R128 gains only, as RFC 7845 asks.
        if (kind == Kind::opus)
        {
            // R128 tags carry a gain but no peak, so Opus gets one field for the track and one for
            // the album where ReplayGain has two.
            Fields fields { { r128TrackGainKey, GainTagText::r128Gain (readings.integratedLufs) } };
            if (album)
                fields.push_back ({ r128AlbumGainKey, GainTagText::r128Gain (album->integratedLufs) });
            return fields;
        }

        Fields fields { { trackGainKey, GainTagText::replayGain (readings.integratedLufs) },
                        { trackPeakKey, GainTagText::replayGainPeak (readings.truePeakMaxDbtp) } };
        if (album)
            fields.insert (fields.end(), { { albumGainKey, GainTagText::replayGain (album->integratedLufs) },
                                           { albumPeakKey, GainTagText::replayGainPeak (album->truePeakMaxDbtp) } });
        return fields;
    }

    void setXiph (TagLib::Ogg::XiphComment& comment, const Fields& fields)
    {
        // true replaces every field of that name; without it a second run would leave the old gain
        // beside the new one.
        for (const auto& [key, value] : fields)
            comment.addField (text (key), text (value), true);
    }

    void setId3 (TagLib::ID3v2::Tag& tag, const Fields& fields)
    {
        for (const auto& [key, value] : fields)
        {
            // A tag can hold several user text frames with the same description, so this loops
            // until none is found. removeFrame also deletes the frame, so old is not used
            // afterwards.
            while (auto* old = TagLib::ID3v2::UserTextIdentificationFrame::find (&tag, text (key)))
                tag.removeFrame (old);

            auto frame = std::make_unique<TagLib::ID3v2::UserTextIdentificationFrame> (TagLib::String::UTF8);
            frame->setDescription (text (key));
            frame->setText (text (value));
            // The tag takes ownership of the frame, hence release(); keeping the pointer would
            // delete the frame twice.
            tag.addFrame (frame.release());
        }
    }

    void setApe (TagLib::APE::Tag& tag, const Fields& fields)
    {
        // As with Vorbis comments, true replaces the values stored under the key.
        for (const auto& [key, value] : fields)
            tag.addValue (text (key), text (value), true);
    }

    void setMp4 (TagLib::MP4::Tag& tag, const Fields& fields)
    {
        // The lower-case key gives "----:com.apple.iTunes:replaygain_track_gain". setItem
        // overwrites an item of the same name; names differing in case would be separate items.
        for (const auto& [key, value] : fields)
            tag.setItem (text (mp4FreeformPrefix + key.toLowerCase()), TagLib::MP4::Item (TagLib::StringList (text (value))));
    }

    // Puts the fields into the tag type of this kind and saves the file. The casts are unchecked:
    // kind must be the one the file was opened with. Where a format can lack the tag, true asks
    // TagLib to create it, so the dereferenced pointer is not null.
    bool setAndSave (Kind kind, TagLib::File& file, const Fields& fields)
    {
        switch (kind)
        {
            case Kind::flac:    setXiph (*static_cast<TagLib::FLAC::File&> (file).xiphComment (true), fields); break;
            case Kind::vorbis:  setXiph (*static_cast<TagLib::Ogg::Vorbis::File&> (file).tag(), fields); break;
            case Kind::opus:    setXiph (*static_cast<TagLib::Ogg::Opus::File&> (file).tag(), fields); break;
            case Kind::mp4:     setMp4 (*static_cast<TagLib::MP4::File&> (file).tag(), fields); break;
            case Kind::wavPack: setApe (*static_cast<TagLib::WavPack::File&> (file).APETag (true), fields); break;
            case Kind::ape:     setApe (*static_cast<TagLib::APE::File&> (file).APETag (true), fields); break;
            case Kind::aiff:    setId3 (*static_cast<TagLib::RIFF::AIFF::File&> (file).tag(), fields); break;
            case Kind::mpeg:
            {
                // MP3 needs its own save call, as the general one at the end would choose by
                // itself which tags to write.
                auto& mpeg = static_cast<TagLib::MPEG::File&> (file);
                setId3 (*mpeg.ID3v2Tag (true), fields);
                // Only the ID3v2 tag is written; an ID3v1 or APE tag stays as it was.
                return mpeg.save (TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
            }
            case Kind::wav:
            {
                // WAV also returns from its own save call, for the same reason.
                auto& wav = static_cast<TagLib::RIFF::WAV::File&> (file);
                setId3 (*wav.ID3v2Tag(), fields);
                // The LIST INFO chunk is left alone: only the ID3 chunk is written.
                return wav.save (TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
            }
            case Kind::none:    return false;
        }
        return file.save();
    }

    using NamedTexts = std::vector<std::pair<juce::String, juce::String>>;

    /** The file's tags by name, each with its first value; MP4 freeform items by their name alone. */
    NamedTexts namedTexts (TagLib::File& file, Kind kind)
    {
        // A list and not a map, because one name may come up twice: from the properties and, for
        // MP4, from the freeform items as well.
        NamedTexts texts;

        for (const auto& [name, values] : file.properties())
            if (! values.isEmpty())
                texts.emplace_back (text (name), text (values.front()));

        // TagLib's property map can leave out freeform items it has no name for, so these are read
        // from the item map. Cutting the prefix makes their names comparable with the keys used
        // for other formats.
        if (kind == Kind::mp4)
            for (const auto& [name, item] : static_cast<TagLib::MP4::File&> (file).tag()->itemMap())
                if (text (name).startsWithIgnoreCase (mp4FreeformPrefix) && ! item.toStringList().isEmpty())
                    texts.emplace_back (text (name).substring (mp4FreeformPrefix.length()), text (item.toStringList().front()));

        return texts;
    }

    std::optional<StatedLoudness::Statement> statementOf (const NamedTexts& texts, const juce::String& key, const char* source,
                                                         std::optional<float> (*loudnessOf) (const juce::String&))
    {
        // Case is ignored because the MP4 items are written in lower case. A value that does not
        // parse is passed over and the search goes on, so a broken first entry does not hide a
        // usable second one. The peak tags are not read, so the statement has no true peak.
        for (const auto& [name, value] : texts)
            if (name.equalsIgnoreCase (key))
                if (const auto lufs = loudnessOf (value))
                    return StatedLoudness::Statement { source, *lufs, std::nullopt };

        return std::nullopt;
    }
}

std::vector<StatedLoudness::Statement> GainTags::read (const juce::File& file)
{
    const TagLib::FileRef reference (file.getFullPathName().toRawUTF8(), false);
    // No measured container is known here, so the kind rests on TagLib's detection alone; a wrong
    // guess can only affect what is read.
    const auto kind = kindOf (reference.file());

    if (kind == Kind::none)
        return {};

    const auto texts = namedTexts (*reference.file(), kind);
    std::vector<StatedLoudness::Statement> statements;

    // A file can carry both tags; each then gives a statement, ReplayGain first.
    if (auto replayGain = statementOf (texts, trackGainKey, "ReplayGain", GainTagText::loudnessOfReplayGain))
        statements.push_back (*replayGain);
    if (auto r128 = statementOf (texts, r128TrackGainKey, "R128", GainTagText::loudnessOfR128Gain))
        statements.push_back (*r128);

    return statements;
}

bool GainTags::canWrite (const juce::File& file, const juce::String& container)
{
    return kindOf (file, container) != Kind::none;
}

GainTags::Written GainTags::write (const juce::File& original, const juce::String& container, const juce::File& copy,
                                  const MeterSnapshot& readings, const std::optional<MeterSnapshot>& album)
{
    const auto kind = kindOf (original, container);

    // Neither tags nor a problem is set, which the caller takes as nothing to do and not as a
    // failure.
    if (kind == Kind::none)
        return {};

    // With an album given this reads, for example, "ReplayGain 2.0 (track and album)".
    const auto tags = juce::String (kind == Kind::opus ? "R128" : "ReplayGain 2.0") + (album ? " (track and album)" : "");

    // A silent programme can measure as minus infinity, and the gain from it would be infinite.
    // This is checked before the copy is opened, so the copy stays untouched.
    if (! std::isfinite (readings.integratedLufs))
        return { tags, "it has no integrated loudness for a gain" };

    // false opens the copy for writing. The stream is declared before the file so that it is
    // destroyed after it.
    TagLib::FileStream stream (copy.getFullPathName().toRawUTF8(), false);
    const auto file = open (kind, &stream);

    // The order guards the calls: nothing is set on a file that did not open or parse.
    if (file == nullptr || ! file->isValid() || ! setAndSave (kind, *file, fieldsFor (kind, readings, album)))
        return { tags, "TagLib cannot write its tags" };

    return { tags, {} };
}
