// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/IptcCopies.h"

#include <exiv2/error.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine::records::iptc {

namespace {

// Every value of the key as text, in the order of the datasets; empty where the key is absent.
std::vector<std::string> valuesOf(const Exiv2::IptcData &iptc, const std::string &key)
{
    std::vector<std::string> values;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        if (datum.key() == key)
            values.push_back(datum.value().toString());
    }
    return values;
}

} // namespace

std::optional<Exiv2::IptcData> iptcOf(std::span<const Exiv2::byte> stream)
{
    std::size_t size = stream.size();
    // Trailing zeros are dropped before decoding, as padding may follow the stream; a stream of
    // zeros only reads as none.
    while (size > 0 && stream[size - 1] == 0)
        --size;
    Exiv2::IptcData iptc;
    try {
        // A nonzero result from the decoder and a thrown library error both mean the stream did
        // not read whole.
        if (size == 0 || Exiv2::IptcParser::decode(iptc, stream.data(), uint32_t(size)) != 0)
            return std::nullopt;
    } catch (const Exiv2::AnyError &) {
        return std::nullopt;
    }
    return iptc;
}

std::optional<QByteArray> iptcCopyInStep(
    std::span<const Exiv2::byte> copy, const Exiv2::IptcData &before, const Exiv2::IptcData &now)
{
    std::optional<Exiv2::IptcData> held = iptcOf(copy);
    if (!held)
        return std::nullopt;
    // The keys of both sides, so a key that was removed, as well as one that was added, is looked
    // at.
    std::set<std::string> keys;
    for (const Exiv2::IptcData *iptc : { &before, &now }) {
        for (const Exiv2::Iptcdatum &datum : *iptc)
            keys.insert(datum.key());
    }
    bool changed = false;
    for (const std::string &key : keys) {
        const std::vector<std::string> was = valuesOf(before, key);
        const std::vector<std::string> is = valuesOf(now, key);
        const std::vector<std::string> there = valuesOf(*held, key);
        // A key moves only where its values changed, the copy holds it, and the copy held just
        // what the IPTC held before; e.g. before {A}, now {B}: a copy holding {A} takes {B}, one
        // holding {C} keeps it, and a key newly added is never put in the copy.
        if (was == is || there.empty() || there != was)
            continue;
        // In place of the first of them, in their order.
        Exiv2::IptcData stepped;
        bool placed = false;
        // Other datasets keep their order; the key's first dataset is where all its new values go
        // and its later ones are dropped, so a key now without values leaves the copy.
        for (const Exiv2::Iptcdatum &dataset : *held) {
            if (dataset.key() != key) {
                stepped.add(dataset);
            } else if (!std::exchange(placed, true)) {
                for (const Exiv2::Iptcdatum &value : now) {
                    if (value.key() == key)
                        stepped.add(value);
                }
            }
        }
        *held = std::move(stepped);
        changed = true;
    }
    // Unchanged, the copy comes back byte for byte, padding included.
    if (!changed)
        return QByteArray(reinterpret_cast<const char *>(copy.data()), qsizetype(copy.size()));
    // Once anything changed, the whole copy is encoded anew, so its padding and stored sizes are
    // not kept.
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(*held);
    return QByteArray(reinterpret_cast<const char *>(encoded.pData_), qsizetype(encoded.size_));
}

} // namespace engine::records::iptc
