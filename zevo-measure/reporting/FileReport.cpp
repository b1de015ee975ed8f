#include "FileReport.h"

juce::String FileReport::toJson() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("output", output);
    object->setProperty ("errors", errors);
    object->setProperty ("csvRow", csvRow);
    object->setProperty ("status", status);
    object->setProperty ("audioSeconds", audioSeconds);
    return juce::JSON::toString (juce::var (object.release()), true);
}

std::optional<FileReport> FileReport::fromJson (const juce::String& text)
{
    const auto parsed = juce::JSON::parse (text);
    const auto* object = parsed.getDynamicObject();

    if (object == nullptr || ! object->getProperty ("status").isInt())
        return std::nullopt;

    FileReport report;
    report.output = object->getProperty ("output").toString();
    report.errors = object->getProperty ("errors").toString();
    report.csvRow = object->getProperty ("csvRow").toString();
    report.status = object->getProperty ("status");
    report.audioSeconds = object->getProperty ("audioSeconds");
    return report;
}
