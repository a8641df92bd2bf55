// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileOps.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::FileOps {

namespace {

QString systemText(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

// Sorts an errno into a Result code and pairs path with the system's text. For example, EEXIST
// gives Exists, and ENOENT or ENOTDIR give NotFound. Any other number gives Failed.
Result failure(int error, const QString &path)
{
    Result result;
    result.error = error;
    switch (error) {
    case EEXIST:
        result.code = Result::Code::Exists;
        break;
    case ENOENT:
    case ENOTDIR:
        result.code = Result::Code::NotFound;
        break;
    default:
        result.code = Result::Code::Failed;
        break;
    }
    result.message = path + QStringLiteral(": ") + systemText(error);
    return result;
}

QDateTime fromTimestamp(const struct statx_timestamp &t)
{
    // Nanoseconds are cut to whole milliseconds: tv_sec 10 with tv_nsec 999999999 gives 10999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions p;
    const auto bit = [&](mode_t m, QFileDevice::Permissions q) {
        if (mode & m)
            p |= q;
    };
    // The owner's bits set both Qt's Owner and User flags.
    bit(S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    bit(S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser);
    bit(S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser);
    bit(S_IRGRP, QFileDevice::ReadGroup);
    bit(S_IWGRP, QFileDevice::WriteGroup);
    bit(S_IXGRP, QFileDevice::ExeGroup);
    bit(S_IROTH, QFileDevice::ReadOther);
    bit(S_IWOTH, QFileDevice::WriteOther);
    bit(S_IXOTH, QFileDevice::ExeOther);
    return p;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    // The destructor closes the descriptor only while fd is non-negative, so code that closes it
    // early must set fd to -1.
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool copyContents(int from, int to)
{
    struct stat st = {};
    if (::fstat(from, &st) != 0)
        return false;
    // The source is copied whole, from offset 0 for its st_size bytes.
    return copyRange(from, 0, to, std::uint64_t(st.st_size));
}

} // namespace

std::optional<Attributes> attributes(const QString &path, Links links, QString *error)
{
    struct statx st = {};
    const QByteArray native = QFile::encodeName(path);
    // With DoNotFollow a link is described itself, so isSymbolicLink can only be true then.
    const int flags = links == Links::Follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, native.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        if (error)
            *error = path + QStringLiteral(": ") + systemText(errno);
        return std::nullopt;
    }
    Attributes a;
    a.size = st.stx_size;
    a.isFolder = S_ISDIR(st.stx_mode);
    a.isSymbolicLink = S_ISLNK(st.stx_mode);
    a.modified = fromTimestamp(st.stx_mtime);
    // The birth time was asked for, but only stx_mask tells whether the file system supplied it.
    if (st.stx_mask & STATX_BTIME)
        a.created = fromTimestamp(st.stx_btime);
    a.permissions = permissionsOf(st.stx_mode);
    a.ownerId = st.stx_uid;
    return a;
}

bool copyRange(int from, std::uint64_t at, int to, std::uint64_t count)
{
    // errno starts at 0 so that a source running short (n == 0) returns false with errno still 0.
    errno = 0;
    loff_t in = loff_t(at);
    while (count > 0) {
        // The kernel advances in itself, while to is written at its own file position. Each call
        // asks for at most 1 GiB.
        const ssize_t n = ::copy_file_range(
            from, &in, to, nullptr, std::size_t(std::min<std::uint64_t>(count, std::uint64_t(1) << 30)), 0);
        if (n > 0) {
            count -= std::uint64_t(n);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        // Other file systems, old kernels: plain reads and writes.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return false;
    }
    char buffer[1 << 16];
    while (count > 0) {
        // pread reads at in and leaves from's file position alone. write() then appends at to's
        // position.
        const ssize_t n
            = ::pread(from, buffer, std::size_t(std::min<std::uint64_t>(count, sizeof buffer)), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take fewer bytes than asked, so the loop writes until the whole chunk is
        // out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
        in += n;
        count -= std::uint64_t(n);
    }
    errno = 0;
    return true;
}

Result copyNew(const QString &source, const QString &target)
{
    return copyNew(source, AT_FDCWD, target);
}

Result copyNew(const QString &source, int folder, const QString &target)
{
    const QByteArray to = QFile::encodeName(target);
    int error = 0;
    const std::optional<RegularFile> in = RegularFile::open(source, nullptr, &error);
    if (!in)
        return failure(error, source);
    struct stat st = {};
    if (::fstat(in->descriptor(), &st) != 0)
        return failure(errno, source);

    Descriptor out { ::openat(
        folder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777) };
    if (out.fd < 0)
        return failure(errno, target);
    // From here on the target is ours: any failure removes it again.
    const auto abandon = [&](int error) {
        ::close(out.fd);
        // Setting fd to -1 keeps the Descriptor from closing it a second time.
        out.fd = -1;
        ::unlinkat(folder, to.constData(), 0);
        return failure(error, target);
    };
    if (!copyContents(in->descriptor(), out.fd))
        return abandon(errno);
    // The creation mask may have narrowed the mode given to open().
    if (::fchmod(out.fd, st.st_mode & 07777) != 0)
        return abandon(errno);
    // UTIME_OMIT leaves the access time as it is; only the modification time is copied from the
    // source.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, st.st_mtim };
    if (::futimens(out.fd, times) != 0)
        return abandon(errno);
    // A failing close can mean lost data, so the target is removed then, as for any other failure.
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0) {
        // errno is saved before unlinkat can overwrite it.
        const int error = errno;
        ::unlinkat(folder, to.constData(), 0);
        return failure(error, target);
    }
    return Result::success();
}

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        // Partial writes are resumed at done; an interrupted write is retried.
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += w;
    }
    return true;
}

// Gives the finished temporary file its name unless that name is taken.
int publish(int folder, const QByteArray &temporary, const QByteArray &target)
{
    // RENAME_NOREPLACE fails with EEXIST when target exists, and that error is returned as it is.
    if (::renameat2(folder, temporary.constData(), folder, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL and ENOSYS, meaning no-replace is not supported, go on to the fallbacks.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the no-replace rename: a hard link is just as
    // exclusive.
    if (::linkat(folder, temporary.constData(), folder, target.constData(), 0) == 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    // Neither (some removable media): check, then rename.
    struct stat st = {};
    // A name already present, even a dangling link, answers EEXIST.
    if (::fstatat(folder, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, temporary.constData(), folder, target.constData()) == 0 ? 0 : errno;
}

} // namespace

Result writeNewFile(const QString &target, const QByteArray &bytes)
{
    const QFileInfo info(target);
    // The process id and an atomic serial keep names apart across processes and threads. For
    // example, target /a/b.jpg gives /a/.b.jpg.1234-1.tmp.
    static std::atomic<quint32> serial { 0 };
    const QString temporaryPath = info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QStringLiteral(".%1-%2.tmp").arg(::getpid()).arg(++serial);
    const QByteArray temporary = QFile::encodeName(temporaryPath);
    const QByteArray native = QFile::encodeName(target);
    // Mode 0666 is narrowed by the creation mask.
    Descriptor out { ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) };
    if (out.fd < 0)
        return failure(errno, target);
    // Short-circuits: fsync runs only after every byte was written.
    const bool written = writeAll(out.fd, bytes) && ::fsync(out.fd) == 0;
    // errno is kept before close() can change it; it is used only when written is false.
    const int writeError = errno;
    const int closed = ::close(out.fd);
    out.fd = -1;
    // The first failure wins: the write, then the close, then publishing. Publishing runs only
    // when both earlier steps succeeded.
    int error = !written ? writeError : closed != 0 ? errno : publish(AT_FDCWD, temporary, native);
    if (error == 0)
        return Result::success();
    ::unlink(temporary.constData());
    return failure(error, target);
}

Result renameNew(int folder, const QString &from, const QString &to)
{
    const int error = publish(folder, QFile::encodeName(from), QFile::encodeName(to));
    // A failure is reported under the new name to.
    return error == 0 ? Result::success() : failure(error, to);
}

Result setModificationTime(const QString &path, const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Floor division keeps tv_nsec in [0, 1e9). For example, ms 1500 gives 1 s and 500000000 ns,
    // while ms -1500 gives (-2499)/1000 = -2 s and 500000000 ns.
    times[1].tv_sec = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec = long((ms - qint64(times[1].tv_sec) * 1000) * 1000000);
    const QByteArray native = QFile::encodeName(path);
    if (::utimensat(AT_FDCWD, native.constData(), times, 0) != 0)
        return failure(errno, path);
    return Result::success();
}

// The time is ignored; the result is always Unsupported and nothing is touched.
Result setCreationTime(const QString &path, const QDateTime &)
{
    Result result;
    result.code = Result::Code::Unsupported;
    result.message = path + QStringLiteral(": a file's creation date cannot be set on this system");
    return result;
}

Result remove(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    // lstat lets a link be unlinked itself instead of what it points to.
    if (::lstat(native.constData(), &st) != 0)
        return failure(errno, path);
    if (S_ISDIR(st.st_mode)) {
        // removeRecursively may delete part of the folder before failing; the message says only
        // that it was not removed entirely.
        if (QDir(path).removeRecursively())
            return Result::success();
        Result result;
        result.code = Result::Code::Failed;
        result.message = path + QStringLiteral(": the folder could not be removed entirely");
        return result;
    }
    if (::unlink(native.constData()) != 0)
        return failure(errno, path);
    return Result::success();
}

} // namespace platform::FileOps
