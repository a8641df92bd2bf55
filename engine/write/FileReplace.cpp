// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/FileReplace.h"

#include "engine/edits/FailureWords.h"
#include "engine/edits/Splices.h"

#include "platform/ExtendedAttributes.h"
#include "platform/FileOps.h"
#include "platform/TemporaryFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace engine::write {

using namespace engine::edits;

namespace {

std::mutex &hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

ReplaceFaultHook &currentHook()
{
    static ReplaceFaultHook hook;
    return hook;
}

bool stepAllowed(ReplaceStep step, const QByteArray &temporaryPath)
{
    ReplaceFaultHook hook;
    {
        std::lock_guard lock(hookMutex());
        hook = currentHook();
    }
    return !hook || hook(step, QFile::decodeName(temporaryPath));
}

// The temporary file, made in the folder beside the file it replaces:
// closed and removed on every way out unless it was renamed.
class TemporaryFile
{
public:
    TemporaryFile(int folder, const QByteArray &folderPath, const QByteArray &besideName)
        : m_folder(folder)
    {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name = platform::TemporaryFiles::nextName(besideName);
            m_fd = ::openat(m_folder, m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        m_created = m_fd >= 0;
        m_path = folderPath + '/' + m_name;
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created && !m_renamed)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &name() const { return m_name; }
    const QByteArray &path() const { return m_path; }

    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void markRenamed() { m_renamed = true; }

private:
    int m_folder;
    QByteArray m_name;
    QByteArray m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_renamed = false;
};

std::int64_t modifiedOf(const struct stat &st)
{
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The flushes of a folder's names, shared by the writes that renamed in it
// meanwhile: a flush of the folder that began after a rename makes that
// rename durable, so writes that finish together wait on one flush rather
// than each on its own, and each still waits until its own rename is on
// disk. Folders are told apart by device and inode, whichever of their open
// descriptors does the flush.
class FolderFlushes
{
public:
    static FolderFlushes &shared()
    {
        static FolderFlushes flushes;
        return flushes;
    }

    // Returns once a flush of the folder that began after the caller's
    // rename (done before the call) has ended: 0 where it made the rename
    // durable, else the error it ended with. A failed flush fails every
    // rename it was to make durable, as a later one that succeeds need not
    // hold what the disk dropped.
    int flushRenamed(int folder)
    {
        struct stat st = {};
        if (::fstat(folder, &st) != 0)
            return flushed(folder);
        const Key key { st.st_dev, st.st_ino };
        std::unique_lock lock(m_mutex);
        State &state = m_folders[key];
        ++state.users;
        const std::uint64_t ticket = ++state.renamed;
        while (state.flushed < ticket) {
            if (state.flushing) {
                m_ended.wait(lock);
                continue;
            }
            // Every rename counted so far is on its way with this flush.
            state.flushing = true;
            const std::uint64_t from = state.flushed;
            const std::uint64_t covers = state.renamed;
            lock.unlock();
            const int error = flushed(folder);
            lock.lock();
            if (error != 0)
                state.failed[covers] = { from, error };
            state.flushing = false;
            state.flushed = std::max(state.flushed, covers);
            m_ended.notify_all();
        }
        // The failed flush that was to cover this rename, if one did.
        int error = 0;
        if (const auto failed = state.failed.lower_bound(ticket);
            failed != state.failed.end() && failed->second.first < ticket)
            error = failed->second.second;
        if (--state.users == 0)
            m_folders.erase(key);
        return error;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    struct State
    {
        std::uint64_t renamed = 0;
        std::uint64_t flushed = 0;
        bool flushing = false;
        int users = 0;
        // The flushes that failed, by the last rename each covered: the
        // rename before its first, and the error.
        std::map<std::uint64_t, std::pair<std::uint64_t, int>> failed;
    };

    // A flush of the folder: 0, or the error it ended with, as the fault
    // hook may make it end.
    static int flushed(int folder)
    {
        if (::fsync(folder) != 0)
            return errno;
        return stepAllowed(ReplaceStep::FolderFlushed, {}) ? 0 : EIO;
    }

    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::map<Key, State> m_folders;
};

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

void setReplaceFaultHook(ReplaceFaultHook hook)
{
    std::lock_guard lock(hookMutex());
    currentHook() = std::move(hook);
}

std::optional<ReplaceableFile> ReplaceableFile::open(const QString &path, QString *reason, int *error)
{
    std::optional<platform::RegularFile> file = platform::RegularFile::open(path, reason, error);
    if (!file)
        return std::nullopt;
    return ReplaceableFile(std::move(*file));
}

ReplaceableFile::ReplaceableFile(platform::RegularFile file)
    : m_file(std::move(file))
{
    // Where the system says the open file is, right after the open.
    QByteArray location(PATH_MAX, Qt::Uninitialized);
    const ssize_t length
        = ::readlink(m_file.reopenPath().constData(), location.data(), size_t(location.size()));
    struct stat st = {};
    if (length <= 0 || length >= location.size() || location.at(0) != '/'
        || ::fstat(m_file.descriptor(), &st) != 0 || st.st_nlink == 0)
        return;
    m_openedSize = std::int64_t(st.st_size);
    m_openedInode = std::int64_t(st.st_ino);
    m_openedModified = modifiedOf(st);
    location.truncate(length);
    const qsizetype slash = location.lastIndexOf('/');
    m_folderPath = slash > 0 ? location.left(slash) : QByteArrayLiteral("/");
    m_name = location.mid(slash + 1);
    m_folder = ::open(m_folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ReplaceableFile::ReplaceableFile(ReplaceableFile &&other) noexcept
    : m_file(std::move(other.m_file))
    , m_openedSize(other.m_openedSize)
    , m_openedInode(other.m_openedInode)
    , m_openedModified(other.m_openedModified)
    , m_folder(std::exchange(other.m_folder, -1))
    , m_folderPath(std::move(other.m_folderPath))
    , m_name(std::move(other.m_name))
{ }

ReplaceableFile::~ReplaceableFile()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

class Replacement::Temporary : public TemporaryFile
{
public:
    using TemporaryFile::TemporaryFile;
    struct stat original = {};
};

namespace {

// What went wrong with the photo itself, and what with its folder, where
// the photo's new content is made beside it.
struct FailureWords
{
    QString folderPath;
    std::optional<FolderFault> *fault = nullptr;

    QString ofPhoto(int error) const { return photoFileWords(error); }
    QString ofFolder(int error) const
    {
        const std::optional<FolderFault> found = folderFault(error, folderPath);
        if (fault)
            *fault = found;
        return found ? folderFaultWords(*found) : photoFileWords(error);
    }
};

} // namespace

std::optional<Replacement> Replacement::write(const ReplaceableFile &read, const SplicedContent &content,
    QString *failure, std::optional<FolderFault> *fault)
{
    const FailureWords words { QFile::decodeName(read.m_folderPath), fault };
    const auto failed = [&](QString why) -> std::optional<Replacement> {
        *failure = std::move(why);
        return std::nullopt;
    };
    if (read.m_folder < 0)
        return failed(words.ofPhoto(ENOENT));
    const int folder = read.m_folder;
    struct stat original
    {
    };
    if (::fstat(read.file().descriptor(), &original) != 0)
        return failed(words.ofPhoto(errno));
    // A file the user made read-only stays as it is, as an in-place write would.
    if (::access(read.file().reopenPath().constData(), W_OK) != 0)
        return failed(errno == EROFS ? words.ofFolder(EROFS) : words.ofPhoto(errno));

    // What a killed write left behind here goes first.
    platform::TemporaryFiles::removeStale(folder);
    // Hidden, so a folder scan running meanwhile does not pick it up.
    auto temporary = std::make_unique<Temporary>(folder, read.m_folderPath, read.m_name);
    if (!temporary->isOpen())
        return failed(words.ofFolder(errno));
    temporary->original = original;

    if (::fchmod(temporary->fd(), original.st_mode & 07777) != 0)
        return failed(words.ofFolder(errno));
    if (::fchown(temporary->fd(), original.st_uid, original.st_gid) != 0)
        (void)::fchown(temporary->fd(), static_cast<uid_t>(-1), original.st_gid);
    // After the mode: an access control list carries its own mode bits.
    if (const QString why = platform::copyExtendedAttributes(read.file().reopenPath(), temporary->fd());
        !why.isEmpty())
        return failed(QStringLiteral("the photo's extended attributes could not be kept"));
    if (!writeSpliced(temporary->fd(), QFile::decodeName(temporary->path()), content))
        return failed(errno != 0 ? words.ofFolder(errno) : QString::fromLatin1(edits::changedWhileWritten));
    if (!stepAllowed(ReplaceStep::Written, temporary->path()))
        return failed(words.ofFolder(EIO));
    return Replacement(read, std::move(temporary));
}

Replacement::Replacement(const ReplaceableFile &read, std::unique_ptr<Temporary> temporary)
    : m_read(&read)
    , m_temporary(std::move(temporary))
{ }

Replacement::Replacement(Replacement &&other) noexcept
    : m_read(other.m_read)
    , m_temporary(std::move(other.m_temporary))
{ }

Replacement &Replacement::operator=(Replacement &&other) noexcept = default;

Replacement::~Replacement() = default;

int Replacement::descriptor() const
{
    return m_temporary ? m_temporary->fd() : -1;
}

QString Replacement::commit(std::optional<FolderFault> *fault)
{
    const FailureWords words { QFile::decodeName(m_read->m_folderPath), fault };
    if (!m_temporary || !m_temporary->isOpen())
        return words.ofFolder(EBADF);
    // The new content is on disk before it takes the original's place, so a
    // crash leaves either file whole.
    if (::fsync(m_temporary->fd()) != 0)
        return words.ofFolder(errno);
    if (!stepAllowed(ReplaceStep::Flushed, m_temporary->path()))
        return words.ofFolder(EIO);
    if (m_temporary->close() != 0)
        return words.ofFolder(errno);

    if (!stepAllowed(ReplaceStep::BeforeRename, m_temporary->path()))
        return words.ofFolder(EIO);
    // Only the file that was read is replaced: the name, not followed if it
    // is a link now, must still lead to that very file. A file removed
    // meanwhile is not brought back; one another program put in its place,
    // or a link to another file, is left as it is.
    const int folder = m_read->m_folder;
    const QByteArray &name = m_read->m_name;
    struct stat current
    {
    };
    if (::fstatat(folder, name.constData(), &current, AT_SYMLINK_NOFOLLOW) != 0)
        return words.ofPhoto(errno);
    if (current.st_dev != m_temporary->original.st_dev || current.st_ino != m_temporary->original.st_ino)
        return QStringLiteral(
            "another file took the photo's name while it was written, so it was left as it is");
    // Another program that wrote the file since it was opened would lose
    // its work to a content made from what was read before.
    if (std::int64_t(current.st_ino) != m_read->m_openedInode
        || std::int64_t(current.st_size) != m_read->m_openedSize
        || modifiedOf(current) != m_read->m_openedModified)
        return QString::fromLatin1(edits::changedWhileWritten);
    if (::renameat(folder, m_temporary->name().constData(), folder, name.constData()) != 0)
        return words.ofFolder(errno);
    m_temporary->markRenamed();
    // And the new name is on disk before the batch counts the file as done:
    // a flush that failed leaves the photo not done, as after a crash it
    // may hold its old content.
    if (const int error = FolderFlushes::shared().flushRenamed(folder); error != 0)
        return words.ofFolder(error);
    return QString();
}

PendingReplacement::PendingReplacement(
    std::unique_ptr<ReplaceableFile> read, Replacement replacement, LastCheck last)
    : m_read(std::move(read))
    , m_replacement(std::move(replacement))
    , m_last(std::move(last))
{ }

void PendingReplacement::checkHere()
{
    if (m_last)
        m_failure = std::exchange(m_last, {})();
}

QString PendingReplacement::commit(std::optional<FolderFault> *fault)
{
    checkHere();
    QString failure = m_failure;
    if (failure.isEmpty() && m_replacement)
        failure = m_replacement->commit(fault);
    m_replacement.reset();
    m_read.reset();
    return failure;
}

bool writeSpliced(int fd, const QString &temporaryPath, const SplicedContent &content)
{
    const edits::Splices &splices = *content.splices;
    const std::uint64_t half = splices.finishedSize() / 2;
    const QByteArray native = QFile::encodeName(temporaryPath);
    std::uint64_t written = 0;
    bool asked = false;
    // Asks the hook once the write passes halfway; a write it stops fails
    // as on a full disk.
    const auto wrote = [&](std::uint64_t count) {
        written += count;
        if (asked || written < half)
            return true;
        asked = true;
        if (stepAllowed(ReplaceStep::PartWritten, native))
            return true;
        errno = ENOSPC;
        return false;
    };
    const auto copied = [&](std::uint64_t from, std::uint64_t to) {
        return to <= from || platform::FileOps::copyRange(content.original, from, fd, to - from);
    };
    std::uint64_t at = 0;
    for (const edits::Splice &splice : splices.list()) {
        if (!copied(at, splice.at) || !wrote(splice.at - at))
            return false;
        if (!writeAll(fd, splice.bytes.constData(), splice.bytes.size())
            || !wrote(std::uint64_t(splice.bytes.size())))
            return false;
        at = splice.at + splice.length;
    }
    return copied(at, splices.originalSize()) && wrote(splices.originalSize() - at) && (asked || wrote(half));
}

bool beforeRenameAllowed(const QString &temporaryPath)
{
    return stepAllowed(ReplaceStep::BeforeRename, QFile::encodeName(temporaryPath));
}

} // namespace engine::write
