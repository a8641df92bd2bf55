// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/WriteRequest.h"
#include "engine/edits/ClearChoices.h"

#include <QVariantMap>

// What the user asked of a write or a clean, handed to the check of the
// whole written file as the user gave it: the values named by their keys,
// with their values or their removal, whether the write empties the rest,
// and the groups a clean takes. Nothing of what the writing did goes into
// it: the check turns it into what may differ through its own tables.
namespace engine::write {

check::WriteRequest writeRequest(const QVariantMap &values, bool empty);
check::WriteRequest cleanRequest(const edits::ClearChoices &clear);

} // namespace engine::write
