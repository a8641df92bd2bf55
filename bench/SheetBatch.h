// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/CleanMetadata.h"
#include "common/EditingOptions.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class Metadata;

// The batch as the program runs it: the progress sheet, offscreen, over
// records that a scan would have left in the displayed list.
namespace bench {

// The loaded, marked records of files, each with its metadata read, as a
// scan leaves them in the displayed list.
void display(const QStringList &files);

// The peak resident size starts again from the current one.
void resetPeakMemory();

// The processor time the process has spent so far, its own and the
// system's on its behalf.
double cpuSeconds();

struct BatchTime
{
    double seconds = -1;
    double cpuSeconds = 0;
    qint64 baseKilobytes = 0;
    qint64 peakKilobytes = 0;
    qint64 edited = 0;
};

// One batch of the displayed records through the progress sheet, from the
// start to its stored result: the edited values written (a clean takes
// every group), into copies in destination or, without one, in place.
BatchTime runBatch(EditingOptions option, const Metadata &edited, const std::optional<QUrl> &destination);

} // namespace bench
