// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MetadataFields.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

// Where each field the form edits lives, in the fixed field order: the
// field's own tag, dataset or property, and every other place that holds
// its value, per container (the Exif, the XMP, the IPTC in every Photoshop
// block of the file, a PNG's texts, the file's own comment, Photoshop's
// resources). The Metadata Working Group's guidelines for handling image
// metadata and other readers' documented reading pair them: the Exif
// artist, the IPTC by-line and the Dublin Core creator are one creator;
// the Exif description, the IPTC caption and the Dublin Core description
// one description; the Exif copyright, the IPTC copyright notice and the
// Dublin Core rights one copyright. The writing brings a value's copies in
// step from this table; the check keeps a table of its own.
namespace engine {

enum class Container : std::uint8_t {
    // By Exiv2 key: "Exif.Image.Artist", "Iptc.Application2.Byline",
    // "Xmp.dc.creator"; a field of a structure in an array as
    // "Xmp.iptcExt.LocationShown/iptcExt:City".
    Exif,
    Xmp,
    Iptc,
    // By keyword: "Artist".
    PngText,
    // A JPEG's comment segment, a PNG's "Comment" texts.
    FileComment,
    // By number: "0x03ed".
    PhotoshopResource,
};

// How a place holds the field's value.
enum class Holds : std::uint8_t {
    // The field's own tag, dataset or property.
    Own,
    // The value in another group's form of the same standard (the XMP's
    // TIFF, Exif and IPTC Core properties), which readers take for the
    // value itself: it follows the value wherever the file holds it.
    Mirror,
    // Another standard's value of the same meaning, or another directory's
    // (the thumbnail's date): a copy where it held what the field held,
    // another person's value where it did not.
    Counterpart,
    // What the value is stored in with its own (a date's sub-seconds and
    // offset, a coordinate's hemisphere), which its own rules write.
    Part,
};

struct FieldPlace
{
    MetadataField field;
    Container container;
    Holds holds;
    std::string_view key;
};

namespace fieldplaces_detail {

using enum MetadataField;
using enum Container;
using enum Holds;

// The IPTC datasets live in every Photoshop block of the file and beside
// them in a TIFF's first directory; Photoshop keeps a digest of them
// (0x0425) wherever it keeps them.
inline constexpr FieldPlace rows[] = {
    { artist, Exif, Own, "Exif.Image.Artist" },
    { artist, Xmp, Mirror, "Xmp.tiff.Artist" },
    { artist, Iptc, Counterpart, "Iptc.Application2.Byline" },
    { artist, Xmp, Counterpart, "Xmp.dc.creator" },
    { artist, PngText, Counterpart, "Artist" },

    { imageDescription, Exif, Own, "Exif.Image.ImageDescription" },
    { imageDescription, Xmp, Mirror, "Xmp.tiff.ImageDescription" },
    { imageDescription, Iptc, Counterpart, "Iptc.Application2.Caption" },
    { imageDescription, Xmp, Counterpart, "Xmp.dc.description" },
    { imageDescription, PngText, Counterpart, "Description" },

    { copyright, Exif, Own, "Exif.Image.Copyright" },
    { copyright, Xmp, Mirror, "Xmp.tiff.Copyright" },
    { copyright, Iptc, Counterpart, "Iptc.Application2.Copyright" },
    { copyright, Xmp, Counterpart, "Xmp.dc.rights" },
    { copyright, PngText, Counterpart, "Copyright" },

    { software, Exif, Own, "Exif.Image.Software" },
    { software, Xmp, Mirror, "Xmp.tiff.Software" },
    { software, Xmp, Counterpart, "Xmp.xmp.CreatorTool" },
    { software, PngText, Counterpart, "Software" },

    { userComment, Exif, Own, "Exif.Photo.UserComment" },
    { userComment, Xmp, Mirror, "Xmp.exif.UserComment" },
    { userComment, FileComment, Mirror, "Comment" },

    { originalDate, Exif, Own, "Exif.Photo.DateTimeOriginal" },
    { originalDate, Exif, Part, "Exif.Photo.SubSecTimeOriginal" },
    { originalDate, Exif, Part, "Exif.Photo.OffsetTimeOriginal" },
    { originalDate, Exif, Mirror, "Exif.Image.DateTimeOriginal" },
    { originalDate, Xmp, Mirror, "Xmp.exif.DateTimeOriginal" },
    { originalDate, Iptc, Counterpart, "Iptc.Application2.DateCreated" },
    { originalDate, Iptc, Counterpart, "Iptc.Application2.TimeCreated" },
    { originalDate, Xmp, Counterpart, "Xmp.photoshop.DateCreated" },
    { originalDate, PngText, Counterpart, "Creation Time" },

    { creationDate, Exif, Own, "Exif.Photo.DateTimeDigitized" },
    { creationDate, Exif, Part, "Exif.Photo.SubSecTimeDigitized" },
    { creationDate, Exif, Part, "Exif.Photo.OffsetTimeDigitized" },
    { creationDate, Xmp, Mirror, "Xmp.exif.DateTimeDigitized" },
    { creationDate, Iptc, Counterpart, "Iptc.Application2.DigitizationDate" },
    { creationDate, Iptc, Counterpart, "Iptc.Application2.DigitizationTime" },
    { creationDate, Xmp, Counterpart, "Xmp.xmp.CreateDate" },
    { creationDate, PngText, Counterpart, "create-date" },

    { modifyDate, Exif, Own, "Exif.Image.DateTime" },
    { modifyDate, Exif, Part, "Exif.Photo.SubSecTime" },
    { modifyDate, Exif, Part, "Exif.Photo.OffsetTime" },
    // Cameras date the thumbnail's directory with the modify date too.
    { modifyDate, Exif, Counterpart, "Exif.Thumbnail.DateTime" },
    { modifyDate, Xmp, Mirror, "Xmp.tiff.DateTime" },
    { modifyDate, Xmp, Counterpart, "Xmp.xmp.ModifyDate" },
    { modifyDate, PngText, Counterpart, "modify-date" },

    { make, Exif, Own, "Exif.Image.Make" },
    { make, Xmp, Mirror, "Xmp.tiff.Make" },
    { make, PngText, Counterpart, "Make" },

    { cameraModelName, Exif, Own, "Exif.Image.Model" },
    { cameraModelName, Xmp, Mirror, "Xmp.tiff.Model" },
    { cameraModelName, PngText, Counterpart, "Model" },

    // The Exif 2.3 tags' XMP is the Exif extension's; older writers put
    // them in the Exif namespace.
    { ownerName, Exif, Own, "Exif.Photo.CameraOwnerName" },
    { ownerName, Xmp, Mirror, "Xmp.exifEX.CameraOwnerName" },
    { ownerName, Xmp, Mirror, "Xmp.exif.CameraOwnerName" },
    { ownerName, Xmp, Counterpart, "Xmp.aux.OwnerName" },

    { serialNumber, Exif, Own, "Exif.Photo.BodySerialNumber" },
    { serialNumber, Xmp, Mirror, "Xmp.exifEX.BodySerialNumber" },
    { serialNumber, Xmp, Mirror, "Xmp.exif.BodySerialNumber" },
    { serialNumber, Xmp, Counterpart, "Xmp.aux.SerialNumber" },

    { iso, Exif, Own, "Exif.Photo.ISOSpeedRatings" },
    { iso, Xmp, Mirror, "Xmp.exif.ISOSpeedRatings" },
    { iso, Xmp, Mirror, "Xmp.exifEX.PhotographicSensitivity" },

    { fNumber, Exif, Own, "Exif.Photo.FNumber" },
    { fNumber, Xmp, Mirror, "Xmp.exif.FNumber" },

    { focalLength, Exif, Own, "Exif.Photo.FocalLength" },
    { focalLength, Xmp, Mirror, "Xmp.exif.FocalLength" },

    { focalLengthIn35mmFormat, Exif, Own, "Exif.Photo.FocalLengthIn35mmFilm" },
    { focalLengthIn35mmFormat, Xmp, Mirror, "Xmp.exif.FocalLengthIn35mmFilm" },

    { flash, Exif, Own, "Exif.Photo.Flash" },
    { flash, Xmp, Mirror, "Xmp.exif.Flash" },

    { orientation, Exif, Own, "Exif.Image.Orientation" },
    { orientation, Xmp, Mirror, "Xmp.tiff.Orientation" },

    { exposureMode, Exif, Own, "Exif.Photo.ExposureMode" },
    { exposureMode, Xmp, Mirror, "Xmp.exif.ExposureMode" },

    { exposureProgram, Exif, Own, "Exif.Photo.ExposureProgram" },
    { exposureProgram, Xmp, Mirror, "Xmp.exif.ExposureProgram" },

    { exposureTime, Exif, Own, "Exif.Photo.ExposureTime" },
    { exposureTime, Xmp, Mirror, "Xmp.exif.ExposureTime" },

    { meteringMode, Exif, Own, "Exif.Photo.MeteringMode" },
    { meteringMode, Xmp, Mirror, "Xmp.exif.MeteringMode" },

    { sceneCaptureType, Exif, Own, "Exif.Photo.SceneCaptureType" },
    { sceneCaptureType, Xmp, Mirror, "Xmp.exif.SceneCaptureType" },

    { whiteBalance, Exif, Own, "Exif.Photo.WhiteBalance" },
    { whiteBalance, Xmp, Mirror, "Xmp.exif.WhiteBalance" },

    { saturation, Exif, Own, "Exif.Photo.Saturation" },
    { saturation, Xmp, Mirror, "Xmp.exif.Saturation" },

    { sensingMethod, Exif, Own, "Exif.Photo.SensingMethod" },
    { sensingMethod, Xmp, Mirror, "Xmp.exif.SensingMethod" },

    { sharpness, Exif, Own, "Exif.Photo.Sharpness" },
    { sharpness, Xmp, Mirror, "Xmp.exif.Sharpness" },

    { subjectDistanceRange, Exif, Own, "Exif.Photo.SubjectDistanceRange" },
    { subjectDistanceRange, Xmp, Mirror, "Xmp.exif.SubjectDistanceRange" },

    { lensMake, Exif, Own, "Exif.Photo.LensMake" },
    { lensMake, Xmp, Mirror, "Xmp.exifEX.LensMake" },
    { lensMake, Xmp, Mirror, "Xmp.exif.LensMake" },

    { lensModel, Exif, Own, "Exif.Photo.LensModel" },
    { lensModel, Xmp, Mirror, "Xmp.exifEX.LensModel" },
    { lensModel, Xmp, Mirror, "Xmp.exif.LensModel" },
    { lensModel, Xmp, Counterpart, "Xmp.aux.Lens" },

    { lensSerialNumber, Exif, Own, "Exif.Photo.LensSerialNumber" },
    { lensSerialNumber, Xmp, Mirror, "Xmp.exifEX.LensSerialNumber" },
    { lensSerialNumber, Xmp, Mirror, "Xmp.exif.LensSerialNumber" },
    { lensSerialNumber, Xmp, Counterpart, "Xmp.aux.LensSerialNumber" },

    // A coordinate's XMP holds its hemisphere too.
    { gpsLatitude, Exif, Own, "Exif.GPSInfo.GPSLatitude" },
    { gpsLatitude, Exif, Part, "Exif.GPSInfo.GPSLatitudeRef" },
    { gpsLatitude, Xmp, Mirror, "Xmp.exif.GPSLatitude" },

    { gpsLatitudeRef, Exif, Own, "Exif.GPSInfo.GPSLatitudeRef" },
    { gpsLatitudeRef, Xmp, Mirror, "Xmp.exif.GPSLatitude" },

    { gpsLongitude, Exif, Own, "Exif.GPSInfo.GPSLongitude" },
    { gpsLongitude, Exif, Part, "Exif.GPSInfo.GPSLongitudeRef" },
    { gpsLongitude, Xmp, Mirror, "Xmp.exif.GPSLongitude" },

    { gpsLongitudeRef, Exif, Own, "Exif.GPSInfo.GPSLongitudeRef" },
    { gpsLongitudeRef, Xmp, Mirror, "Xmp.exif.GPSLongitude" },

    { gpsAltitude, Exif, Own, "Exif.GPSInfo.GPSAltitude" },
    { gpsAltitude, Exif, Part, "Exif.GPSInfo.GPSAltitudeRef" },
    { gpsAltitude, Xmp, Mirror, "Xmp.exif.GPSAltitude" },

    { gpsAltitudeRef, Exif, Own, "Exif.GPSInfo.GPSAltitudeRef" },
    { gpsAltitudeRef, Xmp, Mirror, "Xmp.exif.GPSAltitudeRef" },

    { byLine, Iptc, Own, "Iptc.Application2.Byline" },
    { byLine, Xmp, Mirror, "Xmp.dc.creator" },
    { byLine, Exif, Counterpart, "Exif.Image.Artist" },
    { byLine, PngText, Counterpart, "Artist" },

    { byLineTitle, Iptc, Own, "Iptc.Application2.BylineTitle" },
    { byLineTitle, Xmp, Mirror, "Xmp.photoshop.AuthorsPosition" },

    { copyrightNotice, Iptc, Own, "Iptc.Application2.Copyright" },
    { copyrightNotice, Xmp, Mirror, "Xmp.dc.rights" },
    { copyrightNotice, Exif, Counterpart, "Exif.Image.Copyright" },
    { copyrightNotice, PngText, Counterpart, "Copyright" },

    { headline, Iptc, Own, "Iptc.Application2.Headline" },
    { headline, Xmp, Mirror, "Xmp.photoshop.Headline" },

    { captionAbstract, Iptc, Own, "Iptc.Application2.Caption" },
    { captionAbstract, Xmp, Mirror, "Xmp.dc.description" },
    { captionAbstract, Exif, Counterpart, "Exif.Image.ImageDescription" },
    { captionAbstract, PngText, Counterpart, "Description" },

    { writerEditor, Iptc, Own, "Iptc.Application2.Writer" },
    { writerEditor, Xmp, Mirror, "Xmp.photoshop.CaptionWriter" },

    { objectName, Iptc, Own, "Iptc.Application2.ObjectName" },
    { objectName, Xmp, Mirror, "Xmp.dc.title" },

    { category, Iptc, Own, "Iptc.Application2.Category" },
    { category, Xmp, Mirror, "Xmp.photoshop.Category" },

    { supplementalCategories, Iptc, Own, "Iptc.Application2.SuppCategory" },
    { supplementalCategories, Xmp, Mirror, "Xmp.photoshop.SupplementalCategories" },

    { keywords, Iptc, Own, "Iptc.Application2.Keywords" },
    { keywords, Xmp, Mirror, "Xmp.dc.subject" },

    // The place the photo shows, which the IPTC extension keeps as a
    // structure of its own.
    { subLocation, Iptc, Own, "Iptc.Application2.SubLocation" },
    { subLocation, Xmp, Mirror, "Xmp.iptc.Location" },
    { subLocation, Xmp, Counterpart, "Xmp.iptcExt.LocationShown/iptcExt:Sublocation" },

    { city, Iptc, Own, "Iptc.Application2.City" },
    { city, Xmp, Mirror, "Xmp.photoshop.City" },
    { city, Xmp, Counterpart, "Xmp.iptcExt.LocationShown/iptcExt:City" },

    { provinceState, Iptc, Own, "Iptc.Application2.ProvinceState" },
    { provinceState, Xmp, Mirror, "Xmp.photoshop.State" },
    { provinceState, Xmp, Counterpart, "Xmp.iptcExt.LocationShown/iptcExt:ProvinceState" },

    { countryPrimaryLocationName, Iptc, Own, "Iptc.Application2.CountryName" },
    { countryPrimaryLocationName, Xmp, Mirror, "Xmp.photoshop.Country" },
    { countryPrimaryLocationName, Xmp, Counterpart, "Xmp.iptcExt.LocationShown/iptcExt:CountryName" },

    { countryPrimaryLocationCode, Iptc, Own, "Iptc.Application2.CountryCode" },
    { countryPrimaryLocationCode, Xmp, Mirror, "Xmp.iptc.CountryCode" },
    { countryPrimaryLocationCode, Xmp, Counterpart, "Xmp.iptcExt.LocationShown/iptcExt:CountryCode" },

    { originalTransmissionRef, Iptc, Own, "Iptc.Application2.TransmissionReference" },
    { originalTransmissionRef, Xmp, Mirror, "Xmp.photoshop.TransmissionReference" },

    { specialInstructions, Iptc, Own, "Iptc.Application2.SpecialInstructions" },
    { specialInstructions, Xmp, Mirror, "Xmp.photoshop.Instructions" },

    { credit, Iptc, Own, "Iptc.Application2.Credit" },
    { credit, Xmp, Mirror, "Xmp.photoshop.Credit" },

    { source, Iptc, Own, "Iptc.Application2.Source" },
    { source, Xmp, Mirror, "Xmp.photoshop.Source" },

    { serialNumberXMP, Xmp, Own, "Xmp.aux.SerialNumber" },
    { serialNumberXMP, Exif, Counterpart, "Exif.Photo.BodySerialNumber" },

    { lensXMP, Xmp, Own, "Xmp.aux.Lens" },
    { lensXMP, Exif, Counterpart, "Exif.Photo.LensModel" },

    { createDateXMP, Xmp, Own, "Xmp.xmp.CreateDate" },
    { createDateXMP, Exif, Counterpart, "Exif.Photo.DateTimeDigitized" },
    { createDateXMP, Iptc, Counterpart, "Iptc.Application2.DigitizationDate" },
    { createDateXMP, Iptc, Counterpart, "Iptc.Application2.DigitizationTime" },

    { modifyDateXMP, Xmp, Own, "Xmp.xmp.ModifyDate" },
    { modifyDateXMP, Exif, Counterpart, "Exif.Image.DateTime" },

    { createDatePhotoshopXMP, Xmp, Own, "Xmp.photoshop.DateCreated" },
    { createDatePhotoshopXMP, Exif, Counterpart, "Exif.Photo.DateTimeOriginal" },
    { createDatePhotoshopXMP, Iptc, Counterpart, "Iptc.Application2.DateCreated" },
    { createDatePhotoshopXMP, Iptc, Counterpart, "Iptc.Application2.TimeCreated" },

    { compression, Exif, Own, "Exif.Image.Compression" },
    { compression, Xmp, Mirror, "Xmp.tiff.Compression" },

    { documentName, Exif, Own, "Exif.Image.DocumentName" },

    // Photoshop keeps the resolution in its own resource too.
    { fxResolution, Exif, Own, "Exif.Image.XResolution" },
    { fxResolution, Xmp, Mirror, "Xmp.tiff.XResolution" },
    { fxResolution, PhotoshopResource, Counterpart, "0x03ed" },

    { fyResolution, Exif, Own, "Exif.Image.YResolution" },
    { fyResolution, Xmp, Mirror, "Xmp.tiff.YResolution" },
    { fyResolution, PhotoshopResource, Counterpart, "0x03ed" },

    { hostName, Exif, Own, "Exif.Image.HostComputer" },

    { primaryChromaticities, Exif, Own, "Exif.Image.PrimaryChromaticities" },
    { primaryChromaticities, Xmp, Mirror, "Xmp.tiff.PrimaryChromaticities" },

    { specialSensitivity, Exif, Own, "Exif.Photo.SpectralSensitivity" },
    { specialSensitivity, Xmp, Mirror, "Xmp.exif.SpectralSensitivity" },

    { sensitivityType, Exif, Own, "Exif.Photo.SensitivityType" },
    { sensitivityType, Xmp, Mirror, "Xmp.exifEX.SensitivityType" },
    { sensitivityType, Xmp, Mirror, "Xmp.exif.SensitivityType" },

    { standardOutputSensitivity, Exif, Own, "Exif.Photo.StandardOutputSensitivity" },
    { standardOutputSensitivity, Xmp, Mirror, "Xmp.exifEX.StandardOutputSensitivity" },
    { standardOutputSensitivity, Xmp, Mirror, "Xmp.exif.StandardOutputSensitivity" },

    { compressedBitsPerPixel, Exif, Own, "Exif.Photo.CompressedBitsPerPixel" },
    { compressedBitsPerPixel, Xmp, Mirror, "Xmp.exif.CompressedBitsPerPixel" },

    { maxApertureValue, Exif, Own, "Exif.Photo.MaxApertureValue" },
    { maxApertureValue, Xmp, Mirror, "Xmp.exif.MaxApertureValue" },

    { colorSpace, Exif, Own, "Exif.Photo.ColorSpace" },
    { colorSpace, Xmp, Mirror, "Xmp.exif.ColorSpace" },

    { lightSource, Exif, Own, "Exif.Photo.LightSource" },
    { lightSource, Xmp, Mirror, "Xmp.exif.LightSource" },

    { digitalZoomRatio, Exif, Own, "Exif.Photo.DigitalZoomRatio" },
    { digitalZoomRatio, Xmp, Mirror, "Xmp.exif.DigitalZoomRatio" },
};

// Rows in field order, each field's first its own place, under the key the
// field table gives it.
constexpr bool inFieldOrder()
{
    std::size_t row = 0;
    for (int f = 0; f < metadataFieldCount; ++f) {
        const auto field = MetadataField(f);
        if (row == std::size(rows) || rows[row].field != field || rows[row].holds != Holds::Own
            || rows[row].key != fieldInfo(field).key)
            return false;
        for (++row; row < std::size(rows) && rows[row].field == field; ++row) {
            if (rows[row].holds == Holds::Own)
                return false;
        }
    }
    return row == std::size(rows);
}
static_assert(inFieldOrder());

} // namespace fieldplaces_detail

// Every place of every field, in field order.
constexpr std::span<const FieldPlace> allFieldPlaces()
{
    return fieldplaces_detail::rows;
}

// Every place of the field, its own first.
constexpr std::span<const FieldPlace> placesOf(MetadataField field)
{
    const auto &rows = fieldplaces_detail::rows;
    const auto first = std::find_if(
        std::begin(rows), std::end(rows), [&](const FieldPlace &place) { return place.field == field; });
    const auto last
        = std::find_if(first, std::end(rows), [&](const FieldPlace &place) { return place.field != field; });
    return { first, last };
}

// The field whose own place key is; none for a key no field owns.
constexpr std::optional<MetadataField> fieldOwning(std::string_view key)
{
    for (const MetadataFieldInfo &info : metadataFields) {
        if (info.key == key)
            return MetadataField(&info - metadataFields.data());
    }
    return std::nullopt;
}

} // namespace engine
