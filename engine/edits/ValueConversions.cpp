// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/ValueConversions.h"

#include "engine/edits/PropertyList.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace engine::edits {

namespace {

// This is 2^31, the first magnitude a signed 32-bit numerator cannot hold. It is the exclusive
// bound for rational and hundredths output.
constexpr double int32Limit = 2147483648.0;

using plist::isNumber;

// The leading number of a text, or 0 when it starts with none.
double leadingNumber(const QString &text, const QRegularExpression &pattern)
{
    // The pattern must put the number in its first capture group, because that group is the one
    // converted.
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

struct Range
{
    qint64 lowest;
    qint64 highest;
};

// The whole numbers an integer type holds; none for other types.
std::optional<Range> rangeOf(Exiv2::TypeId type)
{
    // Only the six Exif integer types have a range. Rationals, texts and undefined give none,
    // which integerValue reports as "its tag holds no whole number".
    switch (type) {
    case Exiv2::unsignedByte:
        return Range { 0, 0xff };
    case Exiv2::unsignedShort:
        return Range { 0, 0xffff };
    case Exiv2::unsignedLong:
        return Range { 0, 0xffffffff };
    case Exiv2::signedByte:
        return Range { -0x80, 0x7f };
    case Exiv2::signedShort:
        return Range { -0x8000, 0x7fff };
    case Exiv2::signedLong:
        // The lowest value is written as a 64-bit literal. Plain -0x80000000 would negate an
        // unsigned 32-bit value and give +2^31.
        return Range { -0x80000000LL, 0x7fffffff };
    default:
        return std::nullopt;
    }
}

// whyNot may be null; the reason is then dropped.
void tellWhy(QString *whyNot, const QString &reason)
{
    if (whyNot)
        *whyNot = reason;
}

// Exiv2's cast picks its denominator from the whole part alone, so just
// below each of its thresholds the numerator overflows; there one digit
// less is kept.
Exiv2::Rational toRational(float f)
{
    const double whole = std::fabs(std::trunc(static_cast<double>(f)));
    // Here is a traced case. For f = 2147.9, the whole part 2147 is not above 2147, so the
    // denominator is 1000000. Then 2147.9 × 1000000 = 2147900000 overflows, so the fallback uses
    // 10000: the numerator is 21479000, the gcd is 1000, and the result is 21479/10. For f =
    // 3000.5, the denominator is 10000 and 30005000 fits, so Exiv2's cast is used.
    const double denominator = whole > 21474836 ? 1 : whole > 214748 ? 100 : whole > 2147 ? 10000 : 1000000;
    if (std::fabs(static_cast<double>(f)) * denominator + 0.5 < 2147483647.0)
        return Exiv2::floatToRationalCast(f);
    // The fallback runs only when the denominator is at least 100, so smaller is at least 1 and
    // the gcd is never zero.
    const auto smaller = static_cast<int32_t>(denominator / 100);
    const auto numerator = static_cast<int32_t>(std::lround(static_cast<double>(f) * smaller));
    // std::gcd works on absolute values, so a negative numerator keeps its sign after division and
    // the denominator stays positive.
    const int32_t divisor = std::gcd(numerator, smaller);
    return { numerator / divisor, smaller / divisor };
}

} // namespace

QString textOf(const QVariant &value)
{
    // A number is not accepted as text: a QVariant holding 5 throws instead of reading "5".
    if (value.typeId() != QMetaType::QString)
        throw std::invalid_argument("text expected");
    return value.toString();
}

double realOf(const QVariant &value)
{
    // The pattern takes optional leading space, a sign, digits with an optional fraction or a bare
    // fraction, and an exponent. For example, " -1.5e3 kg" reads as −1500.
    static const QRegularExpression real(
        QStringLiteral(R"(^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?))"));
    if (value.typeId() == QMetaType::QString)
        return leadingNumber(value.toString(), real);
    // Bool passes as a number here, so true reads as 1.0.
    if (!isNumber(value))
        throw std::invalid_argument("number expected");
    return value.toDouble();
}

std::optional<qint64> integerOf(const QVariant &value)
{
    static const QRegularExpression integer(QStringLiteral(R"(^\s*([+-]?\d+))"));
    constexpr double int64Limit = 9223372036854775808.0;
    double number = 0;
    // A LongLong is returned as it is, before any trip through double, which would lose precision
    // above 2^53.
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString)
        number = leadingNumber(value.toString(), integer);
    else if (isNumber(value))
        number = value.toDouble();
    else
        throw std::invalid_argument("number expected");
    // NaN has no whole-number counterpart and reads as absent; infinities fall to the clamps
    // below.
    if (std::isnan(number))
        return std::nullopt;
    number = std::trunc(number);
    // Values are clamped to the 64-bit range: 1e19, or a ULongLong of 2^64−1, gives the qint64
    // maximum. −2^63 itself is exact as a double and passes the cast.
    if (number >= int64Limit)
        return std::numeric_limits<qint64>::max();
    if (number < -int64Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

Exiv2::Value::AutoPtr integerValue(Exiv2::TypeId type, qint64 number, QString *whyNot)
{
    const std::optional<Range> range = rangeOf(type);
    if (!range) {
        tellWhy(whyNot, QStringLiteral("its tag holds no whole number"));
        return Exiv2::Value::AutoPtr();
    }
    // For example, 70000 for an unsignedShort tag fails with "70000 is outside what its tag holds,
    // 0 to 65535".
    if (number < range->lowest || number > range->highest) {
        tellWhy(whyNot,
            QStringLiteral("%1 is outside what its tag holds, %2 to %3")
                .arg(QString::number(number), QString::number(range->lowest),
                    QString::number(range->highest)));
        return Exiv2::Value::AutoPtr();
    }
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    // The number reaches Exiv2 as decimal text, which its read parses for each integer type.
    value->read(QByteArray::number(number).toStdString());
    return value;
}

Exiv2::Value::AutoPtr rationalValue(Exiv2::TypeId type, double number, QString *whyNot)
{
    // The number is narrowed to float first, so the rational is built from the single-precision
    // value. A double beyond float range becomes infinity and is refused below.
    const auto single = static_cast<float>(number);
    // The range test comes before the type test, so an unusable number on a non-rational tag is
    // reported by its value.
    if (!std::isfinite(single) || std::fabs(single) >= static_cast<float>(int32Limit)) {
        tellWhy(whyNot, QStringLiteral("%1 is not a number its tag can hold").arg(QString::number(number)));
        return Exiv2::Value::AutoPtr();
    }
    if (type != Exiv2::unsignedRational && type != Exiv2::signedRational) {
        tellWhy(whyNot, QStringLiteral("its tag holds no fraction"));
        return Exiv2::Value::AutoPtr();
    }
    const Exiv2::Rational r = toRational(single);
    // The sign lives in r.first, because toRational keeps the denominator positive.
    if (type == Exiv2::unsignedRational && r.first < 0) {
        tellWhy(whyNot,
            QStringLiteral("%1 is negative and its tag holds no negative number")
                .arg(QString::number(number)));
        return Exiv2::Value::AutoPtr();
    }
    if (type == Exiv2::unsignedRational && r.second > 0) {
        // Both members are non-negative at this point, so the casts to uint32_t keep their values.
        Exiv2::URationalValue::AutoPtr value(new Exiv2::URationalValue);
        value->value_.emplace_back(static_cast<uint32_t>(r.first), static_cast<uint32_t>(r.second));
        return Exiv2::Value::AutoPtr(value.release());
    }
    // The signed case, or an unsigned pair with a zero denominator, is stored as a signed
    // RationalValue.
    Exiv2::RationalValue::AutoPtr value(new Exiv2::RationalValue);
    value->value_.push_back(r);
    return Exiv2::Value::AutoPtr(value.release());
}

Exiv2::Value::AutoPtr textValue(Exiv2::TypeId type, const QString &text, Exiv2::ByteOrder byteOrder)
{
    if (type != Exiv2::comment) {
        // Every type but comment parses the UTF-8 text with its own read.
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        value->read(text.toUtf8().toStdString());
        return value;
    }
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // The Exif comment layout is an 8-byte character-set header, "ASCII" padded with three NULs or
    // "UNICODE" with one, followed by the text.
    QByteArray bytes(ascii ? "ASCII\0\0\0" : "UNICODE\0", 8);
    if (ascii) {
        // toLatin1 is exact here, because every character is below 0x80.
        bytes += text.toLatin1();
    } else {
        // With no byte order given, UCS-2 is written little-endian, and read below is given that
        // same order.
        if (byteOrder == Exiv2::invalidByteOrder)
            byteOrder = Exiv2::littleEndian;
        const bool bigEndian = byteOrder == Exiv2::bigEndian;
        for (const QChar c : text) {
            // Each UTF-16 unit becomes two bytes. For example, U+00E9 is 00 E9 big-endian and E9
            // 00 little-endian; a surrogate pair passes as two units.
            const char high = static_cast<char>(c.unicode() >> 8);
            const char low = static_cast<char>(c.unicode() & 0xff);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
    }
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::comment);
    value->read(
        reinterpret_cast<const Exiv2::byte *>(bytes.constData()), static_cast<long>(bytes.size()), byteOrder);
    return value;
}

std::optional<QString> formatGpsCoordinate(double v)
{
    // 60 × 60 × 100 = 360000 hundredths of a second per degree.
    constexpr qint64 perDegree = 60 * 60 * 100;
    const double a = std::fabs(v);
    // Only the magnitude is formatted, and the bound keeps the degree count within 32 bits.
    if (!std::isfinite(a) || a >= int32Limit)
        return std::nullopt;
    // Counted in hundredths of a second first, so rounding never gives 60
    // seconds or 60 minutes.
    const auto hundredths = static_cast<qint64>(std::llround(a * perDegree));
    // Trace for 48.8584: this is 17589024 hundredths. Degrees are 17589024 / 360000 = 48, minutes
    // are the remainder 309024 / 6000 = 51, and seconds are 17589024 % 6000 = 3024, giving "48/1
    // 51/1 3024/100".
    const qint64 degrees = hundredths / perDegree;
    const qint64 minutes = hundredths % perDegree / 6000;
    const qint64 seconds = hundredths % 6000;
    return QStringLiteral("%1/1 %2/1 %3/100").arg(degrees).arg(minutes).arg(seconds);
}

std::optional<QString> formatHundredths(double v)
{
    // Fractions below a hundredth are cut, not rounded: 123.456 gives 12345.6, then "12345/100".
    const double hundredths = v * 100.0;
    if (!std::isfinite(hundredths) || std::fabs(hundredths) >= int32Limit)
        return std::nullopt;
    const auto n = static_cast<qint32>(hundredths);
    // Only the magnitude is written: −1.5 gives "150/100".
    return QStringLiteral("%1/100").arg(n < 0 ? -static_cast<qint64>(n) : n);
}

QString xmpDateText(const QString &text)
{
    static const QRegularExpression exifForm(
        QStringLiteral(R"(^(\d{4}):(\d{2}):(\d{2})(?: (\d{2}:\d{2}(?::\d{2})?))?$)"));
    // Only a whole match is converted. A trailing zone or fractional seconds leaves the text
    // unchanged, and a date with no time gets no "T".
    const QRegularExpressionMatch match = exifForm.match(text);
    if (!match.hasMatch())
        return text;
    QString result
        = match.captured(1) + QLatin1Char('-') + match.captured(2) + QLatin1Char('-') + match.captured(3);
    if (match.hasCaptured(4))
        result += QLatin1Char('T') + match.captured(4);
    return result;
}

std::optional<QString> binaryValueText(const Exiv2::Value &value)
{
    // A few numbers (a version, a component order, a pattern) read as
    // they are; a long run of them is no use to a person or a CSV.
    constexpr long mostShownBytes = 64;
    const Exiv2::TypeId type = value.typeId();
    // unsignedByte and signedByte count as binary along with undefined.
    const bool binary = type == Exiv2::undefined || type == Exiv2::unsignedByte || type == Exiv2::signedByte;
    // A value of exactly 64 bytes is still shown as its numbers; 65 bytes are summarised. A
    // comment value is excluded by its class, so its text is shown whatever its size.
    if (!binary || value.size() <= mostShownBytes || dynamic_cast<const Exiv2::CommentValue *>(&value))
        return std::nullopt;
    return QStringLiteral("(%1 bytes of binary data)").arg(value.size());
}

} // namespace engine::edits
