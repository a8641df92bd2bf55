// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// A document of several pages, as a scanner writes it with libtiff, for the
// tests of what a write or a clear keeps of every page.
namespace testsupport {

// One page a colour, each in strips, compressed, turned as it stands; in
// the byte order of Motorola's processors where bigEndian says so; each
// page with the artist (and beside it the names a scanner gives the
// document, the page and itself), the IPTC and the Photoshop resources
// given, if any.
bool writePages(const QString &path, const QList<QColor> &colours, bool bigEndian = false,
    const QByteArray &artist = {}, const QByteArray &iptc = {}, const QByteArray &photoshop = {});

// Each page's pixels, as libtiff decodes them.
QList<QByteArray> pagesOf(const QString &path);

} // namespace testsupport
