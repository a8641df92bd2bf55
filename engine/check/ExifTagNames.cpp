// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/ExifTagNames.h"

#include <algorithm>
#include <iterator>

namespace engine::check {

namespace {

using G = TagGroup;

// The TIFF, Exif and GPS standards' tags, as far as cameras, scanners and
// editors give them, and the tags the program writes.
constexpr TagName tagNames[] = {
    { G::Image, 0x000b, "ProcessingSoftware" },
    { G::Image, 0x00fe, "NewSubfileType", "kind of picture" },
    { G::Image, 0x0100, "ImageWidth", "picture's width" },
    { G::Image, 0x0101, "ImageLength", "picture's height" },
    { G::Image, 0x0102, "BitsPerSample" },
    { G::Image, 0x0103, "Compression" },
    { G::Image, 0x0106, "PhotometricInterpretation", "colour model" },
    { G::Image, 0x010d, "DocumentName", "document name" },
    { G::Image, 0x010e, "ImageDescription", "description" },
    { G::Image, 0x010f, "Make", "camera's make" },
    { G::Image, 0x0110, "Model", "camera's model" },
    { G::Image, 0x0111, "StripOffsets", "picture" },
    { G::Image, 0x0112, "Orientation" },
    { G::Image, 0x0115, "SamplesPerPixel" },
    { G::Image, 0x0116, "RowsPerStrip" },
    { G::Image, 0x0117, "StripByteCounts", "picture's size" },
    { G::Image, 0x011a, "XResolution", "horizontal resolution" },
    { G::Image, 0x011b, "YResolution", "vertical resolution" },
    { G::Image, 0x011c, "PlanarConfiguration" },
    { G::Image, 0x0128, "ResolutionUnit", "resolution's unit" },
    { G::Image, 0x0131, "Software" },
    { G::Image, 0x0132, "DateTime", "date modified" },
    { G::Image, 0x013b, "Artist" },
    { G::Image, 0x013c, "HostComputer", "computer" },
    { G::Image, 0x013d, "Predictor" },
    { G::Image, 0x013e, "WhitePoint", "white point" },
    { G::Image, 0x013f, "PrimaryChromaticities", "primary chromaticities" },
    { G::Image, 0x0140, "ColorMap", "colour table" },
    { G::Image, 0x0142, "TileWidth" },
    { G::Image, 0x0143, "TileLength", "tile height" },
    { G::Image, 0x0144, "TileOffsets", "picture" },
    { G::Image, 0x0145, "TileByteCounts", "picture's size" },
    { G::Image, 0x014a, "SubIFDs", "further pictures" },
    { G::Image, 0x0152, "ExtraSamples" },
    { G::Image, 0x0153, "SampleFormat" },
    { G::Image, 0x0201, "JPEGInterchangeFormat", "thumbnail" },
    { G::Image, 0x0202, "JPEGInterchangeFormatLength", "thumbnail's size" },
    { G::Image, 0x0211, "YCbCrCoefficients", "colour coefficients" },
    { G::Image, 0x0212, "YCbCrSubSampling", "colour subsampling" },
    { G::Image, 0x0213, "YCbCrPositioning", "colour positioning" },
    { G::Image, 0x0214, "ReferenceBlackWhite", "black and white points" },
    { G::Image, 0x02bc, "XMLPacket", "XMP" },
    { G::Image, 0x4746, "Rating" },
    { G::Image, 0x4749, "RatingPercent", "rating" },
    { G::Image, 0x8298, "Copyright" },
    { G::Image, 0x83bb, "IPTCNAA", "IPTC" },
    { G::Image, 0x8649, "ImageResources", "Photoshop resources" },
    { G::Image, 0x8769, "ExifTag", "link to its camera settings" },
    { G::Image, 0x8773, "InterColorProfile", "colour profile" },
    { G::Image, 0x8825, "GPSTag", "GPS position" },
    { G::Image, 0x9c9b, "XPTitle", "Windows title" },
    { G::Image, 0x9c9c, "XPComment", "Windows comment" },
    { G::Image, 0x9c9d, "XPAuthor", "Windows author" },
    { G::Image, 0x9c9e, "XPKeywords", "Windows keywords" },
    { G::Image, 0x9c9f, "XPSubject", "Windows subject" },
    { G::Image, 0xa431, "BodySerialNumber", "camera's serial number" },
    { G::Image, 0xc612, "DNGVersion", "DNG version" },
    { G::Image, 0xc614, "UniqueCameraModel", "camera's model" },
    { G::Image, 0xc62f, "CameraSerialNumber", "camera's serial number" },
    { G::Photo, 0x829a, "ExposureTime" },
    { G::Photo, 0x829d, "FNumber", "F number" },
    { G::Photo, 0x8822, "ExposureProgram" },
    { G::Photo, 0x8824, "SpectralSensitivity" },
    { G::Photo, 0x8827, "ISOSpeedRatings", "ISO" },
    { G::Photo, 0x8830, "SensitivityType" },
    { G::Photo, 0x8831, "StandardOutputSensitivity" },
    { G::Photo, 0x8832, "RecommendedExposureIndex" },
    { G::Photo, 0x9000, "ExifVersion", "Exif version" },
    { G::Photo, 0x9003, "DateTimeOriginal", "date taken" },
    { G::Photo, 0x9004, "DateTimeDigitized", "date digitized" },
    { G::Photo, 0x9010, "OffsetTime", "time zone of the date modified" },
    { G::Photo, 0x9011, "OffsetTimeOriginal", "time zone of the date taken" },
    { G::Photo, 0x9012, "OffsetTimeDigitized", "time zone of the date digitized" },
    { G::Photo, 0x9101, "ComponentsConfiguration", "colour components" },
    { G::Photo, 0x9102, "CompressedBitsPerPixel" },
    { G::Photo, 0x9201, "ShutterSpeedValue", "shutter speed" },
    { G::Photo, 0x9202, "ApertureValue", "aperture" },
    { G::Photo, 0x9203, "BrightnessValue", "brightness" },
    { G::Photo, 0x9204, "ExposureBiasValue", "exposure compensation" },
    { G::Photo, 0x9205, "MaxApertureValue", "largest aperture" },
    { G::Photo, 0x9206, "SubjectDistance" },
    { G::Photo, 0x9207, "MeteringMode" },
    { G::Photo, 0x9208, "LightSource" },
    { G::Photo, 0x9209, "Flash" },
    { G::Photo, 0x920a, "FocalLength" },
    { G::Photo, 0x9214, "SubjectArea" },
    { G::Photo, 0x927c, "MakerNote", "maker note" },
    { G::Photo, 0x9286, "UserComment", "user comment" },
    { G::Photo, 0x9290, "SubSecTime", "fraction of a second of the date modified" },
    { G::Photo, 0x9291, "SubSecTimeOriginal", "fraction of a second of the date taken" },
    { G::Photo, 0x9292, "SubSecTimeDigitized", "fraction of a second of the date digitized" },
    { G::Photo, 0xa000, "FlashpixVersion", "FlashPix version" },
    { G::Photo, 0xa001, "ColorSpace", "colour space" },
    { G::Photo, 0xa002, "PixelXDimension", "picture's width" },
    { G::Photo, 0xa003, "PixelYDimension", "picture's height" },
    { G::Photo, 0xa004, "RelatedSoundFile" },
    { G::Photo, 0xa005, "InteroperabilityTag", "link to its interoperability information" },
    { G::Photo, 0xa20e, "FocalPlaneXResolution", "sensor's horizontal resolution" },
    { G::Photo, 0xa20f, "FocalPlaneYResolution", "sensor's vertical resolution" },
    { G::Photo, 0xa210, "FocalPlaneResolutionUnit", "sensor's resolution unit" },
    { G::Photo, 0xa215, "ExposureIndex" },
    { G::Photo, 0xa217, "SensingMethod" },
    { G::Photo, 0xa300, "FileSource" },
    { G::Photo, 0xa301, "SceneType" },
    { G::Photo, 0xa302, "CFAPattern", "sensor's colour pattern" },
    { G::Photo, 0xa401, "CustomRendered", "custom rendering" },
    { G::Photo, 0xa402, "ExposureMode" },
    { G::Photo, 0xa403, "WhiteBalance" },
    { G::Photo, 0xa404, "DigitalZoomRatio" },
    { G::Photo, 0xa405, "FocalLengthIn35mmFilm", "focal length in 35 mm film" },
    { G::Photo, 0xa406, "SceneCaptureType" },
    { G::Photo, 0xa407, "GainControl" },
    { G::Photo, 0xa408, "Contrast" },
    { G::Photo, 0xa409, "Saturation" },
    { G::Photo, 0xa40a, "Sharpness" },
    { G::Photo, 0xa40b, "DeviceSettingDescription", "camera's settings" },
    { G::Photo, 0xa40c, "SubjectDistanceRange" },
    { G::Photo, 0xa420, "ImageUniqueID", "picture's unique ID" },
    { G::Photo, 0xa430, "CameraOwnerName", "camera owner's name" },
    { G::Photo, 0xa431, "BodySerialNumber", "camera's serial number" },
    { G::Photo, 0xa432, "LensSpecification", "lens specification" },
    { G::Photo, 0xa433, "LensMake", "lens make" },
    { G::Photo, 0xa434, "LensModel", "lens model" },
    { G::Photo, 0xa435, "LensSerialNumber", "lens serial number" },
    { G::Photo, 0xa500, "Gamma" },
    { G::GpsInfo, 0x0000, "GPSVersionID", "GPS version" },
    { G::GpsInfo, 0x0001, "GPSLatitudeRef", "latitude's hemisphere" },
    { G::GpsInfo, 0x0002, "GPSLatitude", "latitude" },
    { G::GpsInfo, 0x0003, "GPSLongitudeRef", "longitude's hemisphere" },
    { G::GpsInfo, 0x0004, "GPSLongitude", "longitude" },
    { G::GpsInfo, 0x0005, "GPSAltitudeRef", "altitude's reference" },
    { G::GpsInfo, 0x0006, "GPSAltitude", "altitude" },
    { G::GpsInfo, 0x0007, "GPSTimeStamp", "GPS time" },
    { G::GpsInfo, 0x0008, "GPSSatellites", "GPS satellites" },
    { G::GpsInfo, 0x0009, "GPSStatus", "GPS status" },
    { G::GpsInfo, 0x000a, "GPSMeasureMode", "GPS measure mode" },
    { G::GpsInfo, 0x000b, "GPSDOP", "GPS precision" },
    { G::GpsInfo, 0x000c, "GPSSpeedRef", "speed's unit" },
    { G::GpsInfo, 0x000d, "GPSSpeed", "speed" },
    { G::GpsInfo, 0x000e, "GPSTrackRef", "direction of motion's reference" },
    { G::GpsInfo, 0x000f, "GPSTrack", "direction of motion" },
    { G::GpsInfo, 0x0010, "GPSImgDirectionRef", "camera direction's reference" },
    { G::GpsInfo, 0x0011, "GPSImgDirection", "camera direction" },
    { G::GpsInfo, 0x0012, "GPSMapDatum", "map datum" },
    { G::GpsInfo, 0x0013, "GPSDestLatitudeRef", "destination's latitude hemisphere" },
    { G::GpsInfo, 0x0014, "GPSDestLatitude", "destination's latitude" },
    { G::GpsInfo, 0x0015, "GPSDestLongitudeRef", "destination's longitude hemisphere" },
    { G::GpsInfo, 0x0016, "GPSDestLongitude", "destination's longitude" },
    { G::GpsInfo, 0x0017, "GPSDestBearingRef", "destination's bearing reference" },
    { G::GpsInfo, 0x0018, "GPSDestBearing", "destination's bearing" },
    { G::GpsInfo, 0x0019, "GPSDestDistanceRef", "destination's distance unit" },
    { G::GpsInfo, 0x001a, "GPSDestDistance", "destination's distance" },
    { G::GpsInfo, 0x001b, "GPSProcessingMethod", "GPS processing method" },
    { G::GpsInfo, 0x001c, "GPSAreaInformation", "GPS area" },
    { G::GpsInfo, 0x001d, "GPSDateStamp", "GPS date" },
    { G::GpsInfo, 0x001e, "GPSDifferential", "GPS correction" },
    { G::GpsInfo, 0x001f, "GPSHPositioningError", "GPS position's error" },
    { G::Interoperability, 0x0001, "InteroperabilityIndex", "interoperability index" },
    { G::Interoperability, 0x0002, "InteroperabilityVersion", "interoperability version" },
};

// True only for the ASCII capitals A to Z. Digits, small letters and the bytes of any non-ASCII
// letter are not capitals, so splitIntoWords never starts a word at one of them.
bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Lowers a capital by the fixed distance between the two ASCII alphabets, so 'G' becomes 'g'. Any
// other char comes back unchanged.
char lower(char c)
{
    return isUpper(c) ? char(c + ('a' - 'A')) : c;
}

} // namespace

// Finds the row that a group word and a tag's name give, for example "Photo" and "FNumber" give
// the row of 0x829d. The match is exact and case-sensitive. An unknown group word or a name the
// table lacks gives nullopt.
std::optional<TagName> tagNamed(std::string_view group, std::string_view name)
{
    // Image is the default, so the word "Image" needs no branch of its own. Only the final else
    // turns away a word that is none of the four, so "Exif" or "image" returns nullopt before any
    // search.
    TagGroup wanted = G::Image;
    if (group == "Photo")
        wanted = G::Photo;
    else if (group == "GPSInfo")
        wanted = G::GpsInfo;
    else if (group == "Iop")
        wanted = G::Interoperability;
    else if (group != "Image")
        return std::nullopt;
    // A linear scan over the whole table, and the first matching row wins. A name needs its group
    // as well, since "BodySerialNumber" stands both in Image and in Photo.
    const auto found = std::find_if(std::begin(tagNames), std::end(tagNames),
        [&](const TagName &row) { return row.group == wanted && row.name == name; });
    // A copy of the matched row, or nullopt when no row has both the group and the name.
    return found != std::end(tagNames) ? std::optional<TagName>(*found) : std::nullopt;
}

// Finds a row by group and tag number. A number alone is not unique across groups: 0x0001 is
// GPSLatitudeRef in GpsInfo but InteroperabilityIndex in Interoperability, and 0x000b is
// ProcessingSoftware in Image but GPSDOP in GpsInfo.
std::optional<TagName> tagOf(TagGroup group, std::uint16_t tag)
{
    // The same linear first-match scan as tagNamed, keyed on the number instead of the name.
    const auto found = std::find_if(std::begin(tagNames), std::end(tagNames),
        [&](const TagName &row) { return row.group == group && row.tag == tag; });
    // Nullopt for a tag that is not in the table, so a caller must be ready to name a tag without
    // a row.
    return found != std::end(tagNames) ? std::optional<TagName>(*found) : std::nullopt;
}

// Gives the words to show for a tag. A row that has its own words uses them ("ExifTag" shows as
// "link to its camera settings"). A row without them gets its name split, so "ExposureTime" shows
// as "exposure time".
std::string wordsOf(const TagName &tag)
{
    // Only an empty words field sends the name through splitIntoWords. Any given words are used as
    // they stand, with no change of case.
    return tag.words.empty() ? splitIntoWords(tag.name) : std::string(tag.words);
}

// Turns a name run together in capitals into spaced words, lowering single capitals and keeping
// runs of capitals. For example, "FNumber" becomes "F number", "JPEGInterchangeFormat" becomes
// "JPEG interchange format", and "Gamma" becomes "gamma".
std::string splitIntoWords(std::string_view name)
{
    // Built one char at a time, with at most one space put before each char. The result holds
    // every char of the name, at most lowered, plus those spaces.
    std::string words;
    // Each char is judged only by itself and its two neighbours, so the loop needs no state beyond
    // the index.
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Digits and other non-letters are copied unchanged and never start a word. A capital
        // after a digit does start one, since a digit is not a capital, so "In35mmFilm" becomes
        // "in35mm film".
        const char c = name[i];
        // At the first char there is no neighbour before it, and it counts as not a capital. This
        // guard keeps name[i - 1] from reading before the start.
        const bool previousUpper = i > 0 && isUpper(name[i - 1]);
        // At the last char there is no neighbour after it, and both tests are false. This keeps
        // name[i + 1] from reading past the end, so a trailing capital run such as "ID" keeps its
        // case.
        const bool nextUpper = i + 1 < name.size() && isUpper(name[i + 1]);
        // The test for a small letter is ASCII a to z written inline. A char that is neither a
        // capital nor a small letter counts as neither, so a capital run followed by a digit stays
        // upper case.
        const bool nextLower = i + 1 < name.size() && name[i + 1] >= 'a' && name[i + 1] <= 'z';
        // A word starts at a capital after a small letter, and at the last
        // capital of a run that a small letter follows.
        if (i > 0 && isUpper(c) && (!previousUpper || nextLower))
            words += ' ';
        // A run of capitals stays as it is ("GPS", "ISO").
        words += isUpper(c) && !nextLower && (previousUpper || nextUpper) ? c : lower(c);
    }
    // An empty name gives an empty string. A single capital with no capital beside it is lowered:
    // "X" becomes "x".
    return words;
}

} // namespace engine::check
