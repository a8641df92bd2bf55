// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// A file's pages mapped into memory while another program may cut the file
// short. Touching a mapped page past a file's new end raises SIGBUS, which
// would end the program and every photo of its batch with it; a watched
// mapping's pages past the end read as zeroes instead, and the mapping says
// that its file changed, so that whoever reads it refuses what it read. A
// SIGBUS at any other address ends the program as it always would.
namespace platform {

class MappedFile
{
public:
    // Watches the mapping of size bytes at start (the address the system
    // mapped the file at) until the object goes. Not watched where too many
    // mappings are at once; then the caller reads the file otherwise.
    MappedFile(const void *start, std::size_t size, bool writable);
    MappedFile() = default;
    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    // Stops watching; to be let go before the pages are unmapped.
    ~MappedFile();

    bool watched() const { return m_slot >= 0; }
    // Whether a page of it was touched past the file's end: the file was
    // cut short while it was mapped.
    bool cutShort() const;

    // Where the count bytes at from lie within a watched mapping for
    // reading, its whole pages among them go back to the file, which gives
    // them again where they are read again; a walk over a large file's
    // pieces need not hold what it passed. Nothing else is touched: the
    // pages of a writable mapping, or of memory that is no file's, stay.
    static void letGoOfPagesPassed(const void *from, std::size_t count);

private:
    int m_slot = -1;
};

} // namespace platform
