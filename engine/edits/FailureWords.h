// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/FolderFault.h"

#include <QString>

#include <exiv2/error.hpp>

#include <optional>
#include <string>

// Why a photo was left as it was, as the result screen and the alerts say
// it: what is wrong with it or what a write would lose, in words a
// photographer reads, never a library's message, a metadata key, a tag
// number or a path but the photo's. The engine's own failures are thrown as
// a WordedError, which carries those words and, for the console, whatever
// detail a developer needs beside them. An Exiv2 error with the code
// kerErrorMessage that is not one carries words of the engine too (the
// program's own code throws that code only with its words); any other
// library error is said by what its code means.
namespace engine::edits {

class WordedError : public Exiv2::Error
{
public:
    explicit WordedError(const std::string &words, const std::string &detail = {});
    // The folder the file was to be written in stopped it.
    WordedError(const FolderFault &fault, const std::string &detail = {});

    const std::string &words() const { return m_words; }
    const std::optional<FolderFault> &folderFault() const { return m_fault; }

private:
    std::string m_words;
    std::optional<FolderFault> m_fault;
};

[[noreturn]] void failInWords(const std::string &words, const std::string &detail = {});

// What a failure that is no error of the library's or the engine's (an
// exception of another kind) is said as.
inline constexpr const char *unexpectedFailure = "something unexpected went wrong, so it was left as it was";

// What a write says where another program changed the photo (cut it short,
// grew it, wrote it anew) between its opening and its replacement: the
// write would have thrown that program's work away, or read zeroes for it.
inline constexpr const char *changedWhileWritten
    = "another program changed the photo while it was being written, so it was left as that program left it";

// The words of an error an operation met.
QString failureWords(const Exiv2::AnyError &error);
// The folder that stopped the write, where it was one.
std::optional<FolderFault> folderFaultOf(const Exiv2::AnyError &error);

// A metadata value by its Exiv2 key, as a person knows it: the library's
// title of it ("Flash Compensation", "Caption"), the camera's preview, or,
// for one without a title, where it stands ("an unnamed value of the
// camera's own data" for "Exif.Nikon3.0x00a7").
QString readableName(const std::string &key);

} // namespace engine::edits
