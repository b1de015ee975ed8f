/*
 * Turns a job into one line of JSON and back, with files as full paths.
 */
#include "Job.h"

namespace
{
    juce::File fileOf (const juce::var& path)
    {
        // An empty path becomes the empty File, which stands for an output that was not asked for.
        return path.toString().isEmpty() ? juce::File() : juce::File (path.toString());
    }
}

juce::String Job::toJson() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("name", input.name);
    object->setProperty ("file", input.location.getFullPathName());
    object->setProperty ("history", outputs.history.getFullPathName());
    object->setProperty ("picture", outputs.picture.getFullPathName());
    object->setProperty ("corrected", outputs.corrected.getFullPathName());
    // The var takes over the reference-counted object; true keeps the text on one line, as the
    // worker reads one job per line.
    return juce::JSON::toString (juce::var (object.release()), true);
}

std::optional<Job> Job::fromJson (const juce::String& text)
{
    const auto parsed = juce::JSON::parse (text);
    const auto* object = parsed.getDynamicObject();

    // Name and file are required; a missing output property reads as empty text and so as no
    // output.
    if (object == nullptr || ! object->hasProperty ("name") || ! object->hasProperty ("file"))
        return std::nullopt;

    return Job { { object->getProperty ("name").toString(), fileOf (object->getProperty ("file")) },
                 { fileOf (object->getProperty ("history")), fileOf (object->getProperty ("picture")),
                   fileOf (object->getProperty ("corrected")) } };
}
