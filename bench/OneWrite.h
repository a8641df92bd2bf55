// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QVariantMap>

namespace bench {

// The values written into each file in place, or with clean every group of
// metadata taken, one file after another in this process, through the
// program's own write and its check, as a batch's worker writes each file.
// Then this process's peak is reported (reportPeak); gives the exit code.
int writeEachInPlace(const QStringList &paths, const QVariantMap &values, bool clean);

} // namespace bench
