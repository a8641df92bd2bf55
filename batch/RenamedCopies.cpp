// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/RenamedCopies.h"

#include "engine/write/FileReplace.h"
#include "platform/Calendar.h"
#include "platform/Console.h"
#include "platform/FileOps.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using platform::FileOps::Result;

// Each failed attempt means another program created the chosen name first;
// a folder where that keeps happening is not one to keep trying in.
constexpr int maxAttempts = 1000;

int openFolder(const QString &path, QString *failure, std::optional<engine::edits::FolderFault> *fault)
{
    // O_PATH gives a handle used only as the base of the *at calls, never to read the folder.
    // O_CLOEXEC keeps it out of any program this process starts.
    const int folder = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        // A folder that cannot be opened is as good as gone for the copies.
        *fault
            = engine::edits::folderFault(errno, path)
                  .value_or(engine::edits::FolderFault { engine::edits::FolderFault::Kind::Missing, path });
        *failure = engine::edits::folderFaultWords(**fault);
    }
    return folder;
}

// The source could not be used: why, in a photographer's words.
QString sourceFailure(int error)
{
    return engine::edits::photoFileWords(error);
}

// Whether anything, a dangling link included, takes the path's name in the
// folder.
UniqueNames::Exists existsIn(int folder)
{
    return [folder](const QString &path) {
        struct stat st = {};
        const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
        // Any error other than "no such entry" counts as taken, so a name that cannot be checked
        // is never chosen. Only the last part of path is looked up, relative to the opened folder.
        return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    };
}

} // namespace

// Member order matters here. m_openFailure and m_openFault exist before openFolder() fills them,
// and m_folder is open before existsIn() captures it for m_names.
RenamedCopies::RenamedCopies(
    const QString &destinationFolder, const Rename &rule, Now now, UniqueNames::Exists exists)
    : m_destination(destinationFolder)
    , m_folder(openFolder(destinationFolder, &m_openFailure, &m_openFault))
    , m_rule(rule)
    , m_now(now ? std::move(now) : Now(platform::Calendar::now))
    , m_names(destinationFolder, exists ? std::move(exists) : existsIn(m_folder))
{
    // Leftover temporary files are removed only from a folder that opened.
    if (m_folder >= 0)
        platform::TemporaryFiles::removeStale(m_folder);
}

RenamedCopies::~RenamedCopies()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

RenamedCopies::Pending::Pending(
    int folder, const QString &sourceName, unsigned mode, QString stem, QString extension, QString target)
    : m_folder(folder)
    , m_sourceName(sourceName)
    , m_mode(mode)
    , m_stem(std::move(stem))
    , m_extension(std::move(extension))
    , m_target(std::move(target))
{ }

// The moved-from copy is marked finished, so its destructor does not delete the temporary file
// that now belongs to this one.
RenamedCopies::Pending::Pending(Pending &&other) noexcept
    : m_folder(other.m_folder)
    , m_sourceName(std::move(other.m_sourceName))
    , m_mode(other.m_mode)
    , m_stem(std::move(other.m_stem))
    , m_extension(std::move(other.m_extension))
    , m_target(std::move(other.m_target))
    , m_name(std::move(other.m_name))
    , m_finished(std::exchange(other.m_finished, true))
{ }

RenamedCopies::Pending::~Pending()
{
    // An unfinished copy with a written temporary file deletes it, so a failed or abandoned copy
    // leaves nothing in the folder.
    if (!m_finished && !m_name.isEmpty())
        ::unlinkat(m_folder, m_name.constData(), 0);
}

QString RenamedCopies::Pending::path() const
{
    // The path goes through this process's descriptor of the folder, so it reaches the file even
    // if the folder's path now names something else.
    return QStringLiteral("/proc/self/fd/%1/").arg(m_folder) + QFile::decodeName(m_name);
}

QString RenamedCopies::Pending::folderFailure(int error)
{
    m_fault = engine::edits::folderFault(error, QFileInfo(m_target).path());
    // Errors that are not about the folder, such as a bad file, are worded as a fault of the
    // photo, and m_fault stays empty.
    return m_fault ? engine::edits::folderFaultWords(*m_fault) : engine::edits::photoFileWords(error);
}

template <typename Make> QString RenamedCopies::Pending::makeTemporary(Make make)
{
    if (!m_name.isEmpty())
        return QStringLiteral("its copy was written twice");
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        // Only a clash with an existing name leads to a new attempt. Any other failure ends the
        // copy with that failure's message.
        const QByteArray name = platform::TemporaryFiles::nextName(QFile::encodeName(m_sourceName));
        const Result result = make(name);
        if (result.ok()) {
            m_name = name;
            return QString();
        }
        if (result.code != Result::Code::Exists)
            return result.message;
    }
    return QStringLiteral("no free name was found for its copy in “%1”")
        .arg(QFileInfo(QFileInfo(m_target).path()).fileName());
}

