#pragma once

#include <string>

/** A text file that only ever gains whole lines: each line goes out in one
    write, a write the disk could not take in full is cut off again, and a
    line left half-written by a crash or power cut is cut off when the file is
    opened. sync() puts what was written on the disk. */
class AppendedLines
{
public:
    AppendedLines() = default;
    ~AppendedLines();
    AppendedLines (const AppendedLines&) = delete;
    AppendedLines& operator= (const AppendedLines&) = delete;

    /** Opens (creating) the file at path; false with errno's text in getError(). */
    bool open (const std::string& path);
    void close();
    bool isOpen() const noexcept { return descriptor >= 0; }
    const std::string& getPath() const noexcept { return path; }

    /** Whether the file holds no line yet. */
    bool isEmpty() const noexcept { return size == 0; }

    /** Appends text, which ends with a newline; false, with the file as it
        was before, when it could not be written in full. */
    bool append (const std::string& text);

    bool sync();

    const std::string& getError() const noexcept { return error; }

private:
    bool fail();
    bool truncateTo (long long length);
    bool cutAfterLastLine();

    int descriptor = -1;
    long long size = 0;
    std::string path;
    std::string error;
};
