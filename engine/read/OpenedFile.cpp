// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/read/OpenedFile.h"

#include "engine/edits/FailureWords.h"
#include "engine/edits/LibraryCalls.h"
#include "engine/formats/Containers.h"
#include "engine/formats/jpeg/JpegHead.h"
#include "engine/records/exif/ExifTagRules.h"
#include "engine/records/xmp/ToolkitCost.h"
#include "platform/ImageIO.h"
#include "platform/RegularFile.h"
#include "platform/XmpToolkit.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <sys/stat.h>

namespace engine::read {

using namespace engine::edits;
using namespace engine::records::exif;
using namespace engine::records::xmp;
using namespace engine::walks;

namespace {

// Why the library should not read the image's file, counted from its
// bytes; none where it reads them in time and memory in proportion to them.
std::optional<std::string> beyondTheLibrary(const Exiv2::Image &image, WalkBudget &budget)
{
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        return std::nullopt;
    Exiv2::IoCloser closer(io);
    const std::optional<std::string> beyond = formats::beyondTheLibrary(
        std::span<const Exiv2::byte>(io.mmap(), std::size_t(io.size())), formats::imageKind(image), budget);
    io.munmap();
    return beyond;
}

// The file is handed to the library only where the library reads it in
// time and memory in proportion to its bytes.
void requireWithinTheLibrary(Exiv2::Image &image, WalkBudget &budget)
{
    if (const std::optional<std::string> beyond = beyondTheLibrary(image, budget))
        failInWords("the file is left unread: " + *beyond);
}

// The library reads the file; where it cannot, and the format's room mends
// what it could not read as other readers take it, it reads the mended
// metadata instead.
void readThroughTheLibrary(Exiv2::Image &image)
{
    try {
        platform::XmpToolkit::readMetadata(image);
    } catch (const Exiv2::AnyError &) {
        QByteArray mended;
        readFileBytes(image, [&](const Exiv2::byte *data, long size) {
            if (data)
                mended = formats::containerOf(image).mendedForTheLibrary(
                    std::span<const Exiv2::byte>(data, std::size_t(std::max(size, 0L))));
        });
        if (mended.isNull())
            throw;
        const Exiv2::Image::AutoPtr copy = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(mended.constData()), long(mended.size()));
        platform::XmpToolkit::readMetadata(*copy);
        // As read, rather than through the library's setters, which would
        // parse the XMP packet again.
        image.exifData() = copy->exifData();
        image.iptcData() = copy->iptcData();
        image.xmpData() = copy->xmpData();
        image.xmpPacket() = copy->xmpPacket();
        image.setComment(copy->comment());
        image.setByteOrder(copy->byteOrder());
    }
}

} // namespace

void readMetadataOf(Exiv2::Image &image, WalkBudget &budget)
{
    requireWithinTheLibrary(image, budget);
    const records::xmp::FileBeingRead file(budget);
    withTheLibrarysReason("the library could not read the file", [&] {
        readThroughTheLibrary(image);
        // What the library's reading of the format leaves out, read whole.
        readFileBytes(image, [&](const Exiv2::byte *data, long size) {
            if (data)
                formats::containerOf(image).readWhole(
                    image, std::span<const Exiv2::byte>(data, std::size_t(std::max(size, 0L))));
        });
    });
    file.addKeptValues(image.xmpData());
}

std::string pathBytes(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

bool libraryMayRead(const Exiv2::Image &image)
{
    records::xmp::gateTheToolkit();
    WalkBudget budget = WalkBudget::forFile(std::size_t(image.io().size()));
    return !beyondTheLibrary(image, budget);
}

platform::SupportedImages::OpenedFile openForReading(const QString &path)
{
    platform::SupportedImages::OpenedFile opened = platform::SupportedImages::openFile(path, pathBytes(path));
    WalkBudget budget = WalkBudget::forFile(opened.image->io().size());
    readMetadataOf(*opened.image, budget);
    return opened;
}

ShownFile openForShowing(const QString &path, std::optional<QSize> *pixelSize)
{
    const std::string name = pathBytes(path);
    QString reason;
    std::optional<platform::RegularFile> file = platform::RegularFile::open(path, &reason);
    if (!file)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, name, reason.toStdString());
    struct stat st = {};
    if (::fstat(file->descriptor(), &st) != 0)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    ShownFile shown { formats::jpeg::jpegHead(file->descriptor(), std::uint64_t(st.st_size)), std::nullopt,
        {} };
    if (pixelSize) {
        if (!shown.head.empty())
            *pixelSize = platform::ImageIO::jpegFrameSize(shown.head.data(), qint64(shown.head.size()));
        if (!*pixelSize)
            *pixelSize = platform::ImageIO::pixelSize(*file, path, libraryMayRead, formats::decoderMayRead);
    }
    if (shown.head.empty()) {
        // The image reads through the descriptor the file holds.
        Exiv2::Image::AutoPtr image = platform::SupportedImages::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(file->reopenPath().toStdString())), name);
        shown.file.emplace(std::move(*file), image);
        shown.image.reset(shown.file->image.release());
    } else {
        shown.image.reset(platform::SupportedImages::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(shown.head.data(), long(shown.head.size()))), name)
                              .release());
    }
    // The budget of the whole file, as its reading spends it.
    WalkBudget budget = WalkBudget::forFile(std::size_t(st.st_size));
    readMetadataOf(*shown.image, budget);
    return shown;
}

} // namespace engine::read
