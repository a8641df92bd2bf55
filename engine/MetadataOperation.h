// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/WriteRequest.h"
#include "engine/edits/FolderFault.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::write {
struct SplicedContent;
class PendingReplacement;
} // namespace engine::write

// What a write was asked for and the written file does not hold as asked,
// or what a clear was asked to take and left; the rest was done.
struct Shortfall
{
    enum class Kind : std::uint8_t {
        // The file has no place for the value, or holds its own instead.
        NotWritten,
        // Cut to the most its IPTC dataset holds.
        Shortened,
        // Written, but its copy in the file's XMP, which cannot be read,
        // keeps the old value.
        CopyNotUpdated,
        // Written, but the copy a PNG's Photoshop profile, which cannot be
        // read, keeps of the IPTC keeps the old value.
        ProfileCopyNotUpdated,
        // Written, but a copy elsewhere in the file keeps an older value: a
        // PNG text that cannot be read, or a copy another program keeps in
        // a place of its own (a maker note, a segment, a sub-image).
        OlderCopyStays,
        // A clear, or a write that emptied the rest, left it in the file.
        Kept,
        // Left out of the written file: an entry of no type other readers
        // know, at which they would stop reading the rest.
        LeftOut,
    };
    Kind kind = Kind::NotWritten;
    // The value's Exiv2 key; for what a clear kept, its choice: "exif",
    // "orientation", "gps", "comment", "iptc" or "xmp".
    QString key;
    // Why, as the console line says it.
    QString reason;

    bool operator==(const Shortfall &) const = default;
};
using Shortfalls = QList<Shortfall>;

// The one place that talks to Exiv2. Each operation opens one image file,
// does its job and lets the file go before it returns; nothing is kept
// between calls, so any instance serves any call from any thread. No
// operation throws: a failure prints one line on standard error
// ("*** error exiv2 exception '<message>' ***" or "*** error exception ***")
// and gives the failure result, its reason in a photographer's words in
// lastFailure().
class MetadataOperation
{
public:
    // The check every written file passes before it takes the original's
    // place (engine::check::refusal): why it may not, or none. The owner of
    // an operation that writes hands it over; one without it writes
    // nothing, and a write or a clear through it fails.
    using WrittenFileCheck = std::function<std::optional<std::string>(std::span<const std::uint8_t> original,
        std::span<const std::uint8_t> written, const engine::check::WriteRequest &request)>;
    MetadataOperation() = default;
    explicit MetadataOperation(WrittenFileCheck check)
        : m_check(std::move(check))
    { }

    // Every Exif, IPTC and XMP value of the file, keyed by Exiv2 key
    // ("Exif.Photo.FNumber"): texts as QString, whole numbers as qint64,
    // rationals and GPS coordinates as double, single-precision values as
    // float. A repeatable IPTC dataset gives all its items in one text
    // ("\"Smith, John\", Alps"). Empty for a file without metadata; none
    // when reading failed.
    std::optional<QVariantMap> getMetadata(const QString &path) const;

    // The keys a reading shows, looked up once, with their texts as the
    // reading's entries name them.
    class ShownKeys
    {
    public:
        explicit ShownKeys(const QStringList &keys);
        // An Exif value's key by its directory and tag, an IPTC dataset's by
        // its record and number; none where it is not shown. No key text is
        // made for a value as it is read.
        const QString *exifKey(int directory, std::uint16_t tag) const
        {
            const auto found = m_exif.find((std::uint64_t(std::uint32_t(directory)) << 16) | tag);
            return found == m_exif.end() ? nullptr : &found->second;
        }
        struct IptcShown
        {
            QString key;
            // Whether its items are listed in one entry.
            bool repeatable = false;
        };
        const IptcShown *iptc(std::uint16_t record, std::uint16_t number) const
        {
            const auto found = m_iptc.find((std::uint32_t(record) << 16) | number);
            return found == m_iptc.end() ? nullptr : &found->second;
        }
        // Of the XMP, simple properties only ("Xmp.xmp.CreateDate"), with
        // each one's prefix and name.
        const QStringList &xmp() const { return m_xmp; }
        struct XmpName
        {
            std::string prefix;
            std::string name;
        };
        // Empty where a key is no simple property's.
        const std::vector<XmpName> &xmpNames() const { return m_xmpNames; }

        // The namespaces of xmpNames as the library last resolved them.
        struct ResolvedXmp;
        ResolvedXmp &resolvedXmp() const { return *m_resolved; }

    private:
        std::unordered_map<std::uint64_t, QString> m_exif;
        std::unordered_map<std::uint32_t, IptcShown> m_iptc;
        QStringList m_xmp;
        std::vector<XmpName> m_xmpNames;
        std::shared_ptr<ResolvedXmp> m_resolved;
    };
    // The entries of getMetadata that the keys name: what a list of photos
    // shows of each. The XMP properties are read from the packet's text
    // where that reads them as surely as the library's toolkit, which then
    // never parses the packet; no other value is turned into an entry. With
    // pixelSize given, the file's stored pixel size (as
    // platform::ImageIO::pixelSize gives it) is measured through the same
    // opening, and given even where the metadata does not read.
    std::optional<QVariantMap> getShownMetadata(
        const QString &path, const ShownKeys &shown, std::optional<QSize> *pixelSize = nullptr) const;

