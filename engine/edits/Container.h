// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"
#include "engine/edits/PartsOthersKeep.h"
#include "engine/edits/RebuiltBytes.h"
#include "engine/edits/WriteAsked.h"
#include "engine/records/tiff/TiffDirectories.h"
#include "engine/walks/WalkBudget.h"

#include <QByteArray>
#include <QString>

#include <exiv2/image.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The face every container format's room offers: what the steps of a write
// and the rooms below the formats ask of a file's format, each in the
// format's own terms. One table keyed by the file's type finds a file's
// (engine/formats/Containers); nothing else asks which format a file is.
// A format answers what it knows and leaves the rest to these defaults: no
// Exif of its own, nothing cut short, nothing beyond the library.
namespace engine::edits {

// What the Exif standard makes of a format's Exif: the Exif of a
// compressed picture (a JPEG's), of an uncompressed one (a TIFF-based
// file's own structure), or Exif the standard does not describe in it.
enum class ExifStandard : std::uint8_t { None, Compressed, Uncompressed };

// The resolution a picture declares of its own, outside its Exif (a JFIF
// header's): its unit as JFIF counts it (0 none, 1 inch, 2 centimetre).
struct PictureDensity
{
    std::uint8_t unit = 1;
    std::uint16_t x = 72;
    std::uint16_t y = 72;
};

class Container
{
public:
    virtual ~Container() = default;

    // The name a user knows the format by ("JPEG", "WebP"); a format the
    // library reads as TIFF goes by the extension of path, the file's own.
    virtual QString name(const QString &path) const = 0;
    // Whether a file that opens with these bytes is one of this format, for
    // the walks that run before the library reads it, or where it cannot.
    virtual bool opens(std::span<const std::uint8_t> file) const = 0;

    // Its structure is a TIFF's: its Exif directories are the file's own
    // and point at its picture.
    virtual bool tiffBased() const { return false; }
    // A raw maker's format (CR2, ORF): its file is camera sensor data, which
    // raw converters decode with the camera's make, model and maker note.
    virtual bool raw() const { return false; }
    // A CR2's header names its raw data's directory beside the first.
    virtual bool headerNamesRawDirectory() const { return false; }
    // The library writes the file into a buffer of its own, never into the
    // bytes it read.
    virtual bool libraryWritesApart() const { return true; }
    virtual ExifStandard exifStandard() const { return ExifStandard::None; }
    // The library writes its Exif as a compressed picture's, without the
    // first directory's tags of strips (engine/records/exif/StandInTags).
    virtual bool libraryDropsStripTags() const { return false; }
    // The most bytes of TIFF structure one Exif block of the format holds.
    virtual std::size_t exifRoom() const { return std::numeric_limits<std::uint32_t>::max(); }
    // The library reads a thumbnail only within the Exif's block, where the
    // format may keep it past the block (a JPEG's, past its segment).
    virtual bool thumbnailMayLiePastTheExif() const { return false; }
    // How the library lays the XMP packet out when it makes it anew, and the
    // most bytes of it the format holds in one piece.
    virtual std::uint16_t xmpLayout() const;
    virtual std::size_t mostXmpBytes() const { return std::numeric_limits<std::uint32_t>::max(); }
    // The library's reading of the format keeps its XMP packet's text in
    // the image (a JPEG's does; a TIFF's shows the XMP by its values only),
    // so that a write that needs only the packet need not parse it.
    virtual bool keepsPacketText() const { return false; }
    // The library's writer of the format writes the XMP from its values
    // alone: a packet kept as read is not written at all.
    virtual bool writesXmpFromValues() const { return false; }

    // Where the file keeps its Exif's TIFF structure; none where it holds
    // none, or keeps it where the format does not.
    virtual std::optional<records::tiff::ExifInFile> exifOf(std::span<const std::uint8_t> file) const;
    // After the Exif's bytes changed where they lie in the file: what the
    // format keeps of them in step (a PNG chunk's check sum).
    virtual void exifBytesChanged(std::span<std::uint8_t> file) const;
    // The most bytes of TIFF structure the file's Exif block may take where
    // it stands (a JPEG's first segment's room, with the shares of the
    // segments it goes on into).
    virtual std::size_t blockRoom(std::span<const std::uint8_t> file) const;
    // The resolution the picture declares outside the Exif, which a new
    // Exif's first directory repeats; none where it declares none.
    virtual std::optional<PictureDensity> pictureDensity(std::span<const std::uint8_t> file) const;

