// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MetadataOperation.h"
#include "engine/edits/FileBytes.h"
#include "engine/write/FileReplace.h"
#include "platform/RegularFile.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

// The finished file on disk before it takes its place, its bytes mapped for
// the checks to read: in place, a temporary file beside the original; a
// copy, the new file its destination wrote. Nothing holds the whole file
// in memory: its unchanged ranges go from the original's file to the new
// one, and its pages are read back only where a check reads them.
namespace engine::write {

class WrittenFile
{
public:
    // The content written beside the file read (opened as path), to
    // replace it once committed. Throws with the reason where it cannot be.
    static WrittenFile replacing(
        const ReplaceableFile &read, const QString &path, const SplicedContent &content);
    // The content written where into puts it. Throws with the reason where
    // it cannot be.
    static WrittenFile into(const MetadataOperation::Destination &into, const SplicedContent &content);

    std::span<const std::uint8_t> bytes() const { return m_bytes.bytes(); }
    // For what reads a file through a pointer it may not write through.
    std::uint8_t *data() const { return m_bytes.get(); }
    // Whether its bytes are the file's own pages.
    bool mapped() const { return m_bytes.mapped(); }
    // Whether another program cut it short while its pages were read.
    bool cutShort() const { return m_bytes.cutShort(); }

    // A copy of its bytes that may be changed where it is read, as the
    // library's is; none where there is no memory for it.
    std::optional<edits::FileBytes> editableCopy() const;
    // The pages a check read go back to the file.
    void letGoOfPagesRead() const { m_bytes.letGoOfPagesRead(); }
    // Its bytes are no longer read.
    void letGoOfBytes() { m_bytes = {}; }
    // Its bytes, for what reads them after the write has handed the file on.
    edits::FileBytes takeBytes() { return std::exchange(m_bytes, {}); }

    // In place: the written file takes the original's place. A copy: its
    // destination names it once the batch is done with it. Throws with the
    // reason where it cannot.
    void commit();
    // In place: the replacement, for the caller to commit; none for a copy.
    std::optional<Replacement> takeReplacement() { return std::exchange(m_replacement, std::nullopt); }

private:
    WrittenFile() = default;

    std::optional<Replacement> m_replacement;
    // A copy's file, open while its bytes are read.
    std::optional<platform::RegularFile> m_copy;
    edits::FileBytes m_bytes;
};

} // namespace engine::write
