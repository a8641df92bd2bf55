// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// An open file's bytes as a write reads them: a large file's pages mapped
// into memory, so that it costs only the pages something reads, and those
// only while they are read; a small file, or one the system maps not (a
// file system that cannot), read into memory once. Where another program
// cuts the mapped file short meanwhile, its pages past the new end read as
// zeroes, and the bytes say that the file changed under them.
namespace engine::edits {

class FileBytes
{
public:
    enum class Use : std::uint8_t {
        // The file as it stands: read only, its pages the file's own.
        Reading,
        // A copy that may be changed where it is read, page by page, and
        // never changes the file (what the library is handed).
        Editing,
    };

    // Smaller files are read whole: mapping them saves little memory, and
    // the mappings of many files written at once wait on one another in the
    // system's bookkeeping of the process's memory.
    static constexpr std::size_t smallestMapped = std::size_t(4) << 20;

    // The size bytes of the open file fd from its start; none where the
    // file holds fewer, or cannot be read.
    static std::optional<FileBytes> of(int fd, std::size_t size, Use use);
    // A copy of these bytes of the open file fd for Use::Editing, made
    // without reading the file again: the file's pages mapped anew, or the
    // bytes read copied. None where there is no memory for it.
    std::optional<FileBytes> editableCopy(int fd) const;

    FileBytes() = default;
    FileBytes(FileBytes &&other) noexcept;
    FileBytes &operator=(FileBytes &&other) noexcept;
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;
    ~FileBytes();

    // Writable only for Use::Editing.
    std::uint8_t *get() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::span<const std::uint8_t> bytes() const { return { m_data, m_size }; }
    // Whether they are the file's own pages, which the system reads again
    // from the file once let go.
    bool mapped() const { return m_mapped; }
    // The pages read so far go back to the file, which gives them again
    // where they are read again: a walk over a large file's pieces touches
    // nearly every page, and the write need not hold them. Only the file's
    // own pages, mapped for reading, go; a copy keeps what it holds.
    void letGoOfPagesRead() const;
    // Whether the file was cut short while its pages were mapped, so that
    // what was read of them may be zeroes rather than the file's.
    bool cutShort() const { return m_watch.cutShort(); }

private:
    void reset();

    std::uint8_t *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
    platform::MappedFile m_watch;
};

} // namespace engine::edits