    // Where a write or a clear puts the file it made: by default the
    // finished content replaces the file that was read, in one step, once
    // its check passed; a copy in the making takes it into a new file
    // instead, leaving the original as it was, and gives the path that
    // reads the new file in *written, for the check. Answers an empty
    // text, or why it failed.
    using Destination
        = std::function<QString(const engine::write::SplicedContent &content, QString *written)>;

    // Handed to a write's or a clear's caller once the file is open, before
    // anything is written: makes the small picture a batch shows of the photo
    // from what that opening read (as openedThumbnail() does), for a longer
    // side of at most maxSide, so that nothing opens the file again for it.
    using OpenedPicture = std::function<QImage(int maxSide)>;
    using Opened = std::function<void(const OpenedPicture &picture)>;

    // Writes the values of the known keys (others are ignored) into the
    // file; a null value, or an empty date, removes its key. With empty set,
    // the file's other Exif, IPTC and XMP values go, but for what its
    // picture needs. "Exif.Photo.UserComment" also sets the JPEG comment.
    // A value that is refused (a number its tag's type cannot hold) or that
    // the written file does not hold is named on standard error, as is an
    // IPTC text cut at its dataset's limit; the others are written all the
    // same, and listed in *shortfalls when it is given. Where the file's XMP
    // repeats a written Exif or IPTC value, the copy takes it too, as does a
    // PNG's Photoshop profile the IPTC and its comment texts the comment; a
    // PNG's text copies of the written values go. The values not named keep
    // theirs, maker notes included; a copy of a written value another
    // program put in another Exif directory takes it too; a copy another
    // program keeps of a written value where it is left alone is listed. A
    // written date brings every place that held its moment in step
    // (engine/write/DateCopies); the rules the dates came from, under
    // dateRulesKey, are applied where a photo keeps a date only in those
    // places.
    // With uncommitted given, a write in place hands its file over there
    // once it passed its check, and the caller commits it (see
    // engine::write::PendingReplacement); the call's success means the
    // file is ready to take the original's place.
    bool setMetadata(const QString &path, const QVariantMap &values, bool empty, const Destination &into = {},
        Shortfalls *shortfalls = nullptr, const Opened &opened = {},
        std::optional<engine::write::PendingReplacement> *uncommitted = nullptr) const;

    // Removes the chosen groups from every place the file keeps them:
    // general Exif (all but the GPS, the orientation, the user comment and
    // what the picture needs) with a JPEG's camera segments, the
    // orientation of the first and the thumbnail directory, the GPS
    // directory, the user comment with the JPEG comment, all IPTC, all XMP;
    // copies in XMP, and in another Exif directory than their own, go with
    // their Exif; a JPEG's further comment segments and a PNG's text
    // keyed "Comment" in any case go with the comment, and the copies image
    // converters keep in a PNG (text copies of Exif and XMP values, the
    // IPTC of a Photoshop profile) with their group.
    // Fails, leaving the file as it was, when the written file still holds
    // what a choice names; finding nothing to take, leaves the file
    // untouched and succeeds. What a choice leaves on purpose (a raw file's
    // camera, copies in XMP or a Photoshop profile that cannot be read) is
    // printed, and listed in *shortfalls when it is given, as are copies
    // other programs keep where they are left alone (a maker note's IPTC
    // and rotation, a JPEG segment's comment, a trailer's IPTC, a
    // sub-image's XMP). Hands a write in place over to uncommitted as
    // setMetadata does.
    bool clearMetadata(const QString &path, bool exif, bool orientation, bool gps, bool comment, bool iptc,
        bool xmp, const Destination &into = {}, Shortfalls *shortfalls = nullptr, const Opened &opened = {},
        std::optional<engine::write::PendingReplacement> *uncommitted = nullptr) const;

    // Why the last call on this thread that failed failed, in a
    // photographer's words: what is wrong with the file or what a write
    // would lose ("the file is damaged"), never the library's message.
    static QString lastFailure();
    // Whether the last write or clear on this thread that succeeded left
    // the file as it was: nothing it asked for had a place in the file (an
    // IPTC value in a WebP, listed in its shortfalls), or the file held it
    // already (a clean that found nothing to take). A copy in the making
    // then holds the original's bytes.
    static bool lastLeftAsItWas();
    // The folder that stopped it, where it was the folder (or the disk under
    // it) rather than the photo: the same for every photo that went there.
    static std::optional<engine::edits::FolderFault> lastFolderFault();

    // Prints the file's Exif values in aligned columns on standard output.
    void readFrom(const QString &path) const;
    // The file's Exif, IPTC and XMP values as three brace blocks of quoted
    // key and value pairs, one after the other.
    std::optional<QString> readJSONStringFrom(const QString &path) const;

private:
    WrittenFileCheck m_check;
};
