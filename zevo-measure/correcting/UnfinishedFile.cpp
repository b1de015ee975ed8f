/*
 * Holds a file open under no name, or a hidden one, until publish() puts it in place. The
 * constructor opens the descriptor that everything else works on: createOutputStream() duplicates
 * it for writing, getReadablePath() leads back to its content, and publish() syncs it before
 * linking or renaming. The flag unnamed tells which kind of file was opened. temporaryFile is set
 * only while a hidden name exists that the destructor has to remove.
 */
#include "UnfinishedFile.h"

#include "FileDescriptorOutputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The process's umask still applies: with 022 the file gets 0644.
    constexpr mode_t newFileMode = 0666;

    juce::String describe (int errorNumber)
    {
        return juce::String::fromUTF8 (std::strerror (errorNumber));
    }

    juce::String descriptorPath (int descriptor)
    {
        return "/proc/self/fd/" + juce::String (descriptor);
    }
}

UnfinishedFile::UnfinishedFile (const juce::File& fileToWrite)
    : finalFile (fileToWrite)
{
    const auto folder = finalFile.getParentDirectory().getFullPathName().toStdString();
    // Opened in the final folder because neither a link nor a rename can cross file systems.
    descriptor = ::open (folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, newFileMode);

    if (descriptor >= 0)
    {
        unnamed = true;
        return;
    }

    // These errors mean that unnamed files are not supported here. Others, such as a missing
    // permission, would stop a hidden file as well.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    {
        fail ("cannot write in " + finalFile.getParentDirectory().getFullPathName());
        return;
    }

    // No unnamed files here: a hidden temporary file, removed by the destructor unless published.
    temporaryFile = hiddenSibling();
    // O_EXCL makes a clash of names fail instead of opening a file that is already there.
    descriptor = ::open (temporaryFile.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, newFileMode);

    if (descriptor < 0)
    {
        // Nothing was created under this name, so it is forgotten; the destructor would otherwise
        // delete a file that belongs to someone else.
        temporaryFile = juce::File();
        fail ("cannot write in " + finalFile.getParentDirectory().getFullPathName());
    }
}

UnfinishedFile::~UnfinishedFile()
{
    if (descriptor >= 0)
        ::close (descriptor);

    if (temporaryFile != juce::File())
        temporaryFile.deleteFile();
}

std::unique_ptr<juce::OutputStream> UnfinishedFile::createOutputStream() const
{
    // A duplicate shares its file offset with the original, so the seek below rewinds both, and
    // two streams at once would move each other's position. Closing the stream leaves the original
    // descriptor open for measuring and publishing.
    const int copy = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0);

    if (copy < 0 || ::ftruncate (descriptor, 0) != 0 || ::lseek (descriptor, 0, SEEK_SET) != 0)
    {
        if (copy >= 0)
            ::close (copy);
        return {};
    }

    return std::make_unique<FileDescriptorOutputStream> (copy);
}

juce::File UnfinishedFile::getReadablePath() const
{
    return unnamed ? juce::File (descriptorPath (descriptor)) : temporaryFile;
}

bool UnfinishedFile::takePermissionsOf (const juce::File& model) const
{
    struct stat status {};
    if (::stat (model.getFullPathName().toRawUTF8(), &status) != 0)
        return false;

    // Only a privileged process can give a file away; the permissions are what matters.
    [[maybe_unused]] const auto owned = ::fchown (descriptor, status.st_uid, status.st_gid);
    // Comes after the change of owner, which can clear the set-user-ID and set-group-ID bits that
    // this mask carries over.
    return ::fchmod (descriptor, status.st_mode & 07777) == 0;
}

bool UnfinishedFile::publish (bool replaceExisting)
{
    // The content has to reach the disk before the name appears, or a crash could leave the final
    // name on incomplete data.
    if (::fsync (descriptor) != 0)
        return fail ("cannot be written completely (" + describe (errno) + ")");

    // A link never replaces a file; a rename replaces it in one step.
    if (! replaceExisting)
    {
        if (! linkTo (finalFile))
            return fail (errno == EEXIST ? "already exists" : "cannot be written (" + describe (errno) + ")");

        if (! unnamed)
            temporaryFile.deleteFile();
    }
    else
    {
        if (unnamed)
        {
            // A rename needs an existing name, so the unnamed file first gets a hidden one. If the
            // rename then fails, temporaryFile still holds it and the destructor removes it.
            temporaryFile = hiddenSibling();
            if (! linkTo (temporaryFile))
            {
                temporaryFile = juce::File();
                return fail ("cannot be written (" + describe (errno) + ")");
            }
        }

        if (::rename (temporaryFile.getFullPathName().toRawUTF8(), finalFile.getFullPathName().toRawUTF8()) != 0)
            return fail ("cannot be written (" + describe (errno) + ")");
    }

    temporaryFile = juce::File();
    return true;
}

bool UnfinishedFile::linkTo (const juce::File& name) const
{
    const auto source = unnamed ? descriptorPath (descriptor) : temporaryFile.getFullPathName();
    // The descriptor's path under /proc is a symbolic link; the flag makes the new name refer to
    // the open file instead of to that link.
    return ::linkat (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, name.getFullPathName().toRawUTF8(), AT_SYMLINK_FOLLOW) == 0;
}

juce::File UnfinishedFile::hiddenSibling() const
{
    return finalFile.getSiblingFile ("." + finalFile.getFileName() + ".unfinished-"
                                     + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

bool UnfinishedFile::fail (const juce::String& what)
{
    error = what;
    return false;
}
