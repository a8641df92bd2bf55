// SPDX-License-Identifier: GPL-3.0-or-later
#include "OneWrite.h"

#include "BenchSupport.h"

#include "engine/MetadataOperation.h"
#include "engine/check/WholeFileCheck.h"

namespace bench {

int writeEachInPlace(const QStringList &paths, const QVariantMap &values, bool clean)
{
    silenceConsole();
    // Taken before the first write, so the reported base leaves out the work.
    const qint64 base = statusKilobytes("VmRSS");
    const MetadataOperation bridge(engine::check::refusal);
    QString failure;
    for (const QString &path : paths) {
        const bool done = clean ? bridge.clearMetadata(path, true, true, true, true, true, true)
                                : bridge.setMetadata(path, values, false);
        // Only the first failing path is kept. The later files are still written, and the peak is
        // reported either way.
        if (!done && failure.isEmpty())
            failure = path + QStringLiteral(": ") + MetadataOperation::lastFailure();
    }
    return reportPeak(base, failure);
}

} // namespace bench
