// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/xmp/PropertyGroups.h"
#include "engine/walks/WalkBudget.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A packet edited in its own text: the properties a write changed
// replaced, added or removed where they stand, and every other byte kept
// (how each property is written, rdf:resource, empty items, namespaces
// and their spelling, the description's name, the toolkit's name, the
// comments and the layout), where the library's toolkit would write the
// whole packet anew from its values.
namespace engine::records::xmp {

// The packet's text with each property the write changed (its namespace as
// the library names it, and its name) edited where it stands to what is
// holds of it: a plain text in its element or attribute, any other value as
// a new element in the old one's place; a new property at the end of the
// description that holds its namespace, or of the first, the namespace
// declared on that description where it is not yet; a removed one taken
// out with the blanks before it, as often as the text gives it. The padding
// before the packet's end gives or takes what the text grew or shrank by,
// as far as it holds. Where the write emptied what it did not name, every
// property the text gives goes but those is holds, read by the toolkit or
// not. None where the text cannot be edited soundly: a packet the reading
// does not take, a changed property it gives twice, a value of a form this
// editing does not write. The edited text is not read again here: whoever
// writes it reads it back.
std::optional<std::string> editedPacket(std::string_view text, const PropertyGroups &is,
    std::vector<PropertyName> changed, bool emptied, walks::WalkBudget &budget);

} // namespace engine::records::xmp
