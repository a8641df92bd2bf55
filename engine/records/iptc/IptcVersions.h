// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

// Each IPTC record opens with its version (its dataset 0: the envelope's
// model version, the application record's version), which says what
// edition of the standard the rest follows. Where the library writes an
// IPTC stream anew, it writes the versions in its own form (a number of
// two bytes, whatever size the file gave them) or takes them from another
// stream (the IPTC it read first, for a Photoshop profile's copy); the file
// keeps its own.
namespace engine::bridge {

// The stream made anew with each record's version as the stream it
// replaces held it: for a record the old stream held, the new one's version
// datasets give way to the old one's, byte for byte, before the record's
// first other dataset. Made as it is where either stream does not read
// whole.
QByteArray withVersionsKept(std::span<const std::uint8_t> old, const QByteArray &made);

} // namespace engine::bridge
