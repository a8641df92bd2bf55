// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/image.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// Exiv2 0.27 parses and serialises XMP with a toolkit that keeps global
// state (its namespace tables, and buffers its answers pass through), and
// every format's readMetadata and writeMetadata parse or serialise XMP
// inside the library. So no two threads may be in the toolkit at once, and
// the prefixes a packet is written with follow whatever packets the process
// parsed before.
//
// This program provides Exiv2::XmpParser::decode and encode itself: they
// take one process-wide lock and call the library's own, so the library's
// calls from inside readMetadata and writeMetadata pass through the lock
// too, and encode gives every namespace the library knows its own prefix
// first. Only the XMP work is serial; the file's reading, the other
// structures (TIFF, JPEG segments, maker notes) and the writing to disk run
// on every worker at once.
namespace platform::XmpToolkit {

// The lock, recursive: the library registers namespaces under it while it
// serialises. The one to give XmpParser::initialize.
std::recursive_mutex &mutex();
void lockFunction(void *mutex, bool lock);

// How often a parsed packet may have changed which namespace a prefix the
// library knows stands for, or the library's own prefixes were put back:
// while it stays the same, what a reading looked up under the lock still
// holds, without the lock.
std::uint64_t prefixChanges();

// Checks once whether the library's own XMP calls pass through the lock
// (a library bound to its own functions at build time would bypass them);
// initializeExiv2 calls it.
void checkLibraryCalls();
bool libraryCallsPassThrough();

// The image's readMetadata and writeMetadata from any thread: the whole
// call holds the lock only where the library's own calls bypass it.
void readMetadata(Exiv2::Image &image);
void writeMetadata(Exiv2::Image &image);

// While one lives on a thread, a packet the library hands to its toolkit
// from inside readMetadata on that thread is kept rather than parsed: the
// image holds no XMP values, and the caller reads what it shows of the
// packet. For a reading that shows a few simple properties, where parsing
// the whole packet (serial, under the lock) would cost more than the rest.
// Where the library's own calls bypass this program's, nothing is kept and
// the library parses as it always does.
class PacketKept
{
public:
    PacketKept();
    ~PacketKept();
    PacketKept(const PacketKept &) = delete;
    PacketKept &operator=(const PacketKept &) = delete;

    // The last packet handed over while this lived; none when none was.
    const std::optional<std::string> &packet() const { return m_packet; }
    void keep(const std::string &packet) { m_packet = packet; }

private:
    std::optional<std::string> m_packet;
    PacketKept *m_outer = nullptr;
};

// The keeper on this thread, if any.
PacketKept *packetKeeper();

// Whether the toolkit may be given a packet to parse. One it may not (it
// would take the toolkit far longer than the packet's size allows) is kept
// from it: decode gives no values and says it failed, without the lock,
// and the caller reads the packet its own way. The engine sets the one
// gate once; until then every packet goes to the toolkit.
using PacketGate = bool (*)(const std::string &packet);
void setPacketGate(PacketGate gate);
// What decode answers for a packet kept from the toolkit.
inline constexpr int keptFromToolkit = 5;

// While it lives, the library asking the toolkit on this thread to
// serialise these XMP data, or a copy of them, gets this text instead: the
// packet as the program edited it in its own text, which every format's
// writer then places as it would the toolkit's.
class GivenPacket
{
public:
    GivenPacket(const Exiv2::XmpData &data, std::string text);
    ~GivenPacket();
    GivenPacket(const GivenPacket &) = delete;
    GivenPacket &operator=(const GivenPacket &) = delete;

    const Exiv2::XmpData *data() const { return m_data; }
    const std::string &text() const { return m_text; }
    const GivenPacket *outer() const { return m_outer; }

private:
    const Exiv2::XmpData *m_data;
    std::string m_text;
    GivenPacket *m_outer;
};
} // namespace platform::XmpToolkit
