// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/ExifInventory.h"
#include "engine/check/FileLayout.h"
#include "engine/check/RequestedChanges.h"
#include "engine/check/XmpReading.h"

#include <optional>
#include <string>

// The original's IPTC and XMP beside the written file's, where a request
// lets them change: every dataset and every property it does not name
// reads the same (the same values, as often, a sequence's in its order),
// and so does every Photoshop resource beside the IPTC's own, in every
// format. A group the check cannot read whole is refused where it differs,
// as what was not read may have changed.
namespace engine::check {

std::optional<std::string> groupsDifference(const FileLayout &was, const ExifInventory &wasExif,
    const FileLayout &is, const ExifInventory &isExif, const RequestedChanges &changes, XmpReadings &xmp,
    ReadBudget &budget);

} // namespace engine::check
