// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a photo through the whole write as a batch makes it:
// opened, several values of every group set, what the library's rebuild
// loses kept, the written file checked against the original, and the
// original replaced, in a folder of its own; then the written file (or the
// input, where the write left it) cleaned of groups its first byte chooses,
// into a copy. The walks' targets reach each walk alone; this one reaches
// what only a write reaches: the comparison of what a write kept with what
// it read (a maker note before and after, the numbers the write moved).
#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"
#include "engine/write/FileReplace.h"
#include "platform/Exiv2Setup.h"
#include "platform/LibraryLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

const QVariantMap &severalValues()
{
    static const QVariantMap values { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Someone") },
        { QStringLiteral("Exif.Image.Copyright"), QStringLiteral("Someone's") },
        { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2021:06:01 10:20:30") },
        { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("Some comment") },
        { QStringLiteral("Exif.Image.Orientation"), qint64(6) },
        { QStringLiteral("Exif.GPSInfo.GPSLatitude"), 48.85 },
        { QStringLiteral("Exif.GPSInfo.GPSLongitude"), -2.35 },
        { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Somewhere") },
        { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("one, two, three") },
        { QStringLiteral("Xmp.dc.title"), QStringLiteral("A title") },
        { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("Some lens") } };
    return values;
}

bool place(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    initializeExiv2();
    // The decoders' complaints about damaged files stay off the console.
    static const bool quiet = (platform::LibraryLog::install(), true);
    (void)quiet;
    // One folder for the whole run: each input takes the same name in it.
    static const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("photo"));
    if (!folder.isValid() || !place(path, data, size))
        return 0;
    const MetadataOperation operation(engine::check::refusal);
    operation.setMetadata(path, severalValues(), false);
    // Which groups the clean takes, from the input's first byte.
    const uint8_t groups = size == 0 ? 63 : uint8_t(1 + data[0] % 63);
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy"));
    operation.clearMetadata(path, groups & 1, groups & 2, groups & 4, groups & 8, groups & 16, groups & 32,
        [&copy](const engine::write::SplicedContent &content, QString *written) {
            const int fd
                = ::open(QFile::encodeName(copy).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool done = fd >= 0 && engine::write::writeSpliced(fd, copy, content);
            if (fd >= 0)
                ::close(fd);
            *written = copy;
            return done ? QString() : QStringLiteral("the copy could not be written");
        });
    QFile::remove(path);
    QFile::remove(copy);
    return 0;
}
