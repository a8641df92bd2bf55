// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/photoshop/ResourceBlock.h"

#include "engine/edits/ContainerEdit.h"

#include <QtEndian>

namespace engine::records::photoshop {

using namespace engine::edits;
using namespace engine::walks;

namespace {

// Big-endian four-byte size, then the data, then one zero byte when the size is odd. For example,
// "abc" gives 00 00 00 03 'a' 'b' 'c' 00, eight bytes.
QByteArray sizedData(const QByteArray &data)
{
    char size[4];
    qToBigEndian(quint32(data.size()), size);
    QByteArray bytes(size, 4);
    bytes.append(data);
    if (data.size() & 1)
        bytes.append('\0');
    return bytes;
}

} // namespace

// Four-byte mark, id in big-endian, a zero name length with its pad byte, then the sized data. For
// example, five data bytes make a record of 4+2+2+4+5+1 = 18 bytes.
QByteArray resourceRecord(std::uint16_t id, const QByteArray &data)
{
    QByteArray record("8BIM", 4);
    record.append(char(id >> 8)).append(char(id & 0xff));
    record.append('\0').append('\0'); // an empty name, padded to an even size
    return record.append(sizedData(data));
}

// Added resources go in before the first kept resource whose id is higher, so edit.added must be
// sorted by id for the block to stay in id order. A replaced index holding data keeps the record
// up to its size field, which starts four bytes before its data, and gets the new data. A replaced
// index holding none drops the record.
QByteArray editedResourceBlock(
    std::span<const std::uint8_t> block, const std::vector<Resource> &resources, const ResourceEdit &edit)
{
    QByteArray edited;
    std::size_t added = 0;
    const auto addBefore = [&](std::uint16_t id) {
        for (; added < edit.added.size() && edit.added[added].first < id; ++added)
            edited.append(resourceRecord(edit.added[added].first, edit.added[added].second));
    };
    std::size_t from = 0;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource &resource = resources[i];
        addBefore(resource.id);
        const auto replaced = edit.replaced.find(i);
        if (replaced == edit.replaced.end()) {
            edited.append(edits::stretchOf(block, resource.at, resource.next));
        } else if (replaced->second) {
            edited.append(edits::stretchOf(block, resource.at, resource.start - 4));
            edited.append(sizedData(*replaced->second));
        }
        from = resource.next;
    }
    // Added resources whose id is 0xffff or past it go last, after which the bytes past the last
    // record (padding) are kept as they were.
    addBefore(0xffff);
    for (; added < edit.added.size(); ++added)
        edited.append(resourceRecord(edit.added[added].first, edit.added[added].second));
    return edited.append(edits::stretchOf(block, from, block.size()));
}

} // namespace engine::records::photoshop
