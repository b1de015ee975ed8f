/*
 * Carries a file's report between processes by writing it as a JSON object and reading it back.
 * The two optional parts are written only when set, and fromJson() tells from the presence of
 * their keys whether to restore them. The property names therefore have to match in both methods,
 * and a new field needs a line in each.
 */
#include "FileReport.h"

#include "meter/MeterSnapshot.h"

#include <cmath>

juce::String FileReport::toJson() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("output", output);
    object->setProperty ("errors", errors);
    object->setProperty ("csvRow", csvRow);
    object->setProperty ("status", status);
    object->setProperty ("audioSeconds", audioSeconds);
    // Travels as a number, so the order of the enum's values is part of the format.
    object->setProperty ("tagging", (int) tagging);

    if (albumShare)
    {
        juce::Array<juce::var> energies;
        for (const auto energy : albumShare->blockEnergies)
            energies.add (energy);

        // Written even when the list is empty, because this array is what tells fromJson() that
        // there is an album share.
        object->setProperty ("albumBlockEnergies", energies);

        // JSON has no infinity: a file without a true peak leaves it out.
        if (std::isfinite (albumShare->truePeakMaxDbtp))
            object->setProperty ("albumTruePeakMaxDbtp", albumShare->truePeakMaxDbtp);
    }

    if (pageEntry)
    {
        object->setProperty ("pageName", pageEntry->name);
        object->setProperty ("pageKind", pageEntry->kind);
        object->setProperty ("pageCells", pageEntry->cells);
        object->setProperty ("pageSection", pageEntry->section);
    }

    // The var takes over the released object. The last argument keeps the text on one line.
    return juce::JSON::toString (juce::var (object.release()), true);
}

std::optional<FileReport> FileReport::fromJson (const juce::String& text)
{
    const auto parsed = juce::JSON::parse (text);
    const auto* object = parsed.getDynamicObject();

    // A missing property is a void var, which is not an int, so other JSON objects without a
    // whole-number status are turned away too.
    if (object == nullptr || ! object->getProperty ("status").isInt())
        return std::nullopt;

    FileReport report;
    report.output = object->getProperty ("output").toString();
    report.errors = object->getProperty ("errors").toString();
    report.csvRow = object->getProperty ("csvRow").toString();
    report.status = object->getProperty ("status");
    report.audioSeconds = object->getProperty ("audioSeconds");
    // The limits keep an out-of-range number from becoming a value the enum does not have.
    report.tagging = (Tagging) juce::jlimit ((int) Tagging::none, (int) Tagging::skipped, (int) object->getProperty ("tagging"));

    if (const auto* energies = object->getProperty ("albumBlockEnergies").getArray())
    {
        AlbumShare share;
        for (const auto& energy : *energies)
            share.blockEnergies.push_back (energy);

        const auto truePeak = object->getProperty ("albumTruePeakMaxDbtp");
        // The left-out key comes back as negative infinity, so the round trip keeps "no true
        // peak".
        share.truePeakMaxDbtp = truePeak.isVoid() ? MeterSnapshot::negativeInfinity : (float) (double) truePeak;
        report.albumShare = share;
    }

    // toJson() writes the four page properties together, so one of them stands for all.
    if (object->hasProperty ("pageKind"))
        report.pageEntry = PageEntry { object->getProperty ("pageName").toString(), object->getProperty ("pageKind").toString(),
                                       object->getProperty ("pageCells").toString(), object->getProperty ("pageSection").toString() };

    return report;
}
