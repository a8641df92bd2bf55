// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ValuesAsRead.h"

#include <QByteArray>

#include <exiv2/iptc.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The IPTC edited where it stands. The library writes every dataset anew
// from what it decoded, which changes what a write did not name (a time
// stored without its zone gains "+0000", the datasets' order and sizes
// as stored). Here each dataset whose values the write changed is replaced
// where it stands, new ones are added in record and dataset order, removed
// ones are taken out, and every other byte stays as it was.
namespace engine::records::iptc {

// One dataset of an IPTC stream: its record and number, where it starts,
// its whole length with its header, and where its value lies.
struct IptcDataset
{
    uint8_t record = 0;
    uint8_t number = 0;
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t valueAt = 0;
    std::size_t valueSize = 0;
};

// The datasets of a stream, in order, read as the library reads them (bytes
// before a dataset's marker are passed over and stay); none when a dataset
// runs past the stream's end or its size does not read.
std::optional<std::vector<IptcDataset>> iptcDatasetsOf(std::span<const std::uint8_t> stream);

// One dataset in the library's encoding: its marker, record, number, size
// (extended past 32,767 bytes) and value.
QByteArray encodedDataset(const Exiv2::Iptcdatum &datum);

// The streams (a file may keep its IPTC in several, one after the other, as
// the library joins them) with the datasets whose values differ between the
// IPTC as read (asRead) and as the write leaves it (now) edited in place; the
// values of a key that now holds either as the streams store them or as the
// library read them stay byte for byte. Gives one stream per stream given,
// in order; none where a stream does not read whole, so that it cannot be
// edited soundly. With no stream given, gives one holding the IPTC in the
// library's encoding, or none when now is empty.
std::optional<std::vector<QByteArray>> iptcEditedInPlace(
    const std::vector<std::span<const std::uint8_t>> &streams, const edits::ValuesAsRead &asRead,
    const Exiv2::IptcData &now);

} // namespace engine::records::iptc
