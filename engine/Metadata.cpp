// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Metadata.h"

#include "engine/edits/PropertyList.h"

#include <QVarLengthArray>

#include <cmath>
#include <utility>

namespace {

// The variant alternative that holds each kind.
constexpr std::size_t alternativeOf(FieldKind kind)
{
    // Index 0 of Value is the empty std::monostate, which no kind maps to; Date breaks out to the
    // return below, giving the last alternative, 4, so every path returns without a default.
    switch (kind) {
    case FieldKind::Text:
        return 1;
    case FieldKind::Integer:
        return 2;
    case FieldKind::Real:
        return 3;
    case FieldKind::Date:
        break;
    }
    return 4;
}

QString keyText(std::string_view key)
{
    // The length is passed with the data because a std::string_view need not end in a terminator.
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

// The fields' keys as dictionary keys, made once.
const QString &keyOf(MetadataField field)
{
    // Built once on first use; the array is indexed by the field's number, so it holds one text
    // per field in metadataFieldCount.
    static const auto keys = [] {
        std::array<QString, metadataFieldCount> texts;
        for (const MetadataField f : allMetadataFields())
            texts[std::size_t(f)] = keyText(fieldInfo(f).key);
        return texts;
    }();
    return keys[std::size_t(field)];
}

bool referenceIs(const std::optional<QString> &reference, QLatin1String lowerCase)
{
    // Only the reference is lowered, so "S" and "s" both match, but lowerCase must already be
    // given in lower case.
    return reference && reference->toLower() == lowerCase;
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The rule that changes field; none for a field that is not a date.
std::optional<int> ruleOf(MetadataField field)
{
    // A rule's index here is also its bit in m_refreshedRules and its slot in the Rules array.
    for (int i = 0; i < dateRuleCount; ++i) {
        if (dateRules[std::size_t(i)].field == field)
            return i;
    }
    return std::nullopt;
}

} // namespace

// m_madeAt stamps the rules that unmadeRule gives before the rules are made.
Metadata::Metadata()
    : m_madeAt(now())
{ }

// other.rules() makes other's rules if it had none. The new array copies the pointers, so both
// records share each DateTime until one record replaces a slot.
Metadata::Metadata(const Metadata &other)
    : m_values(other.m_values)
    , m_offsets(other.m_offsets)
    , m_edited(other.m_edited)
    , m_rules(new Rules(other.rules()))
    , m_madeAt(other.m_madeAt)
    , m_refreshedAt(other.m_refreshedAt)
{ }

Metadata &Metadata::operator=(const Metadata &other)
{
    // Builds the copy first and then move-assigns it, so the old rules are deleted only after the
    // new ones exist.
    if (this != &other)
        *this = Metadata(other);
    return *this;
}

// Takes the rules pointer and leaves other with none; other's rules() would then make fresh ones
// from its own state.
Metadata::Metadata(Metadata &&other) noexcept
    : m_values(std::move(other.m_values))
    , m_offsets(other.m_offsets)
    , m_edited(other.m_edited)
    , m_rules(other.m_rules.exchange(nullptr))
    , m_madeAt(other.m_madeAt)
    , m_refreshedAt(other.m_refreshedAt)
    , m_refreshedRules(std::exchange(other.m_refreshedRules, 0))
{ }

Metadata &Metadata::operator=(Metadata &&other) noexcept
{
    if (this == &other)
        return *this;
    m_values = std::move(other.m_values);
    m_offsets = other.m_offsets;
    m_edited = other.m_edited;
    // The inner exchange takes other's pointer and clears other's; the outer one installs it here
    // and hands back the old array to delete.
    delete m_rules.exchange(other.m_rules.exchange(nullptr));
    m_madeAt = other.m_madeAt;
    m_refreshedAt = other.m_refreshedAt;
    m_refreshedRules = std::exchange(other.m_refreshedRules, 0);
    return *this;
}

Metadata::~Metadata()
{
    // The record owns the Rules array that m_rules points to; it may be null when no rules were
    // made.
    delete m_rules.load();
}

// While a refreshed rule is unmade, it reads its field's current value. Making the rules before
// the value changes fixes the rule at the old date.
void Metadata::setValue(MetadataField field, const Value &value)
{
    // A rule made from this date keeps the date it was made from.
    if (const auto rule = ruleOf(field); rule && ((m_refreshedRules >> *rule) & 1))
        rules();
    if (std::holds_alternative<std::monostate>(value)) {
        m_values.set(field, value);
        return;
    }
    // A value of the wrong kind fails the assertion in debug builds; in release builds it is
    // dropped and the field keeps its old value.
    Q_ASSERT_X(
        value.index() == alternativeOf(fieldKind(field)), "Metadata::setValue", "value of another kind");
    if (value.index() != alternativeOf(fieldKind(field)))
        return;
    // An invalid date is no date.
    if (const QDateTime *date = std::get_if<QDateTime>(&value); date && !date->isValid()) {
        m_values.set(field, Value());
        return;
    }
    m_values.set(field, value);
}

void Metadata::copyEditedFlags(const Metadata *other)
{
    // A null other leaves the flags as they are.
    if (other)
        setEditedFlags(other->editedFlags());
}

const Metadata::Rules &Metadata::rules() const
{
    // The acquire load pairs with the acq_rel exchange below, so a rules array another thread
    // published is seen fully built.
    if (const Rules *made = m_rules.load(std::memory_order_acquire))
        return *made;
    auto made = std::make_unique<Rules>();
    for (int i = 0; i < dateRuleCount; ++i)
        (*made)[std::size_t(i)] = std::make_shared<DateTime>(unmadeRule(i));
    // Threads reading the record may get here together; the first one's
    // rules stand.
    Rules *first = nullptr;
    // When the exchange fails, first receives the winner's pointer, and the unique_ptr deletes
    // this thread's array on return.
    if (m_rules.compare_exchange_strong(
            first, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *first;
}

Metadata::Rules &Metadata::rules()
{
    return const_cast<Rules &>(std::as_const(*this).rules());
}

DateTime Metadata::unmadeRule(int rule) const
{
    // When the rule's bit is set, the rule takes the field's current date, stamped with
    // m_refreshedAt in UTC; otherwise it has no date and takes m_madeAt's stamp.
    if ((m_refreshedRules >> rule) & 1)
        return DateTime(
            date(dateRules[std::size_t(rule)].field), QDateTime::fromMSecsSinceEpoch(m_refreshedAt, Qt::UTC));
    return DateTime(std::nullopt, QDateTime::fromMSecsSinceEpoch(m_madeAt, Qt::UTC));
}

void Metadata::setDateTime(DateRule rule, std::shared_ptr<DateTime> dateTime)
{
    // A null dateTime becomes a default DateTime, so no slot is ever null; dictionary()
    // dereferences every slot.
    rules()[std::size_t(rule)] = dateTime ? std::move(dateTime) : std::make_shared<DateTime>();
}

void Metadata::refreshDateTimes()
{
    // Once the rules are made, each rule whose field holds a date gets a new DateTime of it, and a
    // rule whose field holds none keeps what it had.
    if (Rules *made = m_rules.load(std::memory_order_acquire)) {
        for (int i = 0; i < dateRuleCount; ++i) {
            if (const auto date = this->date(dateRules[std::size_t(i)].field))
                (*made)[std::size_t(i)] = std::make_shared<DateTime>(*date);
        }
        return;
    }
    // With no rules made, only bits are kept: if the fields of rules 0 and 2 hold values,
    // m_refreshedRules becomes 0b101.
    m_refreshedRules = 0;
    for (int i = 0; i < dateRuleCount; ++i) {
        if (hasValue(dateRules[std::size_t(i)].field))
            m_refreshedRules |= std::uint8_t(1u << i);
    }
    m_refreshedAt = now();
}

void Metadata::takeValues(const QVariantMap &entries, DateEntries dates)
{
    // A file gives the same moment in several fields, mostly in the same
    // words: each text is read as a date once.
    QVarLengthArray<std::pair<QString, std::optional<FileDate>>, dateRuleCount> readDates;
    // Failed readings are cached as well, so a text that does not read is tried only once.
    const auto dateOf = [&readDates](const QString &text) {
        for (const auto &[read, date] : readDates) {
            if (read == text)
                return date;
        }
        return readDates.emplace_back(text, readFileDate(text)).second;
    };
    m_values.reserveAll();
    for (const MetadataField field : allMetadataFields()) {
        // A field with no entry keeps its present value; this does not clear the record.
        const auto found = entries.constFind(keyOf(field));
        if (found == entries.constEnd())
            continue;
        const QVariant &entry = *found;
        switch (fieldKind(field)) {
        case FieldKind::Text:
            set<FieldKind::Text>(field, plist::text(entry));
            break;
        case FieldKind::Integer:
            set<FieldKind::Integer>(field, plist::integer(entry));
            break;
        case FieldKind::Real:
            set<FieldKind::Real>(field, plist::real(entry));
            break;
        case FieldKind::Date:
            // Dates entries already hold date values, as dictionary() writes them, so offsets and
            // day-alone flags are left untouched. A date text that does not read empties the field
            // and clears its offset.
            if (dates == DateEntries::Dates) {
                set<FieldKind::Date>(field, plist::date(entry));
            } else if (const auto text = plist::text(entry)) {
                const std::optional<FileDate> date = dateOf(*text);
                set<FieldKind::Date>(field, date ? std::optional(date->date) : std::nullopt);
                setDateOffset(metadataTag(field), date ? date->offsetSeconds : std::nullopt);
                m_offsets.setDayAlone(metadataTag(field), date && !date->hasTime);
            }
            break;
        }
    }
    // Runs after the date fields so that an offset read from a date's own text wins, because
    // takeDateOffsets skips tags that already have one.
    if (dates == DateEntries::Texts)
        takeDateOffsets(entries);
    // Runs after every field is read, because each reference and its value come from separate
    // entries.
    applyGpsSigns();
    m_values.pack();
}

const QStringList &Metadata::keysRead()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const MetadataField field : allMetadataFields())
            all << keyOf(field);
        // The offsets takeDateOffsets reads.
        for (const DateRuleInfo &rule : dateRules) {
            // Exif offset keys are listed only for the date rules whose field is one of the three
            // Exif dates.
            if (const QLatin1String offsetKey = exifOffsetKey(fieldKey(rule.field)); !offsetKey.isEmpty())
                all << offsetKey;
        }
        for (const MetadataTag time : { MetadataTag::digitizationTime, MetadataTag::timeCreated })
            all << key(time);
        all.removeDuplicates();
        return all;
    }();
    return keys;
}

void Metadata::takeDateOffsets(const QVariantMap &entries)
{
    // A missing key, an entry that is not text, or an offset that does not read all give none.
    const auto offsetUnder = [&entries](QLatin1String key) -> std::optional<int> {
        const auto found = entries.constFind(key);
        const std::optional<QString> text = found != entries.constEnd() ? plist::text(*found) : std::nullopt;
        return text ? recordedOffset(*text) : std::nullopt;
    };
    for (const DateRuleInfo &rule : dateRules) {
        const QLatin1String offsetKey = exifOffsetKey(fieldKey(rule.field));
        if (!offsetKey.isEmpty() && !dateOffset(metadataTag(rule.field)))
            setDateOffset(metadataTag(rule.field), offsetUnder(offsetKey));
    }
    // The IPTC times are always set, so an absent time clears the offset held for that tag.
    for (const MetadataTag time : { MetadataTag::digitizationTime, MetadataTag::timeCreated })
        setDateOffset(time, offsetUnder(key(time)));
}

// South, west and below sea level make the value negative, whatever sign it
// was stored with, so a signed value comes back with the same sign.
void Metadata::applyGpsSigns()
{
    // For example, 33.5 with reference "S" becomes -33.5, and -33.5 stays -33.5.
    if (const auto latitude = gpsLatitude(); latitude && referenceIs(gpsLatitudeRef(), QLatin1String("s")))
        setGPSLatitude(-std::abs(*latitude));
    if (const auto longitude = gpsLongitude();
        longitude && referenceIs(gpsLongitudeRef(), QLatin1String("w")))
        setGPSLongitude(-std::abs(*longitude));
    if (const auto altitude = gpsAltitude(); altitude && gpsAltitudeRef() == 1)
        setGPSAltitude(-std::abs(*altitude));
}

QVariantMap Metadata::dictionary() const
{
    QVariantMap dictionary;
    for (const MetadataField field : allMetadataFields()) {
        std::visit(
            [&](const auto &v) {
                // Empty fields are left out, so a key absent from the dictionary means no value.
                if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                    dictionary.insert(keyOf(field), QVariant::fromValue(v));
            },
            value(field));
    }
    // Rules not made yet are not made for this.
    const Rules *made = m_rules.load(std::memory_order_acquire);
    // Each rule is written under its own key, whether the rule was made or not.
    for (int i = 0; i < dateRuleCount; ++i) {
        dictionary.insert(keyText(dateRules[std::size_t(i)].key),
            made ? (*made)[std::size_t(i)]->dictionary() : unmadeRule(i).dictionary());
    }
    return dictionary;
}

Metadata Metadata::fromDictionary(const QVariantMap &dictionary)
{
    Metadata metadata;
    // Dates mode matches the date values dictionary() wrote. Offsets, day-alone flags and edited
    // flags are not in the dictionary, so they come back empty.
    metadata.takeValues(dictionary, DateEntries::Dates);
    for (int i = 0; i < dateRuleCount; ++i) {
        // A rule key that is found here makes every rule. Rules without a key then start from
        // unmadeRule with no date, while rules remain unmade when no rule key is present.
        if (const auto rule = plist::dictionary(dictionary.value(keyText(dateRules[std::size_t(i)].key))))
            metadata.rules()[std::size_t(i)] = std::make_shared<DateTime>(DateTime::fromDictionary(*rule));
    }
    return metadata;
}
