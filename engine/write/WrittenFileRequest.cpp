// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/write/WrittenFileRequest.h"

namespace engine::write {

using namespace engine::edits;

check::WriteRequest writeRequest(const QVariantMap &values, bool empty)
{
    check::WriteRequest request;
    request.emptiesTheRest = empty;
    // A QVariantMap iterates in key order, so the values come out sorted by key.
    for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
        // The key and any value go over as UTF-8; an invalid QVariant leaves the value nullopt.
        check::RequestedValue named { value.key().toStdString(), std::nullopt };
        // A null value removes the key.
        if (value->isValid())
            named.value = value->toString().toUtf8().toStdString();
        request.values.push_back(std::move(named));
    }
    return request;
}

check::WriteRequest cleanRequest(const ClearChoices &clear)
{
    check::WriteRequest request;
    // Brace initialisation is positional: each choice lands in clean's member at the same
    // position.
    request.clean = { clear.exif, clear.orientation, clear.gps, clear.comment, clear.iptc, clear.xmp };
    return request;
}

} // namespace engine::write
