/*
 * Turns a TOML file into delivery profiles, or into one error message that names the place of the
 * fault. The file's size and the depth of its names are checked before the TOML parser runs; then
 * each top-level table is read field by field into a profile. The first fault ends the reading and
 * travels back up as a value, and profiles read before it are dropped, so a caller gets either a
 * complete set or an error.
 */
#include "HouseProfileFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace
{
    // Bounds for every level field, both ends included, whether it is in LUFS or dBTP.
    constexpr double lowestLevel = -70.0;
    constexpr double highestLevel = 0.0;

    /** A fault in the file, at a line of it. */
    struct Fault
    {
        int line;
        juce::String text;
    };

    // Gives the value as TOML text for use in messages; visit supplies the concrete node type, so
    // this works for tables and arrays as well as plain values.
    juce::String quotedNode (const toml::node& node)
    {
        std::ostringstream out;
        node.visit ([&out] (const auto& value) { out << value; });
        return juce::String::fromUTF8 (out.str().c_str());
    }

    // ASCII letters, digits and three marks. Since a dot in a bare TOML key separates nested
    // tables, a name with a dot has to be quoted in the file, as in ["house.v2"].
    bool isAllowedName (const juce::String& name)
    {
        return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
    }

    /** Reads the fields of one profile's table into the profile. */
    class ProfileReader
    {
    public:
        // Keeps a reference to the table, so the parsed file must outlive the reader.
        ProfileReader (const juce::String& nameToUse, const toml::table& tableToRead)
            : name (nameToUse), table (tableToRead)
        {
            profile.name = name;
            profile.tolerancePublished = true;
        }

        // Reads the fields present, then checks what needs the whole table: required fields and
        // the order of the range ends. The profile is complete only when this returns nothing.
        std::optional<Fault> read()
        {
            // toml++ keeps the keys of a table sorted, so with several faults the one reported is
            // the first by key, not by line.
            for (auto&& [key, node] : table)
                if (auto fault = readField (juce::String::fromUTF8 (key.data(), (int) key.length()), node))
                    return fault;

            // Without this check a missing field would silently keep the default of
            // DeliveryProfile, such as a target of -14.
            for (const char* required : { "target", "tolerance", "ceiling" })
                if (! table.contains (required))
                    return Fault { (int) table.source().begin.line,
                                   "profile \"" + name + "\" has no " + required + " field" };

            // Both ends being set proves that the table holds range-min, so the lookup cannot
            // yield null. Equal ends are accepted.
            if (profile.minRangeLu && profile.maxRangeLu && *profile.minRangeLu > *profile.maxRangeLu)
                return fieldFault (*table.get ("range-min"), "range-min", "must not be above range-max");

            return std::nullopt;
        }

        DeliveryProfile profile;

    private:
        std::optional<Fault> readField (const juce::String& key, const toml::node& node)
        {
            if (key == "source")
                return readSource (node);
            if (key == "target")
                return readLevel (key, node, " LUFS", profile.targetLufs);
            if (key == "ceiling")
                return readLevel (key, node, " dBTP", profile.ceilingDbtp);
            if (key == "max-short-term")
                return readOptionalLevel (key, node, profile.maxShortTermLufs);
            if (key == "max-momentary")
                return readOptionalLevel (key, node, profile.maxMomentaryLufs);
            if (key == "tolerance")
                return readPositive (key, node, profile.toleranceLu);
            if (key == "range-min" || key == "range-max")
                return readRangeEnd (key, node, key == "range-min" ? profile.minRangeLu : profile.maxRangeLu);

            // An unknown key is a fault rather than being skipped, so a misspelt optional limit
            // cannot go unnoticed.
            return fieldFault (node, key, "is not a field of a profile (target, tolerance, ceiling, max-short-term, "
                                          "max-momentary, range-min, range-max, source)");
        }

        std::optional<Fault> readSource (const toml::node& node)
        {
            // Takes a TOML string and nothing else; a number is not converted to text.
            if (const auto text = node.value_exact<std::string>())
            {
                profile.source = juce::String::fromUTF8 (text->c_str());
                return std::nullopt;
            }

            return fieldFault (node, "source", "needs a text, not " + quotedNode (node));
        }

        std::optional<Fault> readLevel (const juce::String& key, const toml::node& node, const char* unit, float& level)
        {
            // Whole numbers are accepted like decimals, so -23 and -23.0 mean the same, while a
            // quoted "-23" is refused.
            const auto value = node.is_number() ? node.value<double>() : std::nullopt;

            if (! value || *value < lowestLevel || *value > highestLevel)
                return fieldFault (node, key, "needs a level from " + juce::String (lowestLevel, 0) + " to "
                                                  + juce::String (highestLevel, 0) + unit + ", not " + quotedNode (node));

            level = (float) *value;
            return std::nullopt;
        }

        std::optional<Fault> readOptionalLevel (const juce::String& key, const toml::node& node, std::optional<float>& level)
        {
            // Reads into a local first, so that the optional limit stays empty when the value is
            // faulty.
            float value = 0.0f;
            auto fault = readLevel (key, node, " LUFS", value);

            if (! fault)
                level = value;

            return fault;
        }

        std::optional<Fault> readPositive (const juce::String& key, const toml::node& node, float& amount)
        {
            const auto value = node.is_number() ? node.value<double>() : std::nullopt;

            // Zero is refused here, unlike for the range ends, which may be 0.
            if (! value || ! (*value > 0.0))
                return fieldFault (node, key, "needs a positive number of LU, not " + quotedNode (node));

            amount = (float) *value;
            return std::nullopt;
        }

        std::optional<Fault> readRangeEnd (const juce::String& key, const toml::node& node, std::optional<float>& end)
        {
            const auto value = node.is_number() ? node.value<double>() : std::nullopt;

            if (! value || *value < 0.0)
                return fieldFault (node, key, "needs a loudness range of 0 LU or more, not " + quotedNode (node));

            end = (float) *value;
            return std::nullopt;
        }

        // Points at the line of the value; a missing field has none, so read reports the start of
        // the table instead.
        Fault fieldFault (const toml::node& node, const juce::String& key, const juce::String& problem) const
        {
            return { (int) node.source().begin.line, "profile \"" + name + "\", field \"" + key + "\": " + problem };
        }

        juce::String name;
        const toml::table& table;
    };

    // Appends to the list as it goes, so after a fault it can hold the profiles read before it;
    // parse clears them. TOML itself forbids defining a table twice, so names do not repeat within
    // a file.
    std::optional<Fault> readProfiles (const toml::table& file, const juce::String& path, std::vector<DeliveryProfile>& profiles)
    {
        for (auto&& [key, node] : file)
        {
            const auto name = juce::String::fromUTF8 (key.data(), (int) key.length());
            const auto line = (int) key.source().begin.line;

            // A field written above the first table header lands here, since it belongs to the top
            // level.
            if (! node.is_table())
                return Fault { line, "\"" + name + "\" is not a profile: a profile is a table, [" + name + "], with its fields" };

            if (! isAllowedName (name))
                return Fault { line, "profile \"" + name + "\": a name takes letters, digits, '-', '_' and '.'" };

            ProfileReader reader (name, *node.as_table());
            if (auto fault = reader.read())
                return fault;

            // Also applies to a source given as an empty text, so a loaded profile always names
            // where it comes from.
            if (reader.profile.source.isEmpty())
                reader.profile.source = path;

            profiles.push_back (reader.profile);
        }

        if (profiles.empty())
            return Fault { 1, "holds no profile" };

        return std::nullopt;
    }
}

