// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"
#include "engine/edits/ValuesAsRead.h"
#include "engine/walks/WalkBudget.h"
#include "platform/XmpToolkit.h"

#include <exiv2/image.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <memory>
#include <vector>

// The XMP a write hands the library. Where the write changed the XMP data
// from what it read, the packet the file held is edited in its own text,
// and that text is what the library writes, in whatever container, while
// the result lives. Where the text cannot be edited soundly, or does not
// read back as the data the write left, the library makes the packet anew
// from the data, as it always has, with the description's name and the
// namespaces' spelling kept (engine/records/xmp/XmpPacket); the check of the written
// file decides either way. Where the write emptied what it did not name,
// the edit takes every property the write did not leave. Data the toolkit
// would take longer to write anew than a packet of its size allows (the
// bytes of its values, or the read packet's where more) are not handed to
// it: the write fails with the reason.
namespace engine::records::xmp {

// changed: the properties the write changed, by their prefix and name.
std::unique_ptr<platform::XmpToolkit::GivenPacket> writtenXmp(Exiv2::Image &image,
    const edits::Container &format, const std::vector<edits::ValuesAsRead::Property> &changed, bool emptied,
    walks::WalkBudget &budget);

} // namespace engine::records::xmp
