// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/Container.h"

// A PGF file as the write and the rooms below see it: its metadata lives in
// a small PNG in its header's user data.
namespace engine::formats::pgf {

class PgfContainer final : public edits::Container
{
public:
    QString name(const QString &path) const override;
    bool opens(std::span<const std::uint8_t> file) const override;

    bool editsInPlace() const override { return true; }
    std::optional<edits::Splices> edit(const edits::ContainerEdit &edit) const override;
    bool editsFromMended() const override { return true; }
    void mendRebuild(edits::RebuiltBytes &rebuilt, const edits::RebuildMend &asked) const override;
    edits::TextsFound textsFound(const Exiv2::Image &image, std::span<const std::uint8_t> file,
        const edits::WriteAsked &asked) const override;
    bool keepsItsTexts() const override { return true; }
};

} // namespace engine::formats::pgf
