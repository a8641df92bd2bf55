// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/ExifInventory.h"
#include "engine/check/FileLayout.h"
#include "engine/check/WriteRequest.h"

#include <optional>
#include <string>

// The original's IPTC and XMP beside the written file's, where a write may
// change them but names what it changes: every dataset and every property
// it did not name reads the same (the same values, as often, a sequence's
// in its order), and so does every Photoshop resource beside the IPTC. A
// group the check cannot read whole is refused, as what was not read may
// have changed. A format whose groups the check does not find apart from
// its texts (a PNG's) is compared as its parts are.
namespace engine::check {

std::optional<std::string> groupsDifference(const FileLayout &was, const ExifInventory &wasExif,
    const FileLayout &is, const ExifInventory &isExif, const WriteRequest &request, ReadBudget &budget);

} // namespace engine::check
