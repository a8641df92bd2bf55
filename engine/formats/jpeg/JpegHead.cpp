// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/jpeg/JpegHead.h"

#include "engine/formats/jpeg/JpegSegments.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace engine::formats::jpeg {

namespace {

// Most photos' segments fit the first read; a larger head doubles it.
constexpr std::uint64_t firstRead = 16 * 1024;

// Reads the file's bytes [from, to) into head; false where it cannot.
bool readInto(int descriptor, std::vector<Exiv2::byte> &head, std::uint64_t from, std::uint64_t to)
{
    head.resize(std::size_t(to));
    while (from < to) {
        const ssize_t got = ::pread(descriptor, head.data() + from, std::size_t(to - from), off_t(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        from += std::uint64_t(got);
    }
    return true;
}

} // namespace

std::vector<Exiv2::byte> jpegHead(int descriptor, std::uint64_t fileSize)
{
    std::vector<Exiv2::byte> head;
    std::uint64_t read = 0;
    for (std::uint64_t want = std::min(firstRead, fileSize); want > read;
         want = std::min(2 * want, fileSize)) {
        if (!readInto(descriptor, head, read, want))
            return {};
        read = want;
        if (read < 2 || head[0] != 0xff || head[1] != 0xd8)
            return {};
        const auto *data = head.data();
        if (formats::jpeg::jpegSegmentsReachThePicture(data, long(read)))
            return head;
        if (!formats::jpeg::jpegSegmentsRunPastTheEnd(data, long(read)))
            return {};
    }
    return {};
}

} // namespace engine::formats::jpeg
