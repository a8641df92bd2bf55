// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exiv2/error.hpp>

// How every operation of MetadataOperation ends: whatever it meets, no
// exception leaves it, and its failure is kept, in words, for the caller to
// ask for (MetadataOperation::lastFailure).
namespace engine {

void reportExiv2Error(const Exiv2::AnyError &error);
void reportOtherError();

// Whether the last write or clear on this thread left the file as it was:
// nothing it asked for changed a byte of it.
bool &leftAsItWasOnThisThread();

// Runs one operation's body so that no exception leaves it: an Exiv2 error
// prints "*** error exiv2 exception '<message>' ***", anything else
// "*** error exception ***", on standard error. True when the body ran to
// its end.
template <typename Body> bool runGuarded(Body &&body) noexcept
{
    leftAsItWasOnThisThread() = false;
    try {
        body();
        return true;
    } catch (const Exiv2::AnyError &error) {
        reportExiv2Error(error);
    } catch (...) {
        reportOtherError();
    }
    return false;
}

} // namespace engine
