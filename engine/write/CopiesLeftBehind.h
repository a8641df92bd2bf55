// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

#include <exiv2/image.hpp>

#include <string>
#include <vector>

// The copies of a written value readers find in the other groups, which a
// write does not bring in step: the Exif's artist, the XMP's creator and the
// IPTC's by-line are one field to them, as are the Exif's lens model and the
// auxiliary namespace's lens, and the IPTC's date of creation and the Exif's
// date taken. A copy that read as the value before the write and reads
// otherwise after it is listed with the value, so that the result screen
// says which copy keeps the old one.
namespace engine::write {

class WriteReport;

class CopiesLeftBehind
{
public:
    // What the photo held before the values were written; a TIFF-based
    // file's further pages (as many as the library reads) hold their own
    // copies of the first page's values and IPTC.
    CopiesLeftBehind(const QVariantMap &values, const Exiv2::Image &before, bool tiffBased);

    // Lists each copy that read as its value and no longer does.
    void report(const Exiv2::Image &written, WriteReport &report) const;

private:
    struct Pair
    {
        std::string key;
        std::string copy;
    };
    std::vector<Pair> m_inStep;
    // The IPTC key a TIFF's digest is listed under, where it summed the
    // IPTC before the write.
    std::string m_digestKey;
};

} // namespace engine::write
