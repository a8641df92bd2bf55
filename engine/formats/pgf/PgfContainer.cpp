// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/pgf/PgfContainer.h"

#include "engine/formats/pgf/PgfInPlace.h"
#include "engine/formats/pgf/PgfUserData.h"
#include "engine/formats/png/PngExif.h"
#include "engine/walks/ByteCursor.h"

namespace engine::formats::pgf {

QString PgfContainer::name(const QString &) const
{
    return QStringLiteral("PGF");
}

bool PgfContainer::opens(std::span<const std::uint8_t> file) const
{
    return walks::ByteCursor(file).startsWith("PGF");
}

std::optional<edits::Splices> PgfContainer::edit(const edits::ContainerEdit &edit) const
{
    return pgfEditedInPlace(edit);
}

void PgfContainer::mendRebuild(edits::RebuiltBytes &rebuilt, const edits::RebuildMend &asked) const
{
    takeWhatOnlyOthersRead(rebuilt, asked);
    // The library writes the new metadata image but leaves the old one
    // behind it, where readers expect the picture.
    rebuilt.mend(withoutStalePgfUserData(rebuilt.data(), rebuilt.size(), pgfUserData(asked.original)));
}

edits::TextsFound PgfContainer::textsFound(
    const Exiv2::Image &image, std::span<const std::uint8_t> file, const edits::WriteAsked &asked) const
{
    // The texts of the small PNG that holds the metadata, which the library
    // leaves out when it writes that PNG anew.
    const QByteArray png = pgfUserData(file);
    return png::findPngTexts(reinterpret_cast<const Exiv2::byte *>(png.constData()), long(png.size()),
        png::pngTextEditOf(image, asked, true));
}

} // namespace engine::formats::pgf
