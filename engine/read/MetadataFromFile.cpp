// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Metadata.h"

#include "engine/MetadataOperation.h"

std::optional<QDateTime> Metadata::dateFrom(const QString &text)
{
    if (const std::optional<FileDate> date = readFileDate(text))
        return date->date;
    return std::nullopt;
}

// A single operation is shared by every caller. It is built on first use, and C++ makes that first
// construction happen only once even across threads.
const MetadataOperation &sharedMetadataOperation()
{
    static const MetadataOperation operation;
    return operation;
}

Metadata Metadata::fromFile(const QString &path, std::optional<QSize> *pixelSize)
{
    // The shown keys are built from keysRead() on the first call only, and every later call reuses
    // them.
    static const MetadataOperation::ShownKeys shown(keysRead());
    return fromReading(sharedMetadataOperation().getShownMetadata(path, shown, pixelSize));
}

Metadata Metadata::fromReading(const std::optional<QVariantMap> &reading)
{
    Metadata metadata;
    // Without a reading, the date times are still refreshed over empty values.
    if (reading)
        metadata.takeValues(*reading, DateEntries::Texts);
    metadata.refreshDateTimes();
    return metadata;
}
