// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/xmp/PacketReading.h"
#include "engine/walks/WalkBudget.h"

#include <exiv2/xmp_exiv2.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The XMP counted before the library's toolkit sees it, as the library's
// other costs are (engine/walks/LibraryCost): the toolkit looks each
// property up among those of its namespace, each field among those of its
// structure, each description and namespace among those before it, so
// that 10,000, 20,000 and 50,000 properties of one namespace take it
// 0.7, 2.6 and 14 seconds, and a write parses a packet several times. A
// packet whose reading would cost the toolkit more than a walk over its
// bytes may take (what a file of the packet's size is given) is not
// handed to it: the program's own reading of the packet, which spends the
// file's budget, gives its values instead. Measured against the packet,
// not the file: a large picture around a small costly packet would
// otherwise let the toolkit take seconds at each parse. Nor is one whose
// nodes the toolkit would keep in many times the packet's size (a bag of
// 200,000 keywords of 5 MB, in 150 MB).
namespace engine::xmp {

// The toolkit's time to read a packet of that work, in the units of a
// file's budget (a walk's time over about a byte).
std::uint64_t toolkitCost(const ToolkitWork &work);

// Whether the toolkit may read the packet (the gate platform::XmpToolkit
// asks before every parse). Where a file is being read on this thread, its
// budget pays for the count.
bool toolkitMayRead(const std::string &packet);
// Sets that gate; every read of the engine does before the library reads.
void gateTheToolkit();

// Whether the toolkit may write a packet anew from the data: it looks each
// property, field and namespace up as it reads them. Measured as a packet
// read is, against the packet it makes: the bytes of the data's names and
// values, or the packet the file held (packetBytes, 0 where it held none)
// where that was larger; so a long value gained by a photo without XMP is
// written, and data of thousands of properties of one namespace is not.
bool toolkitMayWrite(const Exiv2::XmpData &xmp, std::size_t packetBytes);

// The file whose metadata the library reads on this thread while this
// lives, whose budget the count spends. A packet of it kept from the
// toolkit is kept here with its reading, for its values.
class FileBeingRead
{
public:
    explicit FileBeingRead(bridge::WalkBudget &budget);
    ~FileBeingRead();
    FileBeingRead(const FileBeingRead &) = delete;
    FileBeingRead &operator=(const FileBeingRead &) = delete;

    // Gives XMP data read from a packet the toolkit was not given the
    // packet's values. True when it did.
    bool addKeptValues(Exiv2::XmpData &xmp) const;

private:
    friend bool toolkitMayRead(const std::string &packet);

    bridge::WalkBudget &m_budget;
    std::string m_keptText;
    std::optional<Packet> m_kept;
    FileBeingRead *m_outer;
};

} // namespace engine::xmp
