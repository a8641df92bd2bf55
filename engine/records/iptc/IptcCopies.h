// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <exiv2/iptc.hpp>

#include <optional>
#include <span>

// A further copy of the IPTC that readers show beside the file's own: a
// TIFF's further page's, a box a JPEG 2000 plug-in keeps. A write brings
// it in step with the IPTC it repeats: each dataset that held what the IPTC
// held before takes what it holds now; a dataset of another value, and one
// the copy does not hold, stay as they are.
namespace engine::records::iptc {

// The copy's IPTC stream in step, in the library's encoding; the stream as
// it is where nothing changes, none where it does not read whole (padding
// of zeros may end it).
std::optional<QByteArray> iptcCopyInStep(
    std::span<const Exiv2::byte> copy, const Exiv2::IptcData &before, const Exiv2::IptcData &now);

// The IPTC a stream holds; none where it does not read whole.
std::optional<Exiv2::IptcData> iptcOf(std::span<const Exiv2::byte> stream);

} // namespace engine::records::iptc
