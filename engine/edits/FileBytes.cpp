// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/FileBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine::edits {

std::optional<FileBytes> FileBytes::of(int fd, std::size_t size, Use use)
{
    FileBytes bytes;
    bytes.m_size = size;
    // An empty file needs no memory: the bytes keep a null pointer and size 0.
    if (size == 0)
        return bytes;
    const int protection = use == Use::Reading ? PROT_READ : PROT_READ | PROT_WRITE;
    // Reading maps shared, so the pages stay the file's own and can be let go; Editing maps
    // private, so writes land in copied pages and never reach the file.
    const int sharing = use == Use::Reading ? MAP_SHARED : MAP_PRIVATE;
    // Below smallestMapped (4 MiB) no mapping is tried, and the file is read into memory below.
    void *mapped = size >= smallestMapped ? ::mmap(nullptr, size, protection, sharing, fd, 0) : MAP_FAILED;
    if (mapped != MAP_FAILED) {
        // Only a mapping whose pages past a new end can be caught is kept.
        platform::MappedFile watch(mapped, size, use == Use::Editing);
        // A mapping the watch cannot guard is unmapped, and the file is read whole instead.
        if (watch.watched()) {
            bytes.m_data = static_cast<std::uint8_t *>(mapped);
            bytes.m_mapped = true;
            bytes.m_watch = std::move(watch);
            return bytes;
        }
        ::munmap(mapped, size);
    }
    bytes.m_data = static_cast<std::uint8_t *>(std::malloc(size));
    if (!bytes.m_data)
        return std::nullopt;
    for (std::size_t got = 0; got < size;) {
        // Reads until size bytes arrive: an interrupted call is retried, an error gives none, and
        // a zero return means the file holds fewer than size bytes. On either failure the bytes'
        // destructor frees the buffer.
        const ssize_t n = ::pread(fd, bytes.m_data + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        got += std::size_t(n);
    }
    return bytes;
}

std::optional<FileBytes> FileBytes::editableCopy(int fd) const
{
    // A mapped original is mapped again privately instead of copied, so the copy costs only the
    // pages it touches.
    if (m_mapped)
        return of(fd, m_size, Use::Editing);
    FileBytes copy;
    copy.m_size = m_size;
    if (m_size == 0)
        return copy;
    copy.m_data = static_cast<std::uint8_t *>(std::malloc(m_size));
    if (!copy.m_data)
        return std::nullopt;
    std::memcpy(copy.m_data, m_data, m_size);
    return copy;
}

FileBytes::FileBytes(FileBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
    , m_watch(std::move(other.m_watch))
{ }

FileBytes &FileBytes::operator=(FileBytes &&other) noexcept
{
    if (this != &other) {
        // The target's own memory is released before it takes over the other's.
        reset();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
        m_watch = std::move(other.m_watch);
    }
    return *this;
}

FileBytes::~FileBytes()
{
    reset();
}

void FileBytes::reset()
{
    // No longer watched before the pages go, which others may map next.
    m_watch = {};
    // m_mapped decides whether the memory goes back by munmap or by free.
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

void FileBytes::letGoOfPagesRead() const
{
    // Memory read with pread is not the file's pages, so nothing is passed on for it.
    if (m_mapped)
        platform::MappedFile::letGoOfPagesPassed(m_data, m_size);
}

} // namespace engine::edits