HouseProfileFile::Loaded HouseProfileFile::load (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (! file.existsAsFile())
        return { {}, path + ": no such profile file" };

    // Checked before the read, so an oversized file is not brought into memory. A file of exactly
    // the limit is accepted.
    if (file.getSize() > maxFileBytes)
        return { {}, path + ": is larger than a profile file can be (" + juce::String (maxFileBytes / 1024) + " KiB)" };

    // The bytes go to the TOML parser as they are: it checks them as UTF-8,
    // where the framework's text decoding would mend what it cannot read.
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return { {}, path + ": cannot read the profile file" };

    return parse (bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), path);
}

// The path is used for messages and as the fallback source; nothing is read from disk here.
HouseProfileFile::Loaded HouseProfileFile::parse (const std::string& utf8, const juce::String& path)
{
    Loaded loaded;

    // Has to come before the parse, since it is there to keep deeply nested names from the parser.
    if (mostNameParts (utf8) > maxNameParts)
    {
        loaded.error = path + ": names nested more than " + juce::String (maxNameParts) + " deep: not a profile file";
        return loaded;
    }

    try
    {
        const auto file = toml::parse (utf8, path.toStdString());

        if (const auto fault = readProfiles (file, path, loaded.profiles))
        {
            // Removes the profiles that were added before the fault, so an error never comes with
            // a partial set.
            loaded.profiles.clear();
            loaded.error = path + ":" + juce::String (fault->line) + ": " + fault->text;
        }
    }
    catch (const toml::parse_error& error)
    {
        // Syntax errors carry a line and a column, as in path:3:7, while faults in the content
        // carry a line.
        const auto& begin = error.source().begin;
        loaded.error = path + ":" + juce::String ((int) begin.line) + ":" + juce::String ((int) begin.column) + ": "
                       + juce::String::fromUTF8 (std::string (error.description()).c_str());
    }

    return loaded;
}

// Finds the longest run of dot-separated parts without parsing: a.b.c gives 3, and "a.b".c gives
// 2, because dots inside quotes do not count. Decimals are counted as well, so 0.5 gives 2. Text
// without dots gives 1.
int HouseProfileFile::mostNameParts (const std::string& text)
{
    int most = 1;
    int parts = 1;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];

        if (c == '#')
        {
            // Skips the comment so that its dots and quotes have no effect. The loop then steps
            // past the newline, which would otherwise have reset the count, so that is done by
            // hand.
            i = text.find ('\n', i);
            if (i == std::string::npos)
                break;
            parts = 1;
        }
        else if (c == '"' || c == '\'')
        {
            // A quoted part of a name, or a value: passed over whole, triple quotes included.
            const std::string quote (text.compare (i, 3, std::string (3, c)) == 0 ? 3 : 1, c);
            // A backslash escapes the next character in double-quoted text, so an escaped quote
            // does not end it; in single quotes TOML takes a backslash literally.
            for (i += quote.size(); i < text.size() && text.compare (i, quote.size(), quote) != 0; ++i)
                if (c == '"' && text[i] == '\\')
                    ++i;
            // Stops on the last character of the closing quote, as the loop adds one more. The
            // count is kept, since a quoted part may be followed by a dot.
            i += quote.size() - 1;
        }
        else if (c == '.')
        {
            most = std::max (most, ++parts);
        }
        else if (! (std::isalnum ((unsigned char) c) || c == '-' || c == '_' || c == ' ' || c == '\t'))
        {
            // Other characters, such as a newline, '=' or a bracket, end the name. Spaces and tabs
            // do not, because TOML allows them around the dots. The cast is needed because isalnum
            // is undefined for negative values, which bytes beyond ASCII can have as char.
            parts = 1;
        }
    }

    return most;
}