    // Why the file reads as cut short; none where its own structure lies
    // within it as far as the walk reads, spending the budget.
    virtual std::optional<std::string> cutShort(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const;
    // Why the library should not read the file, counted from what the
    // format's own structure would have it join or search; none where it
    // reads it in proportion to its bytes (its Exif is counted apart).
    virtual std::optional<std::string> beyondTheLibrary(std::span<const std::uint8_t> file) const;
    // Whether a picture decoder may be handed the file: every chunk or box
    // a decoder sets memory aside for lies within it.
    virtual bool decoderMayRead(std::span<const std::uint8_t> file) const;

    // Calls visit with each block of Photoshop resources the file keeps (a
    // JPEG's Photoshop segments, a Photoshop file's image resources).
    virtual void forEachResourceBlock(std::uint8_t *data, long size,
        const std::function<void(std::uint8_t *block, long blockSize)> &visit) const;
    // What a clean takes in the format's own parts beside the library's
    // groups: a camera's own data beside the Exif (a JPEG's camera
    // segments), which goes with the Exif; a thermal camera's GPS record,
    // which goes with the position.
    virtual bool holdsCameraData(std::span<const std::uint8_t> file, walks::WalkBudget &budget) const;
    virtual bool holdsThermalPosition(std::span<const std::uint8_t> file, walks::WalkBudget &budget) const;
    // Whether the file holds copies beside the library's that a clean of
    // the groups takes (a JPEG 2000 plug-in's further boxes of the Exif and
    // the IPTC).
    virtual bool holdsFurtherCopies(std::span<const std::uint8_t>, const ClearChoices &) const
    {
        return false;
    }
    // The library reads and writes the text the format keeps under
    // "Description" as its comment, where readers take it for the
    // description (a PNG's).
    virtual bool libraryCommentIsDescription() const { return false; }
    // The format keeps texts of its own that repeat the values in other
    // words (a PNG's "Artist", "Copyright" and "Description").
    virtual bool holdsTextsOfItsOwn() const { return false; }
    // The file without the Photoshop resources of these ids (a JPEG's
    // segment left with none goes); null where it holds none of them, or
    // holds them where they do not read whole.
    virtual QByteArray withoutResources(
        std::uint8_t *data, long size, const std::vector<std::uint16_t> &ids) const;
    // The IPTC stream as the file stores it, which the library's reading
    // does not keep: its datasets' order, sizes and forms.
    virtual Exiv2::Blob storedIptc(const Exiv2::Image &image, std::span<const std::uint8_t> file) const;

    // After the library read the image's metadata from the file: what its
    // reading leaves out of the format's metadata, read whole (a JPEG's
    // Exif over several segments, a PNG's Exif text of a length a few bytes
    // off).
    virtual void readWhole(Exiv2::Image &image, std::span<const std::uint8_t> file) const;
    // Where the library cannot read the file, what it reads instead: the
    // file's metadata mended as other readers take it (a PNG's Exif text
    // that states more bytes than it holds); null where nothing is mended.
    virtual QByteArray mendedForTheLibrary(std::span<const std::uint8_t> file) const;
    // Whether the format's room edits a file of it where it stands (edit);
    // else the library's rebuild of it is written, mended.
    virtual bool editsInPlace() const { return false; }
    // The edit's changes over the original: only the pieces of metadata the
    // write names change, where they stand; none where the file cannot be
    // edited soundly, where the library's rebuild serves and the check
    // decides.
    virtual std::optional<Splices> edit(const ContainerEdit &edit) const;
    // The file with its picture's data left out, over which the library
    // lays out the metadata as it would over the whole file, in proportion
    // to the metadata alone, for the editor to take its pieces from; null
    // where the format gives none, and the editor takes them from the
    // edited metadata or the whole file's rebuild.
    virtual QByteArray withoutPicture(std::span<const std::uint8_t>) const { return {}; }
    // Where the editor takes its pieces from the library's rebuild: whether
    // from the rebuild once mended (whole chunks with what was carried
    // placed in them) rather than as the library wrote it.
    virtual bool editsFromMended() const { return false; }
    // The library's rebuild mended where the library leaves what it should
    // not (a JPEG's Exif copied behind its own, a PNG's Exif in a text, a
    // PGF's old metadata), and without what only other readers read of what
    // the write takes.
    virtual void mendRebuild(RebuiltBytes &rebuilt, const RebuildMend &asked) const;
    // The edited file without what only other readers read of what the write
    // takes (a JPEG's XMP under another header, the Photoshop resources that
    // repeat a group a clean takes).
    virtual void takeWhatOnlyOthersRead(RebuiltBytes &edited, const RebuildMend &asked) const;
    // What the format's own texts hold of what a write or a clean asks (a
    // JPEG's comment segments, a PNG's texts and Photoshop profile).
    virtual TextsFound textsFound(
        const Exiv2::Image &image, std::span<const std::uint8_t> file, const WriteAsked &asked) const;
    // What other programs keep in the format's own parts, which a write or a
    // clean leaves as they stand.
    virtual PartsOthersKeep partsOthersKeep(
        std::span<const std::uint8_t> file, walks::WalkBudget &budget) const;
    // The format keeps its texts where a write or a clean cannot take them
    // soundly (a PGF's small PNG), and says so rather than failing.
    virtual bool keepsItsTexts() const { return false; }

    // For a file the library rebuilt: the written file with the Exif block
    // the original's edited where it stands in place of the library's, where
    // the format keeps the block so (a JPEG's segments, cut where they were);
    // null where the written file stays as it is.
    virtual QByteArray withExifBlock(std::span<const std::uint8_t> original,
        std::span<const std::uint8_t> written, const QByteArray &block, walks::WalkBudget &budget) const;
    // After a write moved the file's parts: what points into the parts after
    // them brought in step (a JPEG's index of its further pictures).
    virtual void placeFurtherParts(std::span<const std::uint8_t> original, std::span<std::uint8_t> written,
        walks::WalkBudget &budget) const;
    // Where the size bytes at an offset of the original, outside its Exif,
    // stand in the written file; none where the write did not keep them as
    // they were, or the format keeps nothing a maker note points to there.
    using PlacesAfterWrite = std::function<std::optional<std::size_t>(std::size_t at, std::size_t size)>;
    virtual PlacesAfterWrite placesAfterWrite(std::span<const std::uint8_t> original,
        std::span<const std::uint8_t> written, walks::WalkBudget &budget) const;

    // For a write: gives the image XMP the file keeps where the library does
    // not look for it (a JPEG's packet under a header with a space before its
    // zero), where it holds no other; whether it did, so that the write
    // takes it from there.
    virtual bool adoptsXmpFromElsewhere(Exiv2::Image &image, std::span<const std::uint8_t> file) const;
};

} // namespace engine::edits
