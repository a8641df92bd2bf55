// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/WrittenFile.h"

#include "engine/write/Splices.h"
#include "platform/RegularFile.h"

#include <exiv2/error.hpp>

namespace engine::write {

namespace {

[[noreturn]] void fail(const QString &why)
{
    throw Exiv2::Error(Exiv2::kerErrorMessage, why.toStdString());
}

FileBytes bytesOf(int fd, const SplicedContent &content, const QString &path)
{
    std::optional<FileBytes> bytes
        = FileBytes::of(fd, content.splices->finishedSize(), FileBytes::Use::Reading);
    if (!bytes)
        fail(path + QStringLiteral(": the written file cannot be read back"));
    return std::move(*bytes);
}

} // namespace

WrittenFile WrittenFile::replacing(
    const ReplaceableFile &read, const QString &path, const SplicedContent &content)
{
    QString failure;
    WrittenFile written;
    written.m_replacement = Replacement::write(read, path, content, &failure);
    if (!written.m_replacement)
        fail(failure);
    written.m_bytes = bytesOf(written.m_replacement->descriptor(), content, path);
    return written;
}

WrittenFile WrittenFile::into(const MetadataOperation::Destination &into, const SplicedContent &content)
{
    QString path;
    if (const QString failure = into(content, &path); !failure.isEmpty())
        fail(failure);
    QString reason;
    const std::optional<platform::RegularFile> file = platform::RegularFile::open(path, &reason);
    if (!file)
        fail(path + QStringLiteral(": ") + reason);
    WrittenFile written;
    written.m_bytes = bytesOf(file->descriptor(), content, path);
    return written;
}

void WrittenFile::commit()
{
    if (!m_replacement)
        return;
    if (const QString failure = m_replacement->commit(); !failure.isEmpty())
        fail(failure);
}

} // namespace engine::write
