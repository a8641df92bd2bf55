// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OperationGuard.h"

#include "engine/MetadataOperation.h"
#include "engine/edits/FailureWords.h"
#include "engine/edits/LibraryCalls.h"
#include "platform/Console.h"

#include <optional>

namespace engine {

using namespace engine::edits;

namespace {

// Each thread keeps its own failure text, so operations running on different threads do not
// overwrite each other's words; only the two report functions below set it.
QString &lastFailureOnThisThread()
{
    thread_local QString failure;
    return failure;
}

std::optional<FolderFault> &lastFolderFaultOnThisThread()
{
    thread_local std::optional<FolderFault> fault;
    return fault;
}

} // namespace

bool &leftAsItWasOnThisThread()
{
    // Starts false, and runGuarded sets it back to false before each body runs, so it never
    // carries over from an earlier operation.
    thread_local bool leftAsItWas = false;
    return leftAsItWas;
}

void reportExiv2Error(const Exiv2::AnyError &error)
{
    lastFailureOnThisThread() = failureWords(error);
    lastFolderFaultOnThisThread() = folderFaultOf(error);
    platform::Console::err(QStringLiteral("*** error exiv2 exception '") + textFromBytes(error.what())
        + QStringLiteral("' ***"));
}

void reportOtherError()
{
    lastFailureOnThisThread() = QString::fromLatin1(unexpectedFailure);
    // A failure that is not the library's names no folder, so any fault kept from an earlier Exiv2
    // error on this thread is dropped rather than reported again.
    lastFolderFaultOnThisThread().reset();
    platform::Console::err(QStringLiteral("*** error exception ***"));
}

} // namespace engine

QString MetadataOperation::lastFailure()
{
    return engine::lastFailureOnThisThread();
}

bool MetadataOperation::lastLeftAsItWas()
{
    return engine::leftAsItWasOnThisThread();
}

std::optional<engine::edits::FolderFault> MetadataOperation::lastFolderFault()
{
    return engine::lastFolderFaultOnThisThread();
}
