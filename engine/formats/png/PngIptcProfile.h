// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A PNG keeps its IPTC in a raw profile text ("Raw profile type iptc"):
// the datasets themselves, or a block of Photoshop resources holding them,
// as the library writes it. The library writes the whole text anew from
// what it read, which changes the versions of the IPTC's records where the
// file gave them in another form (IptcVersions).
namespace engine::bridge {

// The text chunk the library wrote (rebuilt) with the versions of the
// IPTC's records as the file's own chunk (original) held them; rebuilt as
// it is where either does not read whole, or nothing differs.
QByteArray withIptcVersionsOf(const QByteArray &original, const QByteArray &rebuilt);

} // namespace engine::bridge
