// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/FolderFault.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <system_error>

namespace engine::edits {

namespace {

// The name a person knows the folder by; the root has none but its path.
QString folderName(const QString &folder)
{
    // cleanPath drops a trailing separator, so "/photos/Copies/" gives "Copies"; the root gives an
    // empty name, and its path is shown instead.
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(QDir::cleanPath(folder)) : name;
}

} // namespace

std::optional<FolderFault> folderFault(int error, const QString &folder)
{
    // Only errors that would stop any file written into this folder map to a fault; every other
    // error gives none and stays the photo's own.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FolderFault { FolderFault::Kind::Full, folder };
    case ENOENT:
    // A stale handle on a network share means the folder can no longer be reached, so it counts as
    // missing.
    case ESTALE:
        return FolderFault { FolderFault::Kind::Missing, folder };
    case ENOTDIR:
        return FolderFault { FolderFault::Kind::NotAFolder, folder };
    case EROFS:
    case EACCES:
    case EPERM:
        return FolderFault { FolderFault::Kind::ReadOnly, folder };
    case EIO:
    case ENXIO:
    case ENODEV:
        return FolderFault { FolderFault::Kind::Failing, folder };
    default:
        return std::nullopt;
    }
}

QString folderFaultWords(const FolderFault &fault)
{
    const QString name = folderName(fault.folder);
    switch (fault.kind) {
    case FolderFault::Kind::Full:
        return QStringLiteral("the disk that holds “%1” is full").arg(name);
    case FolderFault::Kind::Missing:
        return QStringLiteral("the folder “%1” is not there any more").arg(name);
    case FolderFault::Kind::NotAFolder:
        return QStringLiteral("“%1” is a file, not a folder").arg(name);
    case FolderFault::Kind::ReadOnly:
        return QStringLiteral("the folder “%1” is read-only").arg(name);
    case FolderFault::Kind::Failing:
        // Failing falls through to the words after the switch, which also answer any kind the
        // switch does not name.
        break;
    }
    return QStringLiteral("the disk that holds “%1” could not be written").arg(name);
}

QString photoFileWords(int error)
{
    switch (error) {
    case ENOENT:
    // For the photo itself, ENOTDIR means a folder on its path is gone, so it reads as moved
    // rather than as a file standing where a folder should be.
    case ENOTDIR:
    case ESTALE:
        return QStringLiteral("the photo was moved or removed meanwhile");
    case EACCES:
    case EPERM:
        return QStringLiteral("the photo is read-only");
    case EROFS:
        return QStringLiteral("the disk that holds the photo is read-only");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk that holds the photo is full");
    case EIO:
        return QStringLiteral("the disk that holds the photo could not be read or written");
    default:
        // The system's own words, which name no library or path.
        return QStringLiteral("the photo could not be read or written (%1)")
            .arg(QString::fromStdString(std::generic_category().message(error)).toLower());
    }
}

} // namespace engine::edits
