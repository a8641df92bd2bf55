// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Files of a few megabytes at most that repeat one structure thousands of
// times, or name the same bytes from many places, each a shape that once
// held a write or a read for seconds to days or took gigabytes: made from
// nothing, the same bytes on every run. The tests write and clean them; the
// benchmark in bench/ times them.
namespace costlyshapes {

// A camera's heap in an APP0 segment, the deepest a reader takes: every
// entry of each level names the one heap below, down to an empty heap.
QByteArray heapSegment(quint16 entriesALevel);

// An "AXS" trailer whose footer points past the file: before it, marks that
// each count as many entries, every one of which reads as sound up to the
// zeros before the footer, so that each mark nearer the footer is given up
// only at its last entry.
QByteArray axsTrailer(quint16 entriesAMark);

// An Olympus maker note of four chained directories of 160 entries: all
// but one entry of each names the next directory, and the last entry's
// value, like every value of the last directory, lies before the note.
QByteArray olympusChain();

// A Canon maker note of 2,000 entries whose values lie outside the Exif,
// in 100,000 comment segments that follow it.
QByteArray noteInComments();

// A JPEG whose Canon maker note has 1,000 entries that all name one
// preview of 64 KB after the picture.
QByteArray noteNamingOnePreview();

// A TIFF whose Canon maker note has 250 entries that all name one block of
// a megabyte, or of as many bytes as given.
QByteArray canonNoteNamingOneBlock(quint32 blockSize = 1 << 20);

// A TIFF whose first directory names a directory of its own kind, which
// names the next, 50,000 deep.
QByteArray deepDirectories();

// A TIFF whose first directory names one directory of 4,000 entries as
// each of its 20,000 sub-images.
QByteArray subImagesNamingOneDirectory();

// A sound TIFF as image editors save a layered picture: the layers, 64 MB,
// in the ImageSourceData entry of its first directory.
QByteArray layeredTiff(int layerMegabytes = 64);

// A PNG of some 50 KB whose text chunk, before its picture, claims 2 GB.
QByteArray pngTextClaimingGigabytes();

// IPTC in Photoshop resources split over 24,000 APP13 segments, each
// resource running on into the next segment.
QByteArray splitIptc();

// A WebP of 2,000 EXIF and XMP chunks.
QByteArray manyWebpChunks();

// A picture whose IPTC holds that many keywords ("kw000001" on), where its
// format keeps the IPTC: a JPEG's Photoshop resource running over as many
// APP13 segments as it needs, a TIFF's IPTC entry, a PNG's compressed text
// of a Photoshop profile. 200,000 keywords are 2.6 MB of IPTC.
// A Photoshop file's own IPTC resource.
enum class KeywordsIn { Jpeg, Tiff, Png, Psd };
QByteArray manyKeywords(KeywordsIn format, int keywords = 200000);

// A JPEG of that many comment segments of a few bytes each before its
// picture: 80,000 are 1 MB.
QByteArray manyComments(int comments = 80000);

// A PNG of that many "Comment" texts before its picture: 80,000 are 2 MB.
QByteArray manyPngTexts(int texts = 80000);

// A picture whose Photoshop resources hold that many web addresses of a
// few bytes each, which go with a clean of the XMP: a JPEG's APP13
// segments, each a block of whole resources, or a Photoshop file's image
// resources. 100,000 are 3 MB.
enum class ResourcesIn { Jpeg, Psd };
QByteArray manyResources(ResourcesIn format, int resources = 100000);

// The containers an XMP packet stands in, and a small photo of each
// holding the packet where cameras and editors put it (a JPEG's APP1, a
// PNG's iTXt, a TIFF's entry 700, a WebP's XMP chunk, a Photoshop file's
// resource) beside a small Exif:
// an artist, and in its Exif directory the dates taken and digitized.
enum class XmpContainer { Jpeg, Png, Tiff, Webp, Psd };
QByteArray photoWithXmp(XmpContainer container, const QByteArray &packet);
const char *extensionOf(XmpContainer container);
// The most bytes of packet a JPEG's one segment holds.
constexpr qsizetype mostJpegPacket = 65502;

// XMP packets the library's toolkit reads in time growing as the square of
// their size: count properties of one photo manager's namespace in one
// description, or count descriptions of one property each; and one that
// grows only in proportion, a bag of count keywords.
QByteArray xmpOfManyProperties(int count);
QByteArray xmpOfManyDescriptions(int count);
QByteArray xmpOfABag(int count);

} // namespace costlyshapes
