// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/formats/pgf/PgfContainer.h"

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

} // namespace engine::formats::pgf
