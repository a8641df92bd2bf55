// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PropertyGroups.h"

#include "engine/records/xmp/PacketReading.h"

#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>
#include <exiv2/value.hpp>

#include <algorithm>

namespace engine::xmp {

namespace {

// Marks that no text of a value holds (XML allows none of them).
constexpr char itemEnd = '\x1e';
constexpr char partEnd = '\x1f';

// The value in one form: its kind, and its items or its texts by
// language. An alternative's empty texts are written as none, as the
// toolkit writes them.
void appendForm(const Exiv2::Xmpdatum &datum, std::string &form)
{
    form += datum.key();
    form += partEnd;
    const Exiv2::Value &value = datum.value();
    form += std::to_string(int(value.typeId()));
    form += partEnd;
    if (const auto *texts = dynamic_cast<const Exiv2::LangAltValue *>(&value)) {
        for (const auto &[language, text] : texts->value_) {
            if (!text.empty())
                form += language + partEnd + text + itemEnd;
        }
    } else if (const auto *items = dynamic_cast<const Exiv2::XmpArrayValue *>(&value)) {
        for (long i = 0; i < items->count(); ++i)
            form += items->toString(i) + itemEnd;
    } else {
        if (const auto *xmpValue = dynamic_cast<const Exiv2::XmpValue *>(&value)) {
            form += std::to_string(int(xmpValue->xmpArrayType()));
            form += std::to_string(int(xmpValue->xmpStruct()));
            form += partEnd;
        }
        form += value.toString();
    }
    form += '\n';
}

bool holdsNothing(const Exiv2::Xmpdatum &datum)
{
    const auto *texts = dynamic_cast<const Exiv2::LangAltValue *>(&datum.value());
    return texts && std::all_of(texts->value_.begin(), texts->value_.end(), [](const auto &language) {
        return language.second.empty();
    });
}

} // namespace

std::string topLevelName(const std::string &tagName)
{
    return tagName.substr(0, tagName.find_first_of("[/"));
}

std::optional<PropertyGroups> propertyGroups(const Exiv2::XmpData &xmp)
{
    PropertyGroups groups;
    std::map<std::string, std::string> namespaces;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string prefix = datum.groupName();
        auto known = namespaces.find(prefix);
        if (known == namespaces.end()) {
            std::string ns;
            try {
                ns = Exiv2::XmpProperties::ns(prefix);
            } catch (const Exiv2::AnyError &) { }
            if (ns.empty())
                return std::nullopt;
            known = namespaces.emplace(prefix, namespaceKey(ns)).first;
        }
        const std::string tagName = datum.tagName();
        const std::string name = topLevelName(tagName);
        // An alternative of no text, alone, is no property the toolkit writes.
        if (name == tagName && holdsNothing(datum))
            continue;
        groups[{ known->second, name }].data.push_back(&datum);
    }
    for (auto &[name, group] : groups) {
        // The property's own value first; the rest in the order of their
        // paths, which a packet's order of fields does not change.
        std::vector<std::string> forms;
        forms.reserve(group.data.size());
        for (const Exiv2::Xmpdatum *datum : group.data) {
            std::string one;
            appendForm(*datum, one);
            forms.push_back(std::move(one));
        }
        std::sort(forms.begin(), forms.end());
        for (const std::string &one : forms)
            group.form += one;
    }
    return groups;
}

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

} // namespace engine::xmp