QString RenamedCopies::Pending::write(const engine::write::SplicedContent &content)
{
    return makeTemporary([&](const QByteArray &name) -> Result {
        const QString shown = QFileInfo(m_target).path() + QLatin1Char('/') + QFile::decodeName(name);
        // O_EXCL makes the open fail with EEXIST on a clash, so nothing that exists is ever opened
        // or overwritten.
        const int fd = ::openat(m_folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_mode);
        if (fd < 0) {
            const int error = errno;
            return { error == EEXIST ? Result::Code::Exists : Result::Code::Failed,
                error == EEXIST ? QString() : folderFailure(error), error };
        }
        // The creation mask may have narrowed the mode given to open().
        int error = 0;
        if (::fchmod(fd, m_mode) != 0 || !engine::write::writeSpliced(fd, shown, content))
            error = errno != 0 ? errno : ESTALE;
        // A failing close counts only when no earlier step has already failed.
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && !engine::write::beforeRenameAllowed(shown))
            error = EIO;
        if (error != 0) {
            ::unlinkat(m_folder, name.constData(), 0);
            return { Result::Code::Failed, folderFailure(error), error };
        }
        return Result::success();
    });
}

QString RenamedCopies::Pending::copyContent(const QString &sourcePath)
{
    return makeTemporary([&](const QByteArray &name) {
        Result result = platform::FileOps::copyNew(sourcePath, m_folder, QFile::decodeName(name));
        // The message names the source, or the temporary name in the folder.
        if (!result.ok() && result.code != Result::Code::Exists) {
            // A message that begins with the source path is about the source. Any other message is
            // about the destination folder.
            result.message = result.message.startsWith(sourcePath) ? sourceFailure(result.error)
                                                                   : folderFailure(result.error);
        }
        return result;
    });
}

std::optional<RenamedCopies::Pending> RenamedCopies::begin(
    const QString &sourcePath, const NameSources &sources, QString *failure)
{
    if (!isOpen()) {
        *failure = m_openFailure;
        return std::nullopt;
    }
    int error = 0;
    const std::optional<platform::RegularFile> source
        = platform::RegularFile::open(sourcePath, nullptr, &error);
    struct stat st = {};
    // When the source opened but fstat failed, errno from fstat is used. Otherwise the error from
    // open is used.
    if (!source || ::fstat(source->descriptor(), &st) != 0) {
        *failure = sourceFailure(source ? errno : error);
        return std::nullopt;
    }
    const QString sourceName = QFileInfo(sourcePath).fileName();
    const SplitName original = splitFileName(sourceName);
    // The stem, the unique name and the counter are chosen under one lock, so copies take numbers
    // in the order they begin. The first copy gets counter 0, since m_begun is read before it is
    // raised.
    std::lock_guard lock(m_mutex);
    const QString stem = newFileStem(original.stem, m_rule, sources, m_begun, m_now());
    const QString target = m_names.next(stem, original.extension);
    ++m_begun;
    // Only the permission bits are kept, including setuid, setgid and sticky, and write() gives
    // them to the copy.
    return Pending(m_folder, sourceName, st.st_mode & 07777, stem, original.extension, target);
}

std::optional<QString> RenamedCopies::finish(Pending &copy, QString *failure)
{
    if (copy.m_name.isEmpty()) {
        *failure = QStringLiteral("nothing was written for its copy");
        return std::nullopt;
    }
    QString target = copy.m_target;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        // The rename never replaces an existing file. If a file took the name meanwhile, the loop
        // asks m_names for the next free name for the same stem and extension.
        const Result result = platform::FileOps::renameNew(
            m_folder, QFile::decodeName(copy.m_name), QFileInfo(target).fileName());
        if (result.ok()) {
            copy.m_finished = true;
            std::lock_guard lock(m_mutex);
            ++m_copied;
            return target;
        }
        if (result.code != Result::Code::Exists) {
            *failure = copy.folderFailure(result.error);
            return std::nullopt;
        }
        std::lock_guard lock(m_mutex);
        target = m_names.next(copy.m_stem, copy.m_extension);
    }
    *failure = QStringLiteral("no free name was found for its copy in “%1”")
                   .arg(QFileInfo(m_destination).fileName());
    return std::nullopt;
}

std::optional<QString> RenamedCopies::copy(const QString &sourcePath, const NameSources &sources)
{
    QString failure;
    std::optional<Pending> pending = begin(sourcePath, sources, &failure);
    if (pending)
        failure = pending->copyContent(sourcePath);
    // finish() runs only when begin() succeeded and the content was copied without failure.
    std::optional<QString> made = pending && failure.isEmpty() ? finish(*pending, &failure) : std::nullopt;
    if (!made)
        platform::Console::err(failure);
    return made;
}

qint64 RenamedCopies::begun() const
{
    std::lock_guard lock(m_mutex);
    return m_begun;
}

qint64 RenamedCopies::copied() const
{
    std::lock_guard lock(m_mutex);
    return m_copied;
}
