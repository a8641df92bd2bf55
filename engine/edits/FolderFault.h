// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What stopped a file from being written where it was going when it was not
// the photo but the folder, or the disk under it: the disk full, the folder
// gone, or one that takes no new files. It stops every photo that goes
// there the same way, so the result screen says it once for them all.
namespace engine::edits {

struct FolderFault
{
    enum class Kind : std::uint8_t {
        Full,
        Missing,
        // A file, not a folder, stands where the folder was named.
        NotAFolder,
        ReadOnly,
        // The disk answers with an error of its own.
        Failing,
    };
    Kind kind = Kind::Failing;
    // The folder's path.
    QString folder;

    bool operator==(const FolderFault &) const = default;
};

// The fault a system error number met while writing into folder stands
// for; none for an error that is not the folder's.
std::optional<FolderFault> folderFault(int error, const QString &folder);

// As a person says it: "the disk that holds “Copies” is full".
QString folderFaultWords(const FolderFault &fault);

// A system error number met on the photo itself (opening, reading or
// replacing it), as a person says it: "the photo is read-only".
QString photoFileWords(int error);

} // namespace engine::edits
