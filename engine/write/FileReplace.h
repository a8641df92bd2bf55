// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/FolderFault.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine::edits {
class Splices;
}

namespace engine::write {

// What a write puts in a file: the bytes of the original's open file with
// the splices made over them.
struct SplicedContent
{
    int original = -1;
    const edits::Splices *splices = nullptr;
};

// A file opened for reading that an in-place write may replace later: the
// open file, and where it stood right after it was opened, its folder kept
// open and its name there (a name given through symbolic links leads to the
// file itself).
class ReplaceableFile
{
public:
    // None when the file cannot be opened or is no regular file; then
    // *reason and *error say why (see platform::RegularFile::open).
    static std::optional<ReplaceableFile> open(
        const QString &path, QString *reason = nullptr, int *error = nullptr);

    ReplaceableFile(ReplaceableFile &&other) noexcept;
    ReplaceableFile &operator=(ReplaceableFile &&other) = delete;
    ReplaceableFile(const ReplaceableFile &) = delete;
    ReplaceableFile &operator=(const ReplaceableFile &) = delete;
    ~ReplaceableFile();

    const platform::RegularFile &file() const { return m_file; }

private:
    explicit ReplaceableFile(platform::RegularFile file);
    friend class Replacement;

    platform::RegularFile m_file;
    // The file as it stood when opened, which it must still be when it is
    // replaced.
    std::int64_t m_openedSize = -1;
    std::int64_t m_openedInode = -1;
    std::int64_t m_openedModified = -1;
    // -1 when the file had no name left to find it by.
    int m_folder = -1;
    QByteArray m_folderPath;
    QByteArray m_name;
};

// The whole new content of the writable file read (opened as path), so that
// at every moment the file holds either its old bytes or all of its new
// ones: the new bytes go to a temporary file in the file's folder, where
// they can be read before they take the original's place; committed, they
// are flushed to disk and then renamed over the original, which keeps its
// permissions, its extended attributes (and, where allowed, its owner).
// Only the file read is replaced, as it was read: when its name leads to
// another file by then (another program put a file, or a symbolic link, in
// its place, or removed it), or another program changed the file since it
// was opened (cut it short, grew it, wrote it anew), nothing is. A file read through a symbolic link is
// replaced where it is; the link stays a link. A file with several hard links becomes a file of its own: the
// other names keep the old content. Until it is committed, and whenever that fails, the original is
// untouched; the temporary file goes with the object unless it took the original's place. A failure is said
// in a photographer's words, and where it was the folder's (the disk full, the folder read-only), *fault says
// which.
class Replacement
{
public:
    // Writes the content; none, and why in *failure, where it cannot.
    static std::optional<Replacement> write(const ReplaceableFile &read, const SplicedContent &content,
        QString *failure, std::optional<edits::FolderFault> *fault = nullptr);

    Replacement(Replacement &&other) noexcept;
    Replacement &operator=(Replacement &&other) noexcept;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement();

    // The temporary file, open for reading and writing.
    int descriptor() const;
    // An empty text, or why the original was not replaced.
    QString commit(std::optional<edits::FolderFault> *fault = nullptr);

private:
    class Temporary;
    Replacement(const ReplaceableFile &read, std::unique_ptr<Temporary> temporary);

    const ReplaceableFile *m_read = nullptr;
    std::unique_ptr<Temporary> m_temporary;
};

// A replacement written and checked, whose file has not yet taken the
// original's place, with the file it is to replace: a batch commits it
// while it works on the next photo, so that the disk's flush and the old
// content's freeing overlap that work. Never committed, it goes and the
// original stays as it is.
class PendingReplacement
{
public:
    // What must still pass before the file takes the original's place:
    // the words of why it may not, or an empty text. It holds what it
    // reads, and lets go of it once it has run.
    using LastCheck = std::function<QString()>;

    PendingReplacement(std::unique_ptr<ReplaceableFile> read, Replacement replacement, LastCheck last = {});

    // Runs the last check here and now, and lets go of what it held; its
    // failure stays for commit to give.
    void checkHere();
    // The last check, where it has not run, then as Replacement::commit;
    // the file read is let go of either way, so that the old content is
    // freed here rather than where the next photo is worked on.
    QString commit(std::optional<edits::FolderFault> *fault = nullptr);

private:
    std::unique_ptr<ReplaceableFile> m_read;
    std::optional<Replacement> m_replacement;
    LastCheck m_last;
    QString m_failure;
};

// Writes the content into the open file fd, a temporary file: the
// original's unchanged ranges copied from its file, sharing its extents
// where the file system can and never through a buffer of the whole file,
// and the splices' bytes; the fault hook asked halfway (PartWritten; a
// write it stops there fails as on a full disk). True when all of it was
// written; otherwise errno says why (0 where the original held fewer bytes
// than it did when it was read).
bool writeSpliced(int fd, const QString &temporaryPath, const SplicedContent &content);
// Asks the fault hook whether a written temporary file may take its name.
bool beforeRenameAllowed(const QString &temporaryPath);

// Test seam: the hook is asked at each step of a replacement or a new
// file's writing (with the temporary file's path) and answering false makes the replacement fail at
// that step, as a full disk, a dead process or a failing rename would.
// Written: the temporary file whole, before anything reads it back.
// Flushed: the temporary file flushed to disk, which fails as a flush the
// disk answers with an error. FolderFlushed: the folder flushed after the
// rename (with no path: one flush may serve several photos), which fails
// so too, every photo whose rename it was to make durable.
enum class ReplaceStep { PartWritten, Written, Flushed, BeforeRename, FolderFlushed };
using ReplaceFaultHook = std::function<bool(ReplaceStep step, const QString &temporaryPath)>;
void setReplaceFaultHook(ReplaceFaultHook hook);

} // namespace engine::write
