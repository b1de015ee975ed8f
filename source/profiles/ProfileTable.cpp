/*
 * Keeps delivery profiles in one vector: the built-in ones from construction on, then those of
 * house files appended behind them. addHouseFile() takes a file only when it loads without error
 * and the table holds none of its names yet. find() hands out pointers into that vector, and
 * listing() prints it as a text table.
 */
#include "ProfileTable.h"

#include "DeliveryProfiles.h"
#include "HouseProfileFile.h"
#include "LevelText.h"

ProfileTable::ProfileTable()
    : profiles (DeliveryProfiles::builtIn())
{
}

juce::String ProfileTable::addHouseFile (const juce::File& file)
{
    const auto loaded = HouseProfileFile::load (file);

    if (loaded.error.isNotEmpty())
        return loaded.error;

    // All names are checked before anything is inserted, so a refused file leaves the table as it
    // was.
    for (const auto& profile : loaded.profiles)
        if (find (profile.name) != nullptr)
            return file.getFullPathName() + ": profile \"" + profile.name + "\" exists already: give it a name of its own";

    // Growing the vector can move its elements, so a pointer from find() must not be kept across
    // this call.
    profiles.insert (profiles.end(), loaded.profiles.begin(), loaded.profiles.end());
    return {};
}

const DeliveryProfile* ProfileTable::find (const juce::String& name) const
{
    for (const auto& profile : profiles)
        if (profile.name == name)
            return &profile;

    return nullptr;
}

juce::String ProfileTable::names() const
{
    juce::StringArray names;

    for (const auto& profile : profiles)
        names.add (profile.name);

    return names.joinIntoString (", ");
}

// An unset limit adds no entry, and a profile with none gives an empty text. Limits of 3 and 18 LU
// read "range at least 3 LU, range at most 18 LU".
juce::String ProfileTable::rulesText (const DeliveryProfile& profile)
{
    juce::StringArray rules;

    if (profile.maxShortTermLufs)
        rules.add ("short-term up to " + LevelText::limit (*profile.maxShortTermLufs) + " LUFS");
    if (profile.maxMomentaryLufs)
        rules.add ("momentary up to " + LevelText::limit (*profile.maxMomentaryLufs) + " LUFS");
    if (profile.minRangeLu)
        rules.add ("range at least " + LevelText::limit (*profile.minRangeLu) + " LU");
    if (profile.maxRangeLu)
        rules.add ("range at most " + LevelText::limit (*profile.maxRangeLu) + " LU");

    return rules.joinIntoString (", ");
}

juce::String ProfileTable::listing() const
{
    const auto plusMinus = juce::String::fromUTF8 ("±");
    auto line = [] (const juce::String& name, const juce::String& target, const juce::String& tolerance,
                    const juce::String& ceiling, const juce::String& rules, const juce::String& source)
    {
        return name.paddedRight (' ', 16) + target.paddedRight (' ', 12) + tolerance.paddedRight (' ', 11)
               + ceiling.paddedRight (' ', 12) + rules.paddedRight (' ', 30) + source + "\n";
    };

    // The heading goes through the same lambda as the rows, which keeps the column widths in one
    // place.
    auto text = line ("NAME", "TARGET", "TOLERANCE", "TRUE PEAK", "MORE", "SOURCE");
    bool unpublished = false;

    for (const auto& profile : profiles)
    {
        // Once set, this stays set, so the footnote appears once however many rows carry the
        // asterisk.
        unpublished = unpublished || ! profile.tolerancePublished;
        text << line (profile.name, LevelText::number (profile.targetLufs, 1) + " LUFS",
                      plusMinus + LevelText::number (profile.toleranceLu, 1) + " LU" + (profile.tolerancePublished ? "" : "*"),
                      LevelText::number (profile.ceilingDbtp, 1) + " dBTP", rulesText (profile), profile.source);
    }

    if (unpublished)
        text << "* no tolerance published: zevo-measure uses " << plusMinus << "1.0 LU\n";

    return text;
}
