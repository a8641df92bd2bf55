// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/edits/ValuesAsRead.h"

#include "platform/XmpToolkit.h"

#include <exiv2/error.hpp>
#include <exiv2/properties.hpp>

#include <algorithm>
#include <mutex>
#include <string_view>

namespace engine::edits {

namespace {

// A 64-bit FNV-1a digest, carried on over a name's values in turn.
constexpr std::uint64_t digestStart = 0xcbf29ce484222325ULL;

std::uint64_t digested(std::uint64_t digest, std::string_view bytes)
{
    for (const char c : bytes) {
        digest ^= std::uint8_t(c);
        digest *= 0x100000001b3ULL;
    }
    // Where one value ends, so that "ab" then "c" differs from "a" then "bc".
    digest ^= 0xff;
    return digest * 0x100000001b3ULL;
}

// A dataset's value as its bytes, which its text is made from: a text
// made through a stream for each of 200,000 keywords costs ten times more.
std::string_view valueOf(const Exiv2::Iptcdatum &datum, std::string &buffer)
{
    buffer.resize(std::size_t(std::max(datum.size(), 0L)));
    if (!buffer.empty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(buffer.data()), Exiv2::bigEndian);
    return buffer;
}

std::string_view valueOf(const Exiv2::Xmpdatum &datum, std::string &buffer)
{
    buffer = datum.toString();
    return buffer;
}

// Each value's key, type and value, into its name's digest.
template <typename Name, typename Data, typename NameOf>
std::map<Name, std::uint64_t> digestsOf(const Data &data, NameOf nameOf)
{
    std::map<Name, std::uint64_t> digests;
    std::string value;
    for (const auto &datum : data) {
        const auto [at, added] = digests.try_emplace(nameOf(datum), digestStart);
        std::uint64_t digest = digested(at->second, datum.key());
        digest = digested(digest, std::to_string(datum.typeId()));
        at->second = digested(digest, valueOf(datum, value));
    }
    return digests;
}

template <typename Name>
std::vector<Name> changed(
    const std::map<Name, std::uint64_t> &before, const std::map<Name, std::uint64_t> &after)
{
    std::vector<Name> names;
    for (const auto &[name, digest] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != digest)
            names.push_back(name);
    }
    for (const auto &[name, digest] : after) {
        if (!before.contains(name))
            names.push_back(name);
    }
    return names;
}

std::map<ValuesAsRead::Dataset, std::uint64_t> datasetDigests(const Exiv2::IptcData &iptc)
{
    return digestsOf<ValuesAsRead::Dataset>(iptc, [](const Exiv2::Iptcdatum &datum) {
        return ValuesAsRead::Dataset(std::uint8_t(datum.record()), std::uint8_t(datum.tag()));
    });
}

// By the prefix the library gives the namespace and the top-level
// property: made without the toolkit's lock, which a batch's other writes
// wait for.
std::map<ValuesAsRead::Property, std::uint64_t> propertyDigests(const Exiv2::XmpData &xmp)
{
    return digestsOf<ValuesAsRead::Property>(xmp, [](const Exiv2::Xmpdatum &datum) {
        // An item or a field of an array or a structure names it.
        const std::string path = datum.tagName();
        return ValuesAsRead::Property(datum.groupName(), path.substr(0, path.find_first_of("[/")));
    });
}

} // namespace

// Every value's key, type and text, in their order.
static std::uint64_t digestInOrder(const Exiv2::XmpData &xmp)
{
    std::uint64_t digest = digestStart;
    std::string value;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        digest = digested(digest, datum.key());
        digest = digested(digest, std::to_string(datum.typeId()));
        digest = digested(digest, valueOf(datum, value));
    }
    return digest;
}

ValuesAsRead ValuesAsRead::of(const Exiv2::IptcData &iptc, const Exiv2::XmpData &xmp)
{
    return { datasetDigests(iptc), propertyDigests(xmp), digestInOrder(xmp), std::size_t(xmp.count()) };
}

bool sameXmp(const ValuesAsRead &was, const Exiv2::XmpData &is)
{
    return was.xmpCount == std::size_t(is.count()) && was.xmpInOrder == digestInOrder(is);
}

std::vector<ValuesAsRead::Dataset> changedDatasets(const ValuesAsRead &was, const Exiv2::IptcData &is)
{
    return changed(was.iptc, datasetDigests(is));
}

std::vector<ValuesAsRead::Property> changedProperties(const ValuesAsRead &was, const Exiv2::XmpData &is)
{
    return changed(was.xmp, propertyDigests(is));
}

} // namespace engine::edits
