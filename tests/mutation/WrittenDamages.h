// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Damaged copies of a written file, each damaged one way, found by walks
// of their own over the file's structure (apart from the check's): a byte
// of each segment, chunk, box, resource, entry, block and picture flipped;
// each part dropped; an XMP property and an IPTC dataset changed; the next
// page unlinked. Those outside what a request names (the damages) must be
// refused by the check of a written file; those within it (the allowed
// changes) must pass.
namespace damage {

struct Copy
{
    QString what;
    QByteArray bytes;
};

// What the request names, as the damages spare it: the Exif tags (in any
// directory of the first page's), the IPTC datasets of the second record,
// the XMP properties by their prefixed names ("tiff:Artist"), the PNG texts
// by their keywords.
struct Named
{
    std::vector<quint16> tags;
    std::vector<quint8> datasets;
    QStringList properties;
    QStringList texts;
};

struct Copies
{
    std::vector<Copy> damaged;
    std::vector<Copy> allowed;
    // Copies that lack what the file holds (a part, an entry, a dataset, a
    // property), which taken for the original make the file hold more than
    // it: each must be refused too.
    std::vector<Copy> lacking;
};

Copies copiesOf(const QByteArray &written, const Named &named);

// A thermal camera's photo with its GPS record's bytes changed, which a
// clean of the position allows, and one of its other records' changed.
Copies thermalCopies(const QByteArray &written);

// A photo holding a copy of a field in step with the field (an XMP date, a
// PNG text, an IPTC block, an IPTC digest, a thumbnail's date, a TIFF's
// second page, a further Exif segment or box, a second entry of one
// directory), and a written file that changes the field and leaves the
// copy with the old value: the check must refuse it unless the writing
// lists the key. Where the check lets the copy change, a written
// file with the copy in step too, which it must pass.
struct StaleCopy
{
    QString what;
    QByteArray original;
    QByteArray stale;
    QByteArray inStep;
    // The key the write names, its new value.
    QString key;
    QString value;
};

// Made from the samples in the folder given, and a document of two pages
// whose each page gives the artist "Old Name".
std::vector<StaleCopy> staleCopies(const QString &images, const QByteArray &twoPages);

} // namespace damage
