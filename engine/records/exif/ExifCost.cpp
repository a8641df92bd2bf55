// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/exif/ExifCost.h"

#include "engine/makers/MakerNoteWalk.h"
#include "engine/walks/ByteCursor.h"

#include <QString>

#include <algorithm>
#include <set>
#include <string_view>

namespace engine::records::exif {

using namespace engine::makers;
using namespace engine::records::tiff;
using namespace engine::walks;

namespace {

constexpr uint16_t makeTag = 0x010f;
constexpr int deepestDirectory = 8;

QString megabytes(uint64_t bytes)
{
    return QString::number(double(bytes) / double(1 << 20), 'f', 1);
}

// The bytes a TIFF structure's directories name in all: each entry's value
// that lies within the structure and does not fit its entry, as often as
// entries name it, and what a maker note the library knows names. Each
// directory is counted once, as the library reads it once.
class NamedBytes
{
public:
    NamedBytes(const TiffBytes &tiff, WalkBudget &budget)
        : m_tiff(tiff)
        , m_budget(budget)
    { }

    uint64_t total() const { return m_total; }

    // A directory already read is not read again, however often it is
    // named: it is passed over before its entries are.
    void directory(std::size_t at, int depth)
    {
        if (depth > deepestDirectory)
            return;
        for (std::optional<std::size_t> next = at; next && m_visited.insert(*next).second;) {
            const std::optional<TiffDirectory> found = m_tiff.directory(*next);
            if (!found || !m_budget.spend(found->end - found->at))
                return;
            entries(*found, depth);
            next = found->next >= 8 ? std::optional<std::size_t>(found->next) : std::nullopt;
        }
    }

private:
    void entries(const TiffDirectory &read, int depth)
    {
        for (const TiffEntry &entry : read.entries) {
            // What does not fit its entry and lies within the structure.
            const std::span<const Exiv2::byte> value = entry.inlined()
                ? std::span<const Exiv2::byte>()
                : m_tiff.value(entry).value_or(std::span<const Exiv2::byte>());
            m_total += value.size();
            if (entry.tag == exifPointerTag || entry.tag == gpsPointerTag
                || entry.tag == interoperabilityPointerTag) {
                if (const std::optional<uint32_t> at = m_tiff.number(entry))
                    directory(*at, depth + 1);
            } else if (entry.tag == subImagesTag && (entry.type == 4 || entry.type == 13)) {
                subImages(entry, depth);
            } else if (entry.tag == makerNoteTiffTag && !value.empty()) {
                m_total += makerNoteNamedBytes(m_tiff, std::size_t(value.data() - m_tiff.bytes().data()),
                    value.size(), m_make, m_budget);
            } else if (entry.tag == makeTag && !value.empty()) {
                m_make.assign(reinterpret_cast<const char *>(value.data()), value.size());
            }
        }
    }

    // Each offset the entry holds within the structure, read from the
    // budget: a count past the structure's end names nothing more.
    void subImages(const TiffEntry &entry, int depth)
    {
        const std::optional<std::size_t> at = m_tiff.valueAt(entry);
        if (!at)
            return;
        const uint64_t within = std::min<uint64_t>(entry.count, (m_tiff.bytes().size() - *at) / 4);
        for (uint64_t i = 0; i < within && m_budget.spend(4); ++i) {
            if (const std::optional<uint32_t> offset = m_tiff.uint32At(*at + 4 * std::size_t(i)))
                directory(*offset, depth + 1);
        }
    }

    const TiffBytes &m_tiff;
    WalkBudget &m_budget;
    std::set<std::size_t> m_visited;
    std::string m_make;
    uint64_t m_total = 0;
};

} // namespace

std::optional<std::string> beyondTheLibrary(const ExifInFile &exif, std::size_t fileSize, WalkBudget &budget)
{
    const TiffBytes &tiff = exif.tiff;
    NamedBytes named(tiff, budget);
    if (const std::optional<uint32_t> first = tiff.firstDirectory(); first && *first >= 8)
        named.directory(*first, 0);
    // A photo's values lie apart, and a camera names a preview from a few
    // places at most: its entries name no more than a few times its bytes.
    // Nor more than the walks over the file may read, which would refuse
    // the file once the library had read, copied and written all it names.
    const uint64_t most = std::min<uint64_t>(
        4 * uint64_t(tiff.bytes().size()) + (uint64_t(16) << 20), WalkBudget::allowanceFor(fileSize));
    if (budget.spent() || named.total() > most)
        return QStringLiteral("its Exif names the same data over and over, %1 MB in all in a file of %2 MB, "
                              "which would take too long and too much memory to read")
            .arg(megabytes(named.total()), megabytes(fileSize))
            .toStdString();
    return std::nullopt;
}

} // namespace engine::records::exif
