// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <span>

// A write's result as changes over the original's bytes: each splice puts
// its bytes in place of the original's range [at, at + length); an empty
// range inserts them there, and a splice of no bytes takes the range away.
// The finished file is the original with every splice made and every range
// no splice names as it stands, so a write holds only the bytes it changes,
// never a second copy of the file.
namespace engine::write {

struct Splice
{
    std::uint64_t at = 0;
    std::uint64_t length = 0;
    QByteArray bytes;
};

class Splices
{
    // Where a splice stands among those at one place: the inserts there in
    // the order they were added, then the one range that starts there.
    struct Place
    {
        std::uint64_t at = 0;
        std::uint64_t order = 0;
        auto operator<=>(const Place &) const = default;
    };
    using Placed = std::map<Place, Splice>;

public:
    // The splices in the order of the places they change.
    class List
    {
    public:
        class Iterator
        {
        public:
            explicit Iterator(Placed::const_iterator at)
                : m_at(at)
            { }
            const Splice &operator*() const { return m_at->second; }
            const Splice *operator->() const { return &m_at->second; }
            Iterator &operator++()
            {
                ++m_at;
                return *this;
            }
            bool operator==(const Iterator &) const = default;

        private:
            Placed::const_iterator m_at;
        };
        explicit List(const Placed &placed)
            : m_placed(placed)
        { }
        Iterator begin() const { return Iterator(m_placed.begin()); }
        Iterator end() const { return Iterator(m_placed.end()); }
        std::size_t size() const { return m_placed.size(); }

    private:
        const Placed &m_placed;
    };

    explicit Splices(std::uint64_t originalSize)
        : m_originalSize(originalSize)
    { }
    // The finished file written whole: one splice over all of the original.
    static Splices replacingAll(std::uint64_t originalSize, QByteArray finished);

    // Adds a splice, in time growing with the logarithm of those added (in
    // constant time after the last), so that a write of one splice for each
    // of a hundred thousand pieces takes time in proportion to them; false,
    // adding nothing, where its range lies past the original's end or
    // overlaps a range another splice names. Inserts at one place keep the
    // order they were added in, before a range that starts there.
    bool add(std::uint64_t at, std::uint64_t length, QByteArray bytes);

    // In the order of the places they change.
    List list() const { return List(m_splices); }
    bool empty() const { return m_splices.empty(); }
    std::uint64_t originalSize() const { return m_originalSize; }
    std::uint64_t finishedSize() const;

    // The finished file's bytes, for what must hold them whole.
    QByteArray applied(std::span<const std::uint8_t> original) const;

    // The finished file as changes over the original: one splice over the
    // stretch between what both begin and end with (none where they are
    // the same), so that what they share is copied from the original's
    // file rather than written from memory.
    static Splices between(std::span<const std::uint8_t> original, std::span<const std::uint8_t> finished);

private:
    static constexpr std::uint64_t rangeOrder = ~std::uint64_t(0);

    std::uint64_t m_originalSize = 0;
    std::uint64_t m_inserts = 0;
    Placed m_splices;
};

} // namespace engine::write
