// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/IptcInPlace.h"

#include "engine/edits/Splices.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace engine::records::iptc {

using namespace engine::edits;

namespace {

constexpr std::uint8_t marker = 0x1c;
// The marker, record and number bytes and the two bytes of a plain size.
constexpr std::size_t headerSize = 5;
constexpr std::uint16_t extendedSize = 0x8000;
// The largest size a plain two-byte size can hold with its high bit clear.
constexpr long largestPlainSize = 32767;

using Key = std::pair<std::uint16_t, std::uint16_t>;
using Values = std::vector<std::string>;

std::string valueBytes(const Exiv2::Iptcdatum &datum)
{
    // A negative size gives an empty value; values are copied big-endian, as the library writes
    // them.
    std::string bytes(std::size_t(std::max(datum.size(), 0L)), '\0');
    if (!bytes.empty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::bigEndian);
    return bytes;
}

// Each key's values as bytes, in the order of the datums.
std::map<Key, Values> valuesByKey(const Exiv2::IptcData &iptc)
{
    std::map<Key, Values> values;
    for (const Exiv2::Iptcdatum &datum : iptc)
        values[{ datum.record(), datum.tag() }].push_back(valueBytes(datum));
    return values;
}

// A dataset as the streams hold it: which stream, and where.
struct Stored
{
    // An index into the streams given, so the datasets of all streams can sit in one list.
    std::size_t stream = 0;
    IptcDataset dataset;
};

} // namespace

std::optional<std::vector<IptcDataset>> iptcDatasetsOf(std::span<const std::uint8_t> stream)
{
    std::vector<IptcDataset> datasets;
    std::size_t at = 0;
    // As the library reads: a dataset starts at a marker with room for more
    // than its marker, record and number after it.
    while (at + 3 < stream.size()) {
        if (stream[at] != marker) {
            ++at;
            continue;
        }
        // A marker found without room for its two size bytes makes the whole stream unreadable.
        if (at + headerSize > stream.size())
            return std::nullopt;
        // Where the value lies and its length are filled in below, once its size is read.
        IptcDataset dataset { stream[at + 1], stream[at + 2], at, 0, 0, 0 };
        const std::uint16_t size = std::uint16_t(stream[at + 3] << 8 | stream[at + 4]);
        std::size_t valueAt = at + headerSize;
        std::uint64_t valueSize = size;
        // An extended size gives the count of size bytes in its low fifteen bits; e.g. 0x8004 is
        // followed by four bytes of size, and the value starts after them.
        if (size & extendedSize) {
            const std::size_t sizeOfSize = size & ~extendedSize;
            if (sizeOfSize > 4 || valueAt + sizeOfSize > stream.size())
                return std::nullopt;
            valueSize = 0;
            for (std::size_t i = 0; i < sizeOfSize; ++i)
                valueSize = valueSize << 8 | stream[valueAt + i];
            valueAt += sizeOfSize;
        }
        // Compared as a subtraction, which cannot go below zero here as valueAt was checked
        // against the size, so a huge declared size cannot wrap the sum.
        if (valueSize > stream.size() - valueAt)
            return std::nullopt;
        dataset.valueAt = valueAt;
        dataset.valueSize = std::size_t(valueSize);
        dataset.length = valueAt + dataset.valueSize - at;
        datasets.push_back(dataset);
        // The next search starts right after the value; fewer than four bytes left after the last
        // dataset are left as they are.
        at += dataset.length;
    }
    return datasets;
}

QByteArray encodedDataset(const Exiv2::Iptcdatum &datum)
{
    const std::string value = valueBytes(datum);
    QByteArray bytes;
    bytes.append(char(marker)).append(char(datum.record())).append(char(datum.tag()));
    const auto size = std::uint32_t(value.size());
    // A value past 32,767 bytes gets the extended form, 0x80 0x04 then four size bytes: e.g.
    // 40,000 bytes gives 80 04 00 00 9C 40.
    if (value.size() > std::size_t(largestPlainSize)) {
        bytes.append(char(0x80)).append(char(0x04));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((size >> shift) & 0xff));
    } else {
        // A plain size in two bytes, e.g. a value of 5 bytes gives 00 05.
        bytes.append(char(size >> 8)).append(char(size & 0xff));
    }
    return bytes.append(value.data(), qsizetype(value.size()));
}

