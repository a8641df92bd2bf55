// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/tiff/TiffContainer.h"

#include "engine/records/iptc/IptcAsRead.h"
#include "engine/records/tiff/LibraryDirectories.h"
#include "engine/records/tiff/TiffDirectories.h"
#include "engine/walks/ByteCursor.h"

#include <QFileInfo>

namespace engine::formats::tiff {

using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// Each directory entry takes 12 bytes after the directory's two-byte count.
constexpr std::size_t entrySize = 12;

// Whether a directory at offset lies past the end, or its entries do.
bool directoryPastTheEnd(const TiffBytes &tiff, uint32_t at)
{
    // at gives none where the offset lies past the bytes; with no count read, the directory counts
    // as past the end.
    std::optional<ByteCursor> cursor = ByteCursor(tiff.bytes()).at(at);
    const std::optional<uint16_t> count = cursor ? cursor->uint16(tiff.order()) : std::nullopt;
    // A count of 3 needs 36 bytes after it; with 30 remaining the directory is past the end. The
    // product is taken in size_t, so a count of up to 65535 does not overflow.
    return !count || cursor->remaining() < std::size_t(*count) * entrySize;
}

} // namespace

// A name given at construction wins. Otherwise the upper-cased extension is used: "x.tif",
// "x.tiff" and a file with no extension give "TIFF", while "x.nef" gives "NEF".
QString TiffContainer::name(const QString &path) const
{
    if (!m_name.isEmpty())
        return m_name;
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix.isEmpty() || suffix.startsWith(u"TIF"))
        return QStringLiteral("TIFF");
    return suffix;
}

bool TiffContainer::opens(std::span<const std::uint8_t> file) const
{
    // Only whether the header reads as a TIFF's; nothing past it is checked.
    return TiffBytes::ofRawFile(file).has_value();
}

std::optional<ExifInFile> TiffContainer::exifOf(std::span<const std::uint8_t> file) const
{
    return exifOfRawFile(file);
}

// Returns words for the first damage found, or none. The first directory is checked on its own,
// since libraryDirectories would not list a directory that does not fit. Then, for each directory
// the library reads, its next directory, the sub-directories its pointer entries name and its
// values kept apart are checked.
std::optional<std::string> TiffContainer::cutShort(
    std::span<const std::uint8_t> file, WalkBudget &budget) const
{
    const std::optional<TiffBytes> tiff = TiffBytes::ofRawFile(file);
    if (!tiff)
        return std::nullopt;
    const std::optional<uint32_t> first = tiff->firstDirectory();
    if (first && directoryPastTheEnd(*tiff, *first))
        return "the file is cut short: its Exif lies past its end";
    // The directories the library reads, and what their entries name.
    for (const PlacedDirectory &placed : libraryDirectories(*tiff, budget)) {
        const TiffDirectory &directory = placed.directory;
        // A next of zero ends the chain and is not checked.
        if (directory.next && directoryPastTheEnd(*tiff, directory.next))
            return "the file is cut short: data its Exif points to lies past its end";
        for (const TiffEntry &entry : directory.entries) {
            // These entries name the Exif, GPS and interoperability directories, whose entries
            // must fit as well.
            const bool pointer = entry.tag == exifPointerTag || entry.tag == gpsPointerTag
                || entry.tag == interoperabilityPointerTag;
            const std::optional<uint32_t> named = pointer ? tiff->number(entry) : std::nullopt;
            // A value not kept inside its entry must read from where the entry points; one that
            // does not read lies past the end.
            if ((named && directoryPastTheEnd(*tiff, *named))
                || (entry.size && !entry.inlined() && !tiff->value(entry)))
                return "the file is cut short: data its Exif points to lies past its end";
        }
    }
    return std::nullopt;
}

Exiv2::Blob TiffContainer::storedIptc(const Exiv2::Image &image, std::span<const std::uint8_t>) const
{
    // The IPTC comes from what the library read into the image, not from the file's bytes.
    return records::iptc::tiffIptc(image);
}

} // namespace engine::formats::tiff
