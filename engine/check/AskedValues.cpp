// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/AskedValues.h"

#include "engine/check/ExifTagNames.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace engine::check {

namespace {

using Source = FieldCopy::Source;

// A date as the XMP gives it, and how much of it is given.
struct Moment
{
    // Precisions are ordered from coarsest to finest, and the code compares them with >= and
    // std::min, so the order of these names carries meaning.
    enum Precision : std::uint8_t { Year, Month, Day, Minute, Second, Fraction };
    // Month and day default to 1, so a date given only to the year or month still counts whole
    // days from the first of that period.
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The digits after the decimal point, with trailing zeros removed, so ".50" and ".5" compare
    // equal. A fraction of all zeros becomes empty.
    std::string fraction;
    Precision precision = Year;
    // The offset from UTC in minutes, east positive: "+05:30" gives 330 and "-08:00" gives -480.
    // It is empty where the text gives no zone.
    std::optional<int> zone;
};

// Reads exactly count ASCII digits starting at `at` as a decimal number. It gives none if the text
// is too short or any of those characters is not a digit. For example, digits("2024-05", 5, 2)
// gives 5.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Parses an XMP date of the form YYYY[-MM[-DD[THH:MM[:SS[.fff]]]]][zone]. It gives none if the
// year is not four digits or if any characters are left unread at the end.
std::optional<Moment> momentOf(std::string_view text)
{
    Moment moment;
    const std::optional<int> year = digits(text, 0, 4);
    if (!year)
        return std::nullopt;
    moment.year = *year;
    std::size_t at = 4;
    // Reads one mark followed by two digits into `into`, raises the precision, and steps past all
    // three characters. If the mark or digits are missing, it returns false and leaves `at` where
    // it was, so the checks after the chain see the unread rest.
    const auto part = [&](char mark, int &into, Moment::Precision reached) {
        if (at >= text.size() || text[at] != mark)
            return false;
        const std::optional<int> value = digits(text, at + 1, 2);
        if (!value)
            return false;
        into = *value;
        moment.precision = reached;
        at += 3;
        return true;
    };
    // The && chain stops at the first part that is absent. An hour keeps the precision at Day;
    // only a minute raises it. So "2024-05-06T10" parses at Day precision, and its hour is later
    // ignored.
    if (part('-', moment.month, Moment::Month) && part('-', moment.day, Moment::Day)
        && part('T', moment.hour, Moment::Day) && part(':', moment.minute, Moment::Minute)
        && part(':', moment.second, Moment::Second) && at < text.size() && text[at] == '.') {
        // The fraction may have no digits at all: "…:05." still reaches Fraction precision, with
        // an empty fraction.
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        moment.fraction = std::string(text.substr(at + 1, end - at - 1));
        while (!moment.fraction.empty() && moment.fraction.back() == '0')
            moment.fraction.pop_back();
        moment.precision = Moment::Fraction;
        at = end;
    }
    // A zone is read only after a time given to at least the minute. A zone after a bare date is
    // left unread, and the date is then rejected by the end check.
    if (moment.precision >= Moment::Minute && at < text.size()) {
        if (text[at] == 'Z') {
            moment.zone = 0;
            ++at;
        } else if (text[at] == '+' || text[at] == '-') {
            const std::optional<int> hours = digits(text, at + 1, 2);
            const std::optional<int> minutes = digits(text, at + 4, 2);
            // digits at at + 4 succeeds only if at + 6 fits in the text, so text[at + 3] is in
            // range whenever it is read.
            if (!hours || !minutes || text[at + 3] != ':')
                return std::nullopt;
            moment.zone = (text[at] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
            at += 6;
        }
    }
    if (at != text.size())
        return std::nullopt;
    return moment;
}

// Days from 1970-01-01 in the Gregorian calendar.
long long daysOf(int year, int month, int day)
{
    // Counts years from March, so a leap day falls at the end of its year. January and February
    // belong to the year before.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long ofEra = year - era * 400;
    const long long ofYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long ofCycle = ofEra * 365 + ofEra / 4 - ofEra / 100 + ofYear;
    // Eras are 400-year cycles of 146097 days, and the constant moves the count's origin to 1970.
    // Traced: daysOf(1970, 1, 1) gives year 1969, era 4, ofEra 369, ofYear 306 and ofCycle 135080;
    // 4 × 146097 + 135080 − 719468 = 0.
    return era * 146097 + ofCycle - 719468;
}

// Whether two readings of a field are the same, at the distance a date's
// copy keeps from its field (0 for all else).
bool inStep(FieldForm form, const std::vector<std::string> &field, const std::vector<std::string> &copy,
    long long distance)
{
    // A date compares only as a single reading on each side. Lists of any other length never
    // match.
    if (form == FieldForm::Date) {
        const std::optional<long long> apart = field.size() == 1 && copy.size() == 1
            ? dateDistance(field.front(), copy.front())
            : std::nullopt;
        return apart && *apart == distance;
    }
    if (form == FieldForm::Text) {
        // The IPTC breaks a line with a carriage return, the Exif and the XMP
        // with a line feed: the same text either way.
        const auto lineFeeds = [](std::vector<std::string> texts) {
            // The vector is taken by value, so the callers' readings stay unchanged. CR LF becomes
            // LF, and a lone CR becomes LF.
            for (std::string &text : texts) {
                std::string one;
                for (std::size_t i = 0; i < text.size(); ++i) {
                    if (text[i] != '\r')
                        one += text[i];
                    else if (i + 1 == text.size() || text[i + 1] != '\n')
                        one += '\n';
                }
                text = std::move(one);
            }
            return texts;
        };
        return lineFeeds(field) == lineFeeds(copy);
    }
    // Lists are compared without regard to order but with their duplicates: ["a","b"] matches
    // ["b","a"] but not ["a","a","b"]. Text is compared in order.
    std::vector<std::string> a = field;
    std::vector<std::string> b = copy;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The distance at which the copy read the same as its field in the
// original; none where it read otherwise and so is no copy of it.
std::optional<long long> copyDistance(
    FieldForm form, const std::vector<std::string> &field, const std::vector<std::string> &copy)
{
    // Fields other than dates are a copy only at distance 0, meaning they read exactly the same
    // under inStep.
    if (form != FieldForm::Date)
        return inStep(form, field, copy, 0) ? std::optional<long long>(0) : std::nullopt;
    if (field.size() != 1 || copy.size() != 1)
        return std::nullopt;
    // Zones compare as moments where both have one, as wall clocks where
    // either has none; but a photo manager keeps its copy of a camera's
    // wall clock that records no zone in UTC, or in a zone of its own: such
    // a copy names the same moment where it stands a zone's distance from
    // the wall clock, a whole number of quarter hours, fourteen at most.
    const std::optional<long long> apart = dateDistance(field.front(), copy.front());
    // A distance of zero, or dates that cannot be compared, is returned as is. Only a nonzero
    // distance must pass the zone test below.
    if (!apart || *apart == 0)
        return apart;
    const std::optional<Moment> wall = momentOf(field.front());
    const std::optional<Moment> zoned = momentOf(copy.front());
    constexpr long long widestZone = 14 * 3600;
    constexpr long long zoneStep = 15 * 60;
    // Example: field "2024-05-06T10:00:00" and copy "2024-05-06T08:00:00Z" are −7200 seconds
    // apart. That is within 50400 and a multiple of 900, so the copy counts, at −7200.
    const bool zoneApart = wall && zoned && !wall->zone && zoned->zone && wall->precision >= Moment::Minute
        && zoned->precision >= Moment::Minute && std::llabs(*apart) <= widestZone && *apart % zoneStep == 0;
    return zoneApart ? apart : std::nullopt;
}

struct Named
{
    const FieldPlaces *field = nullptr;
    Source source = Source::Exif;
    // The index of the matching entry in field->xmp for an XMP key; 0 for Exif and IPTC.
    std::uint8_t slot = 0;
    std::string key;
};

// A key's group and name: "Exif.Photo.FNumber" gives "Photo" and "FNumber".
std::pair<std::string_view, std::string_view> groupAndName(std::string_view key)
{
    const std::size_t first = key.find('.');
    // Needs at least two dots. Otherwise both parts are empty. The name keeps any further dots.
    const std::size_t second = first == std::string_view::npos ? first : key.find('.', first + 1);
    if (second == std::string_view::npos)
        return {};
    return { key.substr(first + 1, second - first - 1), key.substr(second + 1) };
}

std::optional<Named> namedBy(const std::string &key)
{
    const auto [group, name] = groupAndName(key);
    if (key.starts_with("Exif.")) {
        const std::optional<TagName> tag = tagNamed(group, name);
        if (!tag)
            return std::nullopt;
        // A tag of the Photo group is looked up in the Exif place, one of the Image group in the
        // page place, and any other in the GPS place.
        const Place place = tag->group == TagGroup::Photo ? Place::Exif
            : tag->group == TagGroup::Image               ? Place::Page
                                                          : Place::Gps;
        if (const FieldPlaces *field = fieldOfExifTag(place, tag->tag))
            return Named { field, Source::Exif, 0, key };
        return std::nullopt;
    }
    if (key.starts_with("Iptc.") && group == "Application2") {
        if (const FieldPlaces *field = fieldOfDataset(name))
            return Named { field, Source::Iptc, 0, key };
        return std::nullopt;
    }
    if (key.starts_with("Xmp.")) {
        const std::string_view ns = namespaceOfPrefix(group);
        const FieldPlaces *field = ns.empty() ? nullptr : fieldOfProperty(ns, name);
        if (!field)
            return std::nullopt;
        // The property must match one of the field's XMP entries by both name and namespace. If
        // none matches, the key names nothing and control falls to the final none.
        for (std::uint8_t slot = 0; slot < field->xmp.size(); ++slot) {
            if (field->xmp[slot].name == name && sameNamespaceUri(field->xmp[slot].ns, ns))
                return Named { field, Source::Xmp, slot, key };
        }
    }
    return std::nullopt;
}

bool names(const Named &named, const FieldCopy &copy)
{
    // Only a copy flagged as first, from the same source and slot, stands for a named value.
    return copy.first && copy.source == named.source && copy.slot == named.slot;
}

const FieldCopy *found(const std::vector<FieldCopy> &copies, const Named &named)
{
    // Gives the first such copy, or null where the field had no reading under that name.
    const auto at = std::find_if(
        copies.begin(), copies.end(), [&](const FieldCopy &copy) { return names(named, copy); });
    return at != copies.end() ? &*at : nullptr;
}

bool listed(const WriteRequest &request, const std::string &key)
{
    return std::find(request.listed.begin(), request.listed.end(), key) != request.listed.end();
}

std::string oldWords(FieldForm form)
{
    return form == FieldForm::Date ? "date" : "value";
}

// The copy of one field the write leaves behind, where one is.
std::optional<std::string> staleCopyOf(const FieldCopies &was, const FieldCopies &is,
    const std::vector<Named> &named, const WriteRequest &request)
{
    const FieldPlaces &field = *named.front().field;
    // If the request lists any of the field's named keys, every copy of that field is taken as
    // intended, and nothing is reported for it.
    if (std::any_of(named.begin(), named.end(), [&](const Named &n) { return listed(request, n.key); }))
        return std::nullopt;
    const std::vector<FieldCopy> before = was.copiesOf(field);
    const std::vector<FieldCopy> after = is.copiesOf(field);
    // Named copies are skipped because they are the values being written. Copies without items had
    // nothing to compare.
    for (const FieldCopy &copy : before) {
        const bool isNamed
            = std::any_of(named.begin(), named.end(), [&](const Named &n) { return names(n, copy); });
        if (isNamed || !copy.items)
            continue;
        // Copies before and after the write are paired by id.
        const auto written = std::find_if(
            after.begin(), after.end(), [&](const FieldCopy &other) { return other.id == copy.id; });
        // A copy that went leaves readers the field.
        if (written == after.end())
            continue;
        // A copy is judged only against the named values it read the same as before the write. A
        // copy that matched none of them was never a copy and may differ.
        for (const Named &by : named) {
            const FieldCopy *fieldBefore = found(before, by);
            const std::optional<long long> distance = fieldBefore && fieldBefore->items
                ? copyDistance(field.form, *fieldBefore->items, *copy.items)
                : std::nullopt;
            if (!distance)
                continue;
            // In step with any value named of the field, each at the distance
            // the copy stood from it: a user may name the date taken and its
            // Photoshop date apart, and the copy follows one of them.
            const bool asAsked = std::any_of(named.begin(), named.end(), [&](const Named &n) {
                const FieldCopy *fieldAfter = found(after, n);
                // If a named value exists after the write but has no items, this counts as in
                // step. If it is absent, it does not.
                if (!fieldAfter || !fieldAfter->items)
                    return fieldAfter != nullptr;
                const FieldCopy *stood = found(before, n);
                // Each named value keeps the distance the copy stood from it before the write.
                // Where that value had no earlier reading, the distance found for `by` is used.
                const std::optional<long long> own
                    = stood && stood->items ? copyDistance(field.form, *stood->items, *copy.items) : distance;
                return own && written->items && inStep(field.form, *fieldAfter->items, *written->items, *own);
            });
            // Only the first stale copy found is reported; later fields and copies go unchecked.
            if (!asAsked)
                return written->words + " would keep the old " + oldWords(field.form);
        }
    }
    return std::nullopt;
}

bool listedAny(const WriteRequest &request, std::string_view prefix)
{
    return std::any_of(request.listed.begin(), request.listed.end(),
        [&](const std::string &key) { return key.starts_with(prefix); });
}

std::optional<std::string> staleDigest(
    const FieldCopies &was, const FieldCopies &is, const WriteRequest &request)
{
    // Listing any IPTC key, or the group "iptc", makes any change to the digest intended.
    if (listedAny(request, "Iptc.") || listed(request, "iptc"))
        return std::nullopt;
    for (const DigestCopy &digest : is.digests()) {
        const auto before = std::find_if(was.digests().begin(), was.digests().end(),
            [&](const DigestCopy &other) { return other.id == digest.id; });
        // Reports only a digest that matched its IPTC, with that IPTC present, before the write,
        // and no longer matches after it.
        if (before == was.digests().end() || !before->matches || before->iptcGone || digest.matches)
            continue;
        return digest.iptcGone ? digest.words + " would stay"
                               : digest.words + " would no longer sum its IPTC";
    }
    return std::nullopt;
}

std::optional<std::string> copyLeftByClean(const FieldCopies &is, const WriteRequest &request)
{
    const CleanChoices &clean = request.clean;
    const auto field = [](std::string_view words) {
        const auto row = std::find_if(fieldPlaces().begin(), fieldPlaces().end(),
            [&](const FieldPlaces &places) { return places.words == words; });
        return &*row;
    };
    const auto inXmp = [&](const FieldPlaces *places) -> std::optional<std::string> {
        for (const FieldCopy &copy : is.copiesOf(*places)) {
            if (copy.source == Source::Xmp)
                return copy.words;
        }
        return std::nullopt;
    };
    // Each clean is tested only when it was asked for and its group is not listed. The order of
    // the array sets which leftover is reported when several remain.
    const std::pair<bool, std::function<std::optional<std::string>()>> choices[] = {
        { clean.iptc && !listed(request, "iptc"), [&] { return is.iptcLeft(); } },
        { clean.xmp && !listed(request, "xmp"), [&] { return is.xmpLeft(); } },
        { clean.orientation && !listed(request, "orientation"),
            [&] {
                std::optional<std::string> left = is.tagLeft(Place::Page, 0x0112, true);
                return left ? left : inXmp(field("orientation"));
            } },
        { clean.gps && !listed(request, "gps"), [&] { return is.positionLeft(); } },
        { clean.comment && !listed(request, "comment"),
            [&] { return is.tagLeft(Place::Exif, 0x9286, false); } },
        { clean.exif && !listed(request, "exif"),
            [&] {
                std::optional<std::string> left = is.furtherExifLeft();
                return left ? left : is.furtherPageLeft();
            } },
    };
    // The first group that still has something left produces the message; any later ones are not
    // reported.
    for (const auto &[asked, left] : choices) {
        if (!asked)
            continue;
        if (const std::optional<std::string> stays = left())
            return *stays + " would stay";
    }
    return std::nullopt;
}

} // namespace

// Compares at the coarser precision of the two readings: "2024-05" against "2024-05-06T10:00" is
// at Month precision and gives 0.
std::optional<long long> dateDistance(const std::string &from, const std::string &to)
{
    const std::optional<Moment> a = momentOf(from);
    const std::optional<Moment> b = momentOf(to);
    if (!a || !b)
        return std::nullopt;
    const Moment::Precision precision = std::min(a->precision, b->precision);
    const auto clock = [&](const Moment &m) {
        long long seconds
            = daysOf(m.year, precision >= Moment::Month ? m.month : 1, precision >= Moment::Day ? m.day : 1)
            * 86400;
        // Hours count only together with minutes, matching momentOf, which gives an hour alone Day
        // precision.
        if (precision >= Moment::Minute)
            seconds += m.hour * 3600 + m.minute * 60;
        if (precision >= Moment::Second)
            seconds += m.second;
        return seconds;
    };
    // At Fraction precision the fractions must match exactly. Whole seconds cannot carry a
    // difference in fractions.
    if (precision == Moment::Fraction && a->fraction != b->fraction)
        return std::nullopt;
    long long apart = clock(*b) - clock(*a);
    // Both zones are removed, so the result is moment against moment. "2024-05-06T10:00+02:00" to
    // "2024-05-06T08:00Z" has clocks −7200 seconds apart; subtracting (0 − 120) × 60 gives 0.
    // Where either reading lacks a zone, the clocks are compared directly.
    if (precision >= Moment::Minute && a->zone && b->zone)
        apart -= (*b->zone - *a->zone) * 60LL;
    return apart;
}

bool asksForProof(const WriteRequest &request, bool iptcMayChange)
{
    const CleanChoices &clean = request.clean;
    // Keys that namedBy cannot resolve are not read by the proof, so they alone ask for nothing.
    return iptcMayChange || clean.exif || clean.orientation || clean.gps || clean.comment || clean.iptc
        || clean.xmp
        || std::any_of(request.values.begin(), request.values.end(),
            [](const RequestedValue &value) { return namedBy(value.key).has_value(); });
}

std::optional<std::string> staleCopy(
    const FieldCopies &was, const FieldCopies &is, const WriteRequest &request)
{
    // Groups the requested values by the field they name, in order of first appearance, so that
    // keys for the same field, such as Exif and XMP names of one date, are judged together.
    std::vector<std::vector<Named>> fields;
    for (const RequestedValue &value : request.values) {
        const std::optional<Named> named = namedBy(value.key);
        if (!named)
            continue;
        const auto same = std::find_if(fields.begin(), fields.end(),
            [&](const std::vector<Named> &group) { return group.front().field == named->field; });
        if (same != fields.end())
            same->push_back(*named);
        else
            fields.push_back({ *named });
    }
    // Checks run in a fixed order: stale copies of named fields first, then the digest, then
    // leftovers of a clean. The first message found is the one returned.
    for (const std::vector<Named> &named : fields) {
        if (std::optional<std::string> why = staleCopyOf(was, is, named, request))
            return why;
    }
    if (std::optional<std::string> why = staleDigest(was, is, request))
        return why;
    return copyLeftByClean(is, request);
}

} // namespace engine::check
