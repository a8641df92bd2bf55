// SPDX-License-Identifier: GPL-3.0-or-later
// Writes and cleans copies of the given photos as a new user would (several
// values, one value of each group alone, the values with the rest emptied,
// then each group cleaned, then all) and says for each photo which
// of those writes left it as it was, and why: the count of photos a write
// leaves, to set beside what another writer refuses.

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>

namespace {

const QVariantMap values {
    { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") },
    { QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2019:07:14 09:30:05") },
    { QStringLiteral("Exif.GPSInfo.GPSLatitude"), 48.8584 },
    { QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N") },
    { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zürich") },
    { QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("\"Smith, John\", Alps") },
    { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm f/1.8") },
    { QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("A new comment") },
    { QStringLiteral("Exif.Image.Copyright"), QStringLiteral("A new copyright") },
};

// One value of one group alone, as a user most often writes.
const QVariantMap artist { { QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ada Lovelace") } };
const QVariantMap city { { QStringLiteral("Iptc.Application2.City"), QStringLiteral("Zürich") } };
const QVariantMap lens { { QStringLiteral("Xmp.aux.Lens"), QStringLiteral("50mm f/1.8") } };

// The writes (the values, one group's value alone, the values with the rest
// emptied), then each clean: of the Exif, the orientation, the position,
// the comment, the IPTC, the XMP, and all of them.
struct Step
{
    const char *name;
    std::array<bool, 6> clean;
    const QVariantMap *written = nullptr;
    bool empty = false;
};
const Step steps[] = {
    { "write", {}, &values },
    { "write artist", {}, &artist },
    { "write city", {}, &city },
    { "write lens", {}, &lens },
    { "write emptying the rest", {}, &values, true },
    { "clean exif", { true, false, false, false, false, false } },
    { "clean orientation", { false, true, false, false, false, false } },
    { "clean gps", { false, false, true, false, false, false } },
    { "clean comment", { false, false, false, true, false, false } },
    { "clean iptc", { false, false, false, false, true, false } },
    { "clean xmp", { false, false, false, false, false, true } },
    { "clean all", { true, true, true, true, true, true } },
};

bool run(const MetadataOperation &operation, const Step &step, const QString &path, Shortfalls *shortfalls)
{
    const std::array<bool, 6> &c = step.clean;
    if (step.written)
        return operation.setMetadata(path, *step.written, step.empty, {}, shortfalls);
    return operation.clearMetadata(path, c[0], c[1], c[2], c[3], c[4], c[5], {}, shortfalls);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const MetadataOperation operation(engine::check::refusal);
    QTemporaryDir folder;
    // Where the written copies stay, a folder per step, for a second reader,
    // when it is given.
    const QString keep = qEnvironmentVariable("CALVORN_TRIAL_KEEP");
    // Whether what each step did not get, as the result screen lists it, is
    // listed too.
    const bool listShortfalls = qEnvironmentVariableIsSet("CALVORN_TRIAL_SHORTFALLS");
    QTextStream out(stdout);
    int photos = 0;
    int left = 0;
    for (int i = 1; i < argc; ++i) {
        const QString original = QString::fromLocal8Bit(argv[i]);
        ++photos;
        QStringList failed;
        QStringList listed;
        for (const Step &step : steps) {
            const QLatin1String name(step.name);
            const QString copy = folder.filePath(QFileInfo(original).fileName());
            QFile::remove(copy);
            QFile::copy(original, copy);
            QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            Shortfalls shortfalls;
            if (!run(operation, step, copy, &shortfalls)) {
                failed << QStringLiteral("%1: %2").arg(name, MetadataOperation::lastFailure());
                continue;
            }
            for (const Shortfall &shortfall : listShortfalls ? shortfalls : Shortfalls())
                listed << QStringLiteral("%1: %2 %3").arg(name, shortfall.key, shortfall.reason);
            if (!keep.isEmpty() && QDir(keep).mkpath(name))
                QFile::copy(
                    copy, QDir(keep).filePath(name + QLatin1Char('/') + QFileInfo(original).fileName()));
        }
        if (!failed.isEmpty())
            ++left;
        if (!failed.isEmpty() || !listed.isEmpty())
            out << original << "\n    " << (failed + listed).join(QStringLiteral("\n    ")) << "\n";
        out.flush();
    }
    out << left << " of " << photos << " photos left by at least one write\n";
    return 0;
}
