// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/edits/ContainerEdit.h"

#include <optional>

// A PGF file edited where it stands: its metadata is a small PNG in its
// header's user data, which is edited in place as a PNG is (only the
// chunks of the groups the write names change, taken from the rebuild's
// user data, and a clear's comment texts go; its other texts, which the
// library leaves out of the PNG it makes anew, stay), and the header's
// size follows it. The picture stays
// byte for byte.
namespace engine::formats::pgf {

// The edit's splices; none where the header or its user data do not read.
std::optional<edits::Splices> pgfEditedInPlace(const edits::ContainerEdit &edit);

} // namespace engine::formats::pgf
