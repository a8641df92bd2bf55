// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/WriteAsked.h"
#include "engine/walks/WalkBudget.h"

#include <QByteArray>

#include <exiv2/image.hpp>

#include <cstdint>
#include <span>

// The file the library rebuilt from the edited metadata, where no editor
// edits it where it stands, as the mends of what the library leaves behind
// change it: each mend gives the whole file anew, or nothing where it
// changed nothing.
namespace engine::edits {

class RebuiltBytes
{
public:
    explicit RebuiltBytes(std::span<std::uint8_t> written)
        : m_data(written.data())
        , m_size(long(written.size()))
    { }

    std::uint8_t *data() const { return m_data; }
    long size() const { return m_size; }
    std::span<std::uint8_t> bytes() const { return { m_data, std::size_t(m_size) }; }
    // The mend's result takes the file's place; a null one leaves it.
    void mend(QByteArray result)
    {
        if (result.isNull())
            return;
        m_owned = std::move(result);
        m_data = reinterpret_cast<std::uint8_t *>(m_owned.data());
        m_size = long(m_owned.size());
    }
    // The bytes a mend made, for the write to keep; null where none did.
    QByteArray takeOwned() { return std::move(m_owned); }

private:
    QByteArray m_owned;
    std::uint8_t *m_data = nullptr;
    long m_size = 0;
};

// What a format's mends of the library's rebuild read.
struct RebuildMend
{
    // The edited metadata the library wrote.
    const Exiv2::Image &image;
    // The file as it was read.
    std::span<const std::uint8_t> original;
    const WriteAsked &asked;
    // The XMP was read from where the library does not look for it, and goes
    // from there.
    bool xmpFromElsewhere = false;
    walks::WalkBudget &budget;
};

} // namespace engine::edits
