#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file that gets its name only once it is complete. It is written as an
    unnamed file in the folder of its final name, so a process that is killed,
    a write that fails or a file that is never published leaves nothing behind.
    Where the file system has no unnamed files, a hidden temporary file in the
    same folder stands in, removed unless published. */
class UnfinishedFile
{
public:
    explicit UnfinishedFile (const juce::File& finalFile);
    ~UnfinishedFile();
    UnfinishedFile (const UnfinishedFile&) = delete;
    UnfinishedFile& operator= (const UnfinishedFile&) = delete;

    /** False when the folder cannot take a new file; getError() says why. */
    bool openedOk() const { return descriptor >= 0; }

    /** A stream writing the file from its start; only one at a time. */
    std::unique_ptr<juce::OutputStream> createOutputStream() const;

    /** A path through which the file's content can be read before it is published. */
    juce::File getReadablePath() const;

    /** Gives the file the permissions and, where allowed, the owner of another
        file, such as the one it is to replace. */
    bool takePermissionsOf (const juce::File&) const;

    /** Gives the complete file its name. An existing file of that name is
        replaced only when replaceExisting is true, otherwise this fails. */
    bool publish (bool replaceExisting);

    const juce::String& getError() const { return error; }

private:
    bool linkTo (const juce::File&) const;
    juce::File hiddenSibling() const;
    bool fail (const juce::String& what);

    juce::File finalFile;
    juce::File temporaryFile;
    int descriptor = -1;
    bool unnamed = false;
    juce::String error;
};
