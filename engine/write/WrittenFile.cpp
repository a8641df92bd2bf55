// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/WrittenFile.h"

#include "engine/edits/FailureWords.h"
#include "engine/edits/Splices.h"

namespace engine::write {

using namespace engine::edits;

namespace {

// Maps the first finishedSize() bytes of the file behind fd for reading. The size comes from the
// splices, not from the file. Any failure goes through failInWords with path, so the caller only
// ever receives bytes.
FileBytes bytesOf(int fd, const SplicedContent &content, const QString &path)
{
    std::optional<FileBytes> bytes
        = FileBytes::of(fd, content.splices->finishedSize(), FileBytes::Use::Reading);
    if (!bytes)
        edits::failInWords("the written photo could not be read back", path.toStdString());
    return std::move(*bytes);
}

} // namespace

WrittenFile WrittenFile::replacing(
    const ReplaceableFile &read, const QString &path, const SplicedContent &content)
{
    QString failure;
    std::optional<FolderFault> fault;
    WrittenFile written;
    // Replacement::write reports trouble in two ways: a folder fault, which is checked first and
    // thrown as a WordedError, or a failure text with no replacement.
    written.m_replacement = Replacement::write(read, content, &failure, &fault);
    if (fault)
        throw edits::WordedError(*fault);
    if (!written.m_replacement)
        edits::failInWords(failure.toStdString());
    // The bytes are read back through the temporary file's own descriptor; path only names the
    // file in a failure.
    written.m_bytes = bytesOf(written.m_replacement->descriptor(), content, path);
    return written;
}

WrittenFile WrittenFile::into(const MetadataOperation::Destination &into, const SplicedContent &content)
{
    QString path;
    // into writes the content and fills path with where it went; a non-empty text it returns is
    // the failure.
    if (const QString failure = into(content, &path); !failure.isEmpty())
        edits::failInWords(failure.toStdString());
    QString reason;
    WrittenFile written;
    // The written copy is reopened by that path and kept open in m_copy for as long as its bytes
    // are read.
    written.m_copy = platform::RegularFile::open(path, &reason);
    if (!written.m_copy)
        edits::failInWords("the written copy could not be read back", reason.toStdString());
    written.m_bytes = bytesOf(written.m_copy->descriptor(), content, path);
    return written;
}

std::optional<FileBytes> WrittenFile::editableCopy() const
{
    // The copy is made through the descriptor the bytes came from: the replacement's in place,
    // otherwise the copy's.
    return m_bytes.editableCopy(m_replacement ? m_replacement->descriptor() : m_copy->descriptor());
}

void WrittenFile::commit()
{
    // Nothing to do for a copy, or once takeReplacement has handed the replacement on.
    if (!m_replacement)
        return;
    std::optional<FolderFault> fault;
    const QString failure = m_replacement->commit(&fault);
    if (fault)
        throw edits::WordedError(*fault);
    if (!failure.isEmpty())
        edits::failInWords(failure.toStdString());
}

} // namespace engine::write
