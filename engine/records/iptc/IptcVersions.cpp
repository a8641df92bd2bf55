// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/iptc/IptcVersions.h"

#include "engine/records/iptc/IptcInPlace.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace engine::bridge {

// Both streams are split into datasets first, and the made stream is returned unchanged when
// either fails to split or the made one holds none. The old stream's version datasets are gathered
// per record. The result is built from the made stream's bytes before its first dataset, then its
// datasets in order, then its bytes after the last dataset.
QByteArray withVersionsKept(std::span<const std::uint8_t> old, const QByteArray &made)
{
    const std::span<const std::uint8_t> madeBytes(
        reinterpret_cast<const std::uint8_t *>(made.constData()), std::size_t(made.size()));
    const std::optional<std::vector<IptcDataset>> was = iptcDatasetsOf(old);
    const std::optional<std::vector<IptcDataset>> now = iptcDatasetsOf(madeBytes);
    if (!was || !now || now->empty())
        return made;
    // The records the old stream held, with its versions' bytes.
    std::map<std::uint8_t, QByteArray> versions;
    for (const IptcDataset &dataset : *was) {
        // Every record the old stream held gets an entry, even one with no version dataset. For
        // such a record, the made stream's versions are dropped and nothing takes their place.
        QByteArray &kept = versions[dataset.record];
        if (dataset.number == 0)
            kept.append(reinterpret_cast<const char *>(old.data() + dataset.at), qsizetype(dataset.length));
    }
    QByteArray kept = made.left(qsizetype(now->front().at));
    std::set<std::uint8_t> opened;
    for (const IptcDataset &dataset : *now) {
        const auto held = versions.find(dataset.record);
        // The insert succeeds only on a record's first dataset in the made stream, so the old
        // versions go in once, ahead of that record's other datasets.
        if (opened.insert(dataset.record).second && held != versions.end())
            kept.append(held->second);
        if (dataset.number == 0 && held != versions.end())
            continue;
        kept.append(made.mid(qsizetype(dataset.at), qsizetype(dataset.length)));
    }
    const IptcDataset &last = now->back();
    return kept.append(made.mid(qsizetype(last.at + last.length)));
}

} // namespace engine::bridge
