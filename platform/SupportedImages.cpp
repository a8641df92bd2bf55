// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SupportedImages.h"

#include "platform/Exiv2Setup.h"

#include <QFile>
#include <QStringDecoder>

#include <exiv2/error.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/matroskavideo.hpp>
#include <exiv2/quicktimevideo.hpp>
#include <exiv2/riffvideo.hpp>
#include <exiv2/webpimage.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace platform::SupportedImages {

namespace {

// The library's number for ASF, whose header does not build on its own.
constexpr int asfType = 24;

constexpr std::array supportedTypes {
    Exiv2::ImageType::jpeg,
    Exiv2::ImageType::exv,
    Exiv2::ImageType::cr2,
    Exiv2::ImageType::tiff,
    Exiv2::ImageType::webp,
    Exiv2::ImageType::orf,
    Exiv2::ImageType::png,
    Exiv2::ImageType::pgf,
    Exiv2::ImageType::psd,
    Exiv2::ImageType::jp2,
};

std::string typeName(int type)
{
    switch (type) {
    case Exiv2::ImageType::eps:
        return "EPS";
    case Exiv2::ImageType::bmff:
        return "BMFF";
    case Exiv2::ImageType::crw:
        return "CRW";
    case Exiv2::ImageType::mrw:
        return "MRW";
    case Exiv2::ImageType::raf:
        return "RAF";
    case Exiv2::ImageType::rw2:
        return "RW2";
    case Exiv2::ImageType::xmp:
        return "XMP sidecar";
    case Exiv2::ImageType::gif:
        return "GIF";
    case Exiv2::ImageType::bmp:
        return "BMP";
    case Exiv2::ImageType::tga:
        return "TGA";
    case Exiv2::ImageType::qtime:
        return "QuickTime";
    case Exiv2::ImageType::riff:
        return "RIFF";
    case Exiv2::ImageType::mkv:
        return "Matroska";
    case asfType:
        return "ASF";
    default:
        return "another kind of";
    }
}

// Whether the bytes read as text (what a text editor saved, in ASCII or
// UTF-8) rather than as any picture's header.
bool isText(const QByteArray &head)
{
    // The last character may be cut in two where the head ends.
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8.decode(head.left(std::max<qsizetype>(0, head.size() - 3)));
    return !utf8.hasError() && !head.isEmpty() && std::all_of(head.begin(), head.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    });
}

// Why a file of no type the library detects is none: what its first bytes
// say it is.
std::string noTypeWords(const std::string &name)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(name)));
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(512) : QByteArray();
    // A TIFF of 8-byte offsets, which the library does not read.
    if (head.startsWith(QByteArrayLiteral("II\x2b\x00")) || head.startsWith(QByteArrayLiteral("MM\x00\x2b")))
        return "this kind of TIFF (BigTIFF) is not supported";
    if (file.isOpen() && head.isEmpty())
        return "the file is empty";
    if (isText(head))
        return "the file holds text, not a photo";
    return "the file is damaged, or is not a photo: it begins as no photo does";
}

// A JPEG 2000 of another kind than the plain one (an extended JPX, a
// compound JPM), which its file type box names, and the library reads
// only the plain one's.
std::optional<std::string> otherJpeg2000Kind(Exiv2::BasicIo &io)
{
    // The signature box of 12 bytes, then the file type box: its length,
    // its name and its brand.
    Exiv2::byte head[24] = {};
    if (io.open() != 0)
        return std::nullopt;
    const long read = io.read(head, sizeof head);
    io.close();
    if (read != long(sizeof head) || std::memcmp(head + 16, "ftyp", 4) != 0)
        return std::nullopt;
    const std::string brand(reinterpret_cast<const char *>(head + 20), 4);
    if (brand == "jp2 ")
        return std::nullopt;
    if (brand == "jpx " || brand == "jpm ")
        return "this kind of JPEG 2000 (" + QString::fromLatin1(brand.c_str(), 3).toUpper().toStdString()
            + ") is not supported";
    return std::string("this kind of JPEG 2000 is not supported");
}

// The refusal is said in a photographer's words, as every error of the
// code kerErrorMessage is (see engine/edits/FailureWords.h).
[[noreturn]] void refuse(int type, const std::string &name)
{
    if (type == Exiv2::ImageType::none)
        throw Exiv2::Error(Exiv2::kerErrorMessage, noTypeWords(name));
    throw Exiv2::Error(
        Exiv2::kerErrorMessage, "it holds " + typeName(type) + " data, a kind of file that is not supported");
}

} // namespace

bool isSupported(int exiv2ImageType)
{
    return std::find(supportedTypes.begin(), supportedTypes.end(), exiv2ImageType) != supportedTypes.end();
}

int requireSupported(Exiv2::BasicIo &io, const std::string &name)
{
    initializeExiv2();
    // Detection reads a few bytes of magic per format; it parses nothing.
    const int type = Exiv2::ImageFactory::getType(io);
    if (!isSupported(type))
        refuse(type, name);
    return type;
}

Exiv2::Image::AutoPtr open(Exiv2::BasicIo::AutoPtr io, const std::string &name)
{
    initializeExiv2();
    // The library detects the type as requireSupported does and makes an
    // image of it without parsing anything yet: the type is checked before
    // anything else reads the file, with one detection rather than two.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (image.get() == nullptr)
        refuse(Exiv2::ImageType::none, name);
    if (!isSupported(image->imageType()))
        refuse(image->imageType(), name);
    if (image->imageType() == Exiv2::ImageType::jp2) {
        if (const std::optional<std::string> kind = otherJpeg2000Kind(image->io()))
            throw Exiv2::Error(Exiv2::kerErrorMessage, *kind);
    }
    return image;
}

OpenedFile openFile(const QString &path, const std::string &name)
{
    QString reason;
    std::optional<RegularFile> file = RegularFile::open(path, &reason);
    if (!file)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, name, reason.toStdString());
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(file->reopenPath().toStdString()));
    Exiv2::Image::AutoPtr image = open(std::move(io), name);
    return OpenedFile(std::move(*file), image);
}

} // namespace platform::SupportedImages
