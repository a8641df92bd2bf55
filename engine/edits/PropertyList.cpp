// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/PropertyList.h"

#include <cmath>
#include <limits>

namespace plist {

bool isNumber(const QVariant &entry)
{
    // Bool counts as a number, so integer, real and boolean read one another's kinds. For example,
    // true reads as the integer 1 and the real 1.0.
    switch (entry.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

static bool isFloating(const QVariant &entry)
{
    return entry.typeId() == QMetaType::Double || entry.typeId() == QMetaType::Float;
}

std::optional<QString> text(const QVariant &entry)
{
    // Nothing is converted here: a number entry gives nullopt, not its digits.
    if (entry.typeId() != QMetaType::QString)
        return std::nullopt;
    return entry.toString();
}

std::optional<qint64> integer(const QVariant &entry)
{
    if (!isNumber(entry))
        return std::nullopt;
    if (!isFloating(entry)) {
        // toLongLong would wrap a ULongLong above 2^63−1 to a negative number, so such a value
        // reads as absent. For example, 2^63 gives nullopt.
        if (entry.typeId() == QMetaType::ULongLong
            && entry.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return entry.toLongLong();
    }
    // The cut goes toward zero: 2.7 becomes 2 and −2.7 becomes −2. NaN stays NaN and fails the
    // isfinite test below.
    const double value = std::trunc(entry.toDouble());
    // 2^63 is the first double past the range; -2^63 itself fits.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return std::nullopt;
    return qint64(value);
}

std::optional<double> real(const QVariant &entry)
{
    if (!isNumber(entry))
        return std::nullopt;
    const double value = entry.toDouble();
    // Integer kinds always pass, because they convert to finite doubles.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> boolean(const QVariant &entry)
{
    if (!isNumber(entry))
        return std::nullopt;
    // A floating value is tested on its own, so 0.5 reads as true; through toLongLong it would be
    // cut to 0 and read as false.
    if (isFloating(entry))
        return entry.toDouble() != 0.0;
    return entry.toLongLong() != 0;
}

std::optional<QDateTime> date(const QVariant &entry)
{
    // A QDateTime that is not valid reads as absent, the same as an entry of another kind.
    if (entry.typeId() != QMetaType::QDateTime || !entry.toDateTime().isValid())
        return std::nullopt;
    return entry.toDateTime();
}

std::optional<QVariantMap> dictionary(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return entry.toMap();
}

} // namespace plist
