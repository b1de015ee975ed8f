#pragma once

#include "FileReport.h"
#include "profiles/DeliveryTarget.h"

#include <vector>

/** The HTML report of a run (--report): one self-contained page, its styles
    and script inline and no address outside it, that opens from a mail
    attachment or an archive. A header (when, the versions, the target, the
    files by verdict), a table of every file that sorts and filters with
    scripts and reads without them, and a section per measured file that
    prints on a page of its own. */
class HtmlReport
{
public:
    struct Header
    {
        juce::Time written;
        /** The versions of the tool and of the libraries it measured with. */
        juce::String versions;
        /** The check, or nothing when the files were only measured. */
        const DeliveryTarget* delivery = nullptr;
        /** Where the profile's numbers come from; empty for a target given as a number. */
        juce::String profileSource;
        /** "share 2 of 3" for a run over a share of the files; empty otherwise. */
        juce::String share;
        /** What --album says of the files taken together; empty without it. */
        juce::String album;
    };

    explicit HtmlReport (Header);

    void add (const FileReport::PageEntry&);

    /** Writes the page to a temporary file beside the target and renames it. */
    bool write (const juce::File&) const;

    void writeTo (juce::OutputStream&) const;

private:
    juce::String headerHtml() const;
    juce::String checkText() const;
    juce::String countsHtml() const;
    void writeTable (juce::OutputStream&) const;
    void writeSections (juce::OutputStream&) const;

    Header header;
    std::vector<FileReport::PageEntry> entries;
};
