// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/tiff/PageIptc.h"
#include "engine/formats/tiff/PageValues.h"

#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/iptc/CleanedResources.h"
#include "engine/records/iptc/IptcCopies.h"
#include "engine/records/photoshop/PhotoshopResources.h"
#include "engine/records/tiff/TiffDirectories.h"

#include <QCryptographicHash>

#include <exiv2/error.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/value.hpp>

#include <algorithm>
#include <optional>

namespace engine::formats::tiff {

using namespace engine::records::exif;
using namespace engine::records::iptc;
using namespace engine::records::photoshop;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

// The resource ids that takePageIptc removes from a page's Photoshop resources, and that digest
// upkeep looks up.
constexpr uint16_t iptcResource = 0x0404;
constexpr uint16_t digestResource = 0x0425;

// The entry's bytes as the file holds them, in its byte order.
std::vector<Exiv2::byte> bytesOf(const Exiv2::Exifdatum &datum, Exiv2::ByteOrder order)
{
    // A negative size is taken as zero, giving an empty vector and no copy.
    std::vector<Exiv2::byte> bytes(std::size_t(std::max(datum.size(), 0L)));
    if (!bytes.empty())
        datum.copy(bytes.data(), order);
    return bytes;
}

// The page's IPTC as its entry holds it: a long entry's in whole numbers,
// its last padded with zeros.
void setPageIptc(Exiv2::Exifdatum &datum, const QByteArray &iptc, Exiv2::ByteOrder order)
{
    std::vector<Exiv2::byte> bytes(iptc.begin(), iptc.end());
    const Exiv2::TypeId type = datum.typeId();
    if (type == Exiv2::unsignedLong || type == Exiv2::signedLong)
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    // A value of the entry's own type is built, so the entry keeps its type.
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    value->read(bytes.data(), long(bytes.size()), order);
    datum.setValue(value.get());
}

// A digest of the page's IPTC in the page's Photoshop resources that was
// current for the IPTC as it was is current for it as it is.
void keepPageDigestCurrent(Exiv2::ExifData &exif, const std::string &group,
    const std::vector<Exiv2::byte> &was, const std::vector<Exiv2::byte> &now)
{
    constexpr std::size_t digestSize = 16;
    // The resources are looked up in the same group as the page's IPTC entry; a page without them
    // has no digest to keep.
    const auto resources = exif.findKey(Exiv2::ExifKey(resourcesTag, group));
    if (resources == exif.end())
        return;
    // Photoshop resources are big-endian, so they are copied out in that order whatever the file's
    // order.
    std::vector<Exiv2::byte> block = bytesOf(*resources, Exiv2::bigEndian);
    const std::optional<ResourceData> digest
        = findResource(block.data(), long(block.size()), 0, digestResource);
    // Summed as stored, or without the zeros that pad it to whole 4-byte
    // numbers, as Photoshop sums it.
    const auto md5 = [](const std::vector<Exiv2::byte> &bytes, bool padded) {
        QByteArrayView data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        // Trailing zeros are chopped; for example, 13 bytes padded to 16 are summed over 13, less
        // any zeros the data itself ended with.
        while (!padded && !data.isEmpty() && data.back() == '\0')
            data.chop(1);
        return QCryptographicHash::hash(data, QCryptographicHash::Md5);
    };
    // stored is a lambda so that digest is dereferenced only after the check below has found it.
    const auto stored = [&] {
        return QByteArrayView(
            reinterpret_cast<const char *>(block.data() + digest->start), qsizetype(digestSize));
    };
    if (!digest || digest->size != digestSize || (stored() != md5(was, false) && stored() != md5(was, true)))
        return;
    // Summed the way it was.
    const QByteArray current = md5(now, stored() == md5(was, true));
    std::copy(current.begin(), current.end(), block.begin() + std::ptrdiff_t(digest->start));
    // The block is raw bytes, hence no byte order; the entry keeps its own type.
    const Exiv2::DataValue value(
        block.data(), long(block.size()), Exiv2::invalidByteOrder, resources->typeId());
    resources->setValue(&value);
}

} // namespace

bool isFurtherPageIptc(const Exiv2::Exifdatum &datum)
{
    // Both the page's IPTC entry and its resources block match, for any group that isFurtherPage
    // accepts.
    return (datum.tag() == iptcTag || datum.tag() == resourcesTag) && isFurtherPage(datum.groupName());
}

// Each further page's IPTC entry is read in the file's order and brought in step by
// iptcCopyInStep. It is rewritten only when its bytes change.
std::vector<std::string> bringPageIptcInStep(Exiv2::ExifData &exif, Exiv2::ByteOrder order,
    const Exiv2::IptcData &before, const Exiv2::IptcData &now, const std::vector<std::string> &written)
{
    std::vector<std::string> unread;
    for (Exiv2::Exifdatum &datum : exif) {
        if (datum.tag() != iptcTag || !isFurtherPage(datum.groupName()))
            continue;
        const std::vector<Exiv2::byte> held = bytesOf(datum, order);
        const std::optional<QByteArray> stepped = iptcCopyInStep(held, before, now);
        // A copy that cannot be read adds every written key, once per such page, so the result may
        // hold duplicates.
        if (!stepped)
            unread.insert(unread.end(), written.begin(), written.end());
        else if (QByteArrayView(*stepped) != QByteArrayView(held)) {
            setPageIptc(datum, *stepped, order);
            // The bytes are read again after setPageIptc, so the digest is summed over what the
            // entry now holds, padding included.
            keepPageDigestCurrent(exif, datum.groupName(), held, bytesOf(datum, order));
        }
    }
    return unread;
}

// erase returns the next iterator, so the paths that erase do not advance datum.
bool takePageIptc(Exiv2::ExifData &exif)
{
    bool took = false;
    for (auto datum = exif.begin(); datum != exif.end();) {
        if (!isFurtherPage(datum->groupName())) {
            ++datum;
        } else if (datum->tag() == iptcTag) {
            datum = exif.erase(datum);
            took = true;
        } else if (datum->tag() == resourcesTag) {
            const std::optional<QByteArray> kept
                = resourcesWithout(bytesOf(*datum, Exiv2::bigEndian), { iptcResource, digestResource });
            // A block left with no other resource is erased whole.
            if (kept && kept->isEmpty()) {
                datum = exif.erase(datum);
                took = true;
                continue;
            }
            // A block that does not read (kept is none) stays as it is and does not count as
            // taken.
            if (kept) {
                const Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte *>(kept->constData()),
                    long(kept->size()), Exiv2::invalidByteOrder, datum->typeId());
                datum->setValue(&value);
                took = true;
            }
            ++datum;
        } else {
            ++datum;
        }
    }
    return took;
}

// pageBeyondTheLibraryHolds is asked whether such a page has a directory holding the IPTC tag,
// spending the given budget.
bool iptcBeyondTheLibrary(std::span<const Exiv2::byte> file, WalkBudget &budget)
{
    return pageBeyondTheLibraryHolds(
        file, budget, [](const TiffDirectory &directory) { return directory.find(iptcTag) != nullptr; });
}

} // namespace engine::formats::tiff
