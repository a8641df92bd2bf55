// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DateTexts.h"

#include "platform/DateFormat.h"

// The two texts differ only in their pattern; both pass Kind::User to the same formatter, so they
// read alike.
QString displayText(const QDateTime &date)
{
    return platform::DateFormat::format(date, dateDisplayFormat, platform::DateFormat::Kind::User);
}

QString dayDisplayText(const QDateTime &date)
{
    return platform::DateFormat::format(date, dayDisplayFormat, platform::DateFormat::Kind::User);
}
