// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/ContainerEdit.h"

namespace engine::edits {

using namespace engine::walks;

// Expects from <= to <= file.size(); the QByteArray constructor copies those bytes, so the result
// stays valid after the file's memory goes.
QByteArray stretchOf(std::span<const std::uint8_t> file, std::size_t from, std::size_t to)
{
    return QByteArray(reinterpret_cast<const char *>(file.data() + from), qsizetype(to - from));
}

bool addDifferences(
    Splices &splices, std::span<const std::uint8_t> original, std::span<const std::uint8_t> edited)
{
    if (original.size() != edited.size())
        return false;
    // Each run of differing bytes becomes one splice: original "abcd" against edited "aXYd" gives
    // a single splice at 1 of length 2 holding "XY".
    for (std::size_t at = 0; at < original.size();) {
        if (original[at] == edited[at]) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < original.size() && original[end] != edited[end])
            ++end;
        // A run that overlaps an earlier splice ends the walk with false; the splices added before
        // it stay in splices.
        if (!splices.add(at, end - at,
                QByteArray(reinterpret_cast<const char *>(edited.data() + at), qsizetype(end - at))))
            return false;
        at = end;
    }
    return true;
}

} // namespace engine::edits
