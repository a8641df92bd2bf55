// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/check/FieldCopies.h"
#include "engine/check/WriteRequest.h"

#include <optional>
#include <string>

// The proof that a write's asked values read as asked wherever readers find
// them: every copy of a named field that read the same as the field in the
// original (a date at the copy's own precision, in its own zone; a list as
// its items; a text as text) reads the same as the written field, or is
// listed by the writing; a copy that read otherwise (another moment,
// another person) is not a copy and may stay. An IPTC digest that summed
// its IPTC still does. After a clean, no copy of a group it takes stays
// unlisted.
namespace engine::check {

// The copy that would keep the old value, as a person reads it; none where
// every copy reads as asked or is listed.
std::optional<std::string> staleCopy(
    const FieldCopies &was, const FieldCopies &is, const WriteRequest &request);

// Whether the request names a field the proof reads, or cleans a group, or
// may change the IPTC a digest sums: else there is nothing to prove.
bool asksForProof(const WriteRequest &request, bool iptcMayChange);

// How two readings of a date relate: the seconds from one to the other,
// where they name the same moment at the coarser precision of the two (the
// same day; the same minute; the same second, and the same fraction where
// both give one), or the same clock reading where one has no zone; none
// where they cannot be compared.
std::optional<long long> dateDistance(const std::string &from, const std::string &to);

} // namespace engine::check
