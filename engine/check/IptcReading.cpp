// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/IptcReading.h"

#include <algorithm>

namespace engine::check {

namespace {

bool onlyZeros(ByteSpan bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](Byte b) { return b == 0; });
}

bool isResourceSignature(const ByteView &bytes, std::uint64_t at)
{
    // The signatures the library and other readers take beside 8BIM.
    return bytes.holds("8BIM", at) || bytes.holds("PHUT", at) || bytes.holds("DCSR", at)
        || bytes.holds("AgHg", at) || bytes.holds("MeSa", at);
}

} // namespace

std::optional<std::vector<PhotoshopResource>> photoshopResources(ByteSpan bytes, ReadBudget &budget)
{
    const ByteView view(bytes);
    std::vector<PhotoshopResource> resources;
    std::uint64_t at = 0;
    while (at < view.size()) {
        if (!budget.spend(16))
            return std::nullopt;
        if (!isResourceSignature(view, at)) {
            if (onlyZeros(bytes.subspan(at)))
                break;
            return std::nullopt;
        }
        // A signature, a number, a name of an even length with its length
        // byte, then the data's size and the data, padded to even.
        const std::optional<std::uint16_t> id = view.u16(at + 4, Order::Big);
        const std::optional<std::uint8_t> nameLength = view.u8(at + 6);
        if (!id || !nameLength)
            return std::nullopt;
        const std::uint64_t sizeAt = at + 6 + ((std::uint64_t(*nameLength) + 2) & ~std::uint64_t(1));
        const std::optional<std::uint32_t> size = view.u32(sizeAt, Order::Big);
        const std::optional<ByteSpan> data = size ? view.span(sizeAt + 4, *size) : std::nullopt;
        if (!data)
            return std::nullopt;
        resources.push_back({ *id, *view.span(at + 7, *nameLength), *data });
        // The last block's padding may be left out.
        at = std::min(view.size(), sizeAt + 4 + *size + (*size & 1u));
    }
    return resources;
}

bool readDatasets(ByteSpan bytes, Datasets &into, ReadBudget &budget)
{
    constexpr Byte marker = 0x1c;
    const ByteView view(bytes);
    std::uint64_t at = 0;
    while (at < view.size()) {
        if (!budget.spend(16))
            return false;
        if (view.u8(at) != marker)
            return onlyZeros(bytes.subspan(at));
        const std::optional<std::uint8_t> record = view.u8(at + 1);
        const std::optional<std::uint8_t> number = view.u8(at + 2);
        const std::optional<std::uint16_t> length = view.u16(at + 3, Order::Big);
        if (!record || !number || !length)
            return false;
        std::uint64_t size = *length;
        std::uint64_t dataAt = at + 5;
        if (*length & 0x8000) {
            // An extended dataset: its length in as many bytes as the low
            // bits say, at most four.
            const std::uint64_t lengthBytes = *length & 0x7fff;
            const std::optional<ByteSpan> sizeBytes
                = lengthBytes <= 4 ? view.span(dataAt, lengthBytes) : std::nullopt;
            if (!sizeBytes)
                return false;
            size = 0;
            for (const Byte b : *sizeBytes)
                size = size << 8 | b;
            dataAt += lengthBytes;
        }
        const std::optional<ByteSpan> data = view.span(dataAt, size);
        if (!data || !budget.spend(size))
            return false;
        into[{ *record, *number }].push_back(*data);
        at = dataAt + size;
    }
    return true;
}

} // namespace engine::check
