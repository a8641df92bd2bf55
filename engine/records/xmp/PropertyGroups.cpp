// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PropertyGroups.h"

#include "engine/records/xmp/PacketReading.h"
#include "platform/XmpToolkit.h"

#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/value.hpp>

#include <algorithm>
#include <mutex>

namespace engine::records::xmp {

using namespace engine::walks;

namespace {

// Marks that no text of a value holds (XML allows none of them).
constexpr char itemEnd = '\x1e';
// partEnd divides the parts of one datum's line (its key, its type, and a language from its text);
// valueEnd closes the line, and the sort below splits the form on it.
constexpr char partEnd = '\x1f';
constexpr char valueEnd = '\0';

// The value in one form: its kind, and its items or its texts by
// language. An alternative's empty texts are written as none, as the
// toolkit writes them.
void appendForm(const std::string &key, const Exiv2::Xmpdatum &datum, std::string &form)
{
    // The key leads each line, so sorting the lines orders a group's data by their paths.
    // "Xmp.dc.subject[1]" sorts before "Xmp.dc.subject[2]" whatever order the packet gave them.
    form += key;
    form += partEnd;
    const Exiv2::Value &value = datum.value();
    // The kind is written as its number, so a text and a date with the same string still give
    // different forms.
    form += std::to_string(int(value.typeId()));
    form += partEnd;
    if (const auto *texts = dynamic_cast<const Exiv2::LangAltValue *>(&value)) {
        for (const auto &[language, text] : texts->value_) {
            if (!text.empty())
                form += language + partEnd + text + itemEnd;
        }
    } else if (const auto *items = dynamic_cast<const Exiv2::XmpArrayValue *>(&value)) {
        // Items keep their order: a Seq whose items are swapped gives a different form.
        for (long i = 0; i < items->count(); ++i)
            form += items->toString(i) + itemEnd;
    } else {
        // A structure's or an array's own datum carries an empty text. Its array type and
        // structure flag are what tell it apart from an empty plain text.
        if (const auto *xmpValue = dynamic_cast<const Exiv2::XmpValue *>(&value)) {
            form += std::to_string(int(xmpValue->xmpArrayType()));
            form += std::to_string(int(xmpValue->xmpStruct()));
            form += partEnd;
        }
        form += value.toString();
    }
    form += valueEnd;
}

// True only for an alternative whose texts are all empty, including one with no languages. No
// other kind of value ever holds nothing here.
bool holdsNothing(const Exiv2::Xmpdatum &datum)
{
    const auto *texts = dynamic_cast<const Exiv2::LangAltValue *>(&datum.value());
    return texts && std::all_of(texts->value_.begin(), texts->value_.end(), [](const auto &language) {
        return language.second.empty();
    });
}

} // namespace

std::optional<std::string> namespaceOfPrefix(const std::string &prefix)
{
    // The lock is held through the lookup and released on any exit, including the caught throw.
    std::lock_guard lock(platform::XmpToolkit::mutex());
    // A prefix the library does not know gives none, whether the lookup throws or returns an empty
    // string.
    try {
        std::string ns = Exiv2::XmpProperties::ns(prefix);
        if (!ns.empty())
            return ns;
    } catch (const Exiv2::AnyError &) { }
    return std::nullopt;
}

std::string topLevelName(const std::string &tagName)
{
    // A name with no path comes back whole: find_first_of gives npos, and substr then takes
    // everything.
    return tagName.substr(0, tagName.find_first_of("[/"));
}

std::optional<PropertyGroups> propertyGroups(const Exiv2::XmpData &xmp)
{
    PropertyGroups groups;
    // Prefixes already looked up, with their namespace keys, so each prefix takes the lock once
    // per call rather than once per datum.
    std::map<std::string, std::string, std::less<>> namespaces;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        // "Xmp.prefix.name[1]/ns:field": the key names the prefix and the
        // path.
        const std::string key = datum.key();
        // Keys begin "Xmp." (four characters), so the prefix runs from there to the next dot. For
        // "Xmp.dc.title" the dot is at 6 and the prefix is "dc".
        const std::size_t dot = key.find('.', 4);
        if (dot == std::string::npos)
            return std::nullopt;
        const std::string_view prefix = std::string_view(key).substr(4, dot - 4);
        auto known = namespaces.find(prefix);
        if (known == namespaces.end()) {
            const std::optional<std::string> ns = namespaceOfPrefix(std::string(prefix));
            if (!ns)
                return std::nullopt;
            known = namespaces.emplace(std::string(prefix), namespaceKey(*ns)).first;
        }
        // This is where the path below the top-level name starts. For
        // "Xmp.xmpMM.History[1]/stEvt:when" it is the '[', which gives the name "History".
        const std::size_t pathAt = key.find_first_of("[/", dot + 1);
        // An alternative of no text, alone, is no property the toolkit writes.
        if (pathAt == std::string::npos && holdsNothing(datum))
            continue;
        const std::size_t nameEnd = pathAt == std::string::npos ? key.size() : pathAt;
        // All data of one top-level property share a group. The map's operator[] creates the group
        // the first time its name is seen.
        PropertyGroup &group = groups[{ known->second, key.substr(dot + 1, nameEnd - dot - 1) }];
        group.data.push_back(&datum);
        appendForm(key, datum, group.form);
    }
    // A structure's or an array's values in the order of their paths,
    // which a packet's order of fields does not change.
    for (auto &[name, group] : groups) {
        // A single line has nothing to reorder.
        if (group.data.size() < 2)
            continue;
        std::vector<std::string_view> lines;
        // Every line ends in valueEnd, which no text holds, so each find lands within the form.
        for (std::size_t at = 0; at < group.form.size();) {
            const std::size_t end = group.form.find(valueEnd, at);
            lines.push_back(std::string_view(group.form).substr(at, end + 1 - at));
            at = end + 1;
        }
        // The sort is plain text order, so "[10]" sorts before "[2]". Both sides of a comparison
        // are sorted alike, so equal data still give equal forms.
        std::sort(lines.begin(), lines.end());
        std::string sorted;
        sorted.reserve(group.form.size());
        for (const std::string_view line : lines)
            sorted += line;
        group.form = std::move(sorted);
    }
    return groups;
}

// Properties that were there come first, in name order, followed by those that are new. Each name
// appears at most once, because the second loop skips names the first already saw.
std::vector<PropertyName> changedProperties(const PropertyGroups &was, const PropertyGroups &is)
{
    std::vector<PropertyName> changed;
    for (const auto &[name, group] : was) {
        const auto now = is.find(name);
        if (now == is.end() || now->second.form != group.form)
            changed.push_back(name);
    }
    for (const auto &[name, group] : is) {
        if (!was.contains(name))
            changed.push_back(name);
    }
    return changed;
}

} // namespace engine::records::xmp