std::optional<std::vector<QByteArray>> iptcEditedInPlace(
    const std::vector<std::span<const std::uint8_t>> &streams, const edits::ValuesAsRead &asRead,
    const Exiv2::IptcData &now)
{
    // With no stream there is nothing to edit in place, so the whole IPTC is encoded, or nothing
    // is given where it is empty.
    if (streams.empty()) {
        if (now.empty())
            return std::vector<QByteArray>();
        const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(now);
        return std::vector<QByteArray> { QByteArray(
            reinterpret_cast<const char *>(encoded.pData_), qsizetype(encoded.size_)) };
    }
    std::vector<Stored> stored;
    for (std::size_t s = 0; s < streams.size(); ++s) {
        const std::optional<std::vector<IptcDataset>> datasets = iptcDatasetsOf(streams[s]);
        // One unreadable stream refuses the edit of all of them.
        if (!datasets)
            return std::nullopt;
        for (const IptcDataset &dataset : *datasets)
            stored.push_back({ s, dataset });
    }
    // Each key's values across all streams, in stream order and then position order, as the
    // library joins them, and where each value stands in stored.
    std::map<Key, Values> storedValues;
    std::map<Key, std::vector<std::size_t>> storedAt;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const IptcDataset &d = stored[i].dataset;
        const Key key { d.record, d.number };
        storedValues[key].emplace_back(
            reinterpret_cast<const char *>(streams[stored[i].stream].data() + d.valueAt), d.valueSize);
        storedAt[key].push_back(i);
    }
    // The keys whose values differ from those the library read.
    std::set<Key> changed;
    // changedDatasets compares what the library read with what the write leaves.
    for (const auto &[record, dataset] : edits::changedDatasets(asRead, now))
        changed.insert({ record, dataset });
    std::map<Key, std::vector<const Exiv2::Iptcdatum *>> nowDatums;
    for (const Exiv2::Iptcdatum &datum : now)
        nowDatums[{ datum.record(), datum.tag() }].push_back(&datum);
    const std::map<Key, Values> written = valuesByKey(now);

    // One set of splices per stream, made for its size; splices are added at offsets of the
    // original stream.
    std::vector<edits::Splices> edits;
    for (const std::span<const std::uint8_t> stream : streams)
        edits.emplace_back(stream.size());
    const auto valuesOf = [](const std::map<Key, Values> &map, const Key &key) {
        const auto found = map.find(key);
        return found == map.end() ? Values() : found->second;
    };
    // The keys of both sides, sorted and without duplicates, so keys are taken in record and
    // dataset order.
    std::vector<Key> keys;
    for (const auto &[key, values] : storedValues)
        keys.push_back(key);
    for (const auto &[key, values] : written)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const Key &key : keys) {
        const Values nowValues = valuesOf(written, key);
        // A key is left alone where its stored bytes already equal the new ones, or where the
        // write did not change what the library read; e.g. a time stored as "101500" that the
        // library read with "+0000" keeps its bytes when the write did not name it.
        if (nowValues == valuesOf(storedValues, key) || !changed.contains(key))
            continue;
        const std::vector<const Exiv2::Iptcdatum *> datums
            = nowDatums.contains(key) ? nowDatums[key] : std::vector<const Exiv2::Iptcdatum *>();
        const std::vector<std::size_t> places
            = storedAt.contains(key) ? storedAt[key] : std::vector<std::size_t>();
        bool added = true;
        // Each value where one of the key stood, then the rest after the last.
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Stored &place = stored[places[i]];
            // The splice is added before the earlier outcome is checked, so every place is tried;
            // a refused splice makes the whole result none below.
            added = edits[place.stream].add(place.dataset.at, place.dataset.length,
                        i < datums.size() ? encodedDataset(*datums[i]) : QByteArray())
                && added;
        }
        QByteArray rest;
        for (std::size_t i = places.size(); i < datums.size(); ++i)
            rest.append(encodedDataset(*datums[i]));
        if (!rest.isEmpty()) {
            // With no stream 0 dataset at all, new values go at the very start of the first
            // stream.
            std::size_t stream = 0;
            std::size_t at = 0;
            if (!places.empty()) {
                const Stored &last = stored[places.back()];
                stream = last.stream;
                at = last.dataset.at + last.dataset.length;
            } else {
                // In the first stream, which other readers take for the
                // IPTC: before its first dataset of a later key, else after
                // its last.
                for (const Stored &s : stored) {
                    // stored lists the first stream's datasets first, so the walk ends at the
                    // first of another stream.
                    if (s.stream != 0)
                        break;
                    at = s.dataset.at;
                    // e.g. with 2:05 and 2:120 stored and key 2:25 to add, the insertion point is
                    // the start of 2:120; with no later key it is the end of the last dataset.
                    if (Key { s.dataset.record, s.dataset.number } > key)
                        break;
                    at += s.dataset.length;
                }
            }
            // A zero-length replacement, so the new datasets are inserted and nothing is removed.
            added = edits[stream].add(at, 0, rest) && added;
        }
        if (!added)
            return std::nullopt;
    }
    std::vector<QByteArray> edited;
    for (std::size_t s = 0; s < streams.size(); ++s)
        edited.push_back(edits[s].applied(streams[s]));
    return edited;
}

} // namespace engine::records::iptc
