// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ExifBlock.h"

#include "engine/records/exif/ExifInPlace.h"

#include <exiv2/error.hpp>

namespace engine::bridge {

namespace {

// The library's encoding of the edited Exif, over the original block.
QByteArray libraryExifBlock(
    std::span<const Exiv2::byte> original, const Exiv2::ExifData &exif, Exiv2::ByteOrder order)
{
    // The library edits the block it is handed where the values fit, and
    // gives no block of its own then.
    std::vector<Exiv2::byte> edited(original.begin(), original.end());
    Exiv2::Blob blob;
    const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
        blob, edited.empty() ? nullptr : edited.data(), uint32_t(edited.size()), order, exif);
    if (method == Exiv2::wmNonIntrusive && !edited.empty())
        return QByteArray(reinterpret_cast<const char *>(edited.data()), qsizetype(edited.size()));
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

} // namespace

QByteArray exifBlockEditedInPlace(std::span<const Exiv2::byte> original, const StructurePlace &place,
    std::size_t room, const Exiv2::ExifData &exif, Exiv2::ByteOrder order, WalkBudget &budget)
{
    // A block that names what lies past it in its file (a thumbnail past
    // its segment, a maker note's preview after the picture) is not edited
    // here: the container's other parts may move, and only the carrying of
    // the note follows them.
    const std::optional<ExifInPlace> standing = ExifInPlace::of(original, place, room, false, budget);
    if (!standing || standing->namesPastItsEnd())
        return QByteArray();
    try {
        const QByteArray encoded = libraryExifBlock(original, exif, order);
        const write::Splices splices
            = standing->edit(std::span(reinterpret_cast<const Exiv2::byte *>(encoded.constData()),
                                 std::size_t(encoded.size())),
                &exif, budget);
        return splices.applied(original);
    } catch (const Exiv2::AnyError &) {
        return QByteArray();
    }
}

} // namespace engine::bridge
