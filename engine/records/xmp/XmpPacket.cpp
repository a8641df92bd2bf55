// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/XmpPacket.h"

#include <exiv2/error.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/psdimage.hpp>
#include <exiv2/webpimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine::records::xmp {

namespace {

// The packet as read: formats built on TIFF keep it with the XMP data.
const std::string &packetOf(const Exiv2::Image &image)
{
    const std::string &packet = image.xmpPacket();
    return packet.empty() ? image.xmpData().xmpPacket() : packet;
}

// The subject the packet's first description names, as the packet spells
// it between double quotes; none where it names none.
std::optional<std::string> subjectOf(const std::string &packet)
{
    constexpr std::string_view description = "<rdf:Description";
    const std::size_t at = packet.find(description);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t end = packet.find('>', at);
    const std::string_view tag = std::string_view(packet).substr(at, end == std::string::npos ? 0 : end - at);
    const std::size_t about = tag.find("rdf:about=");
    if (about == std::string_view::npos || about + 11 > tag.size())
        return std::nullopt;
    const char quote = tag[about + 10];
    const std::size_t close = tag.find(quote, about + 11);
    if ((quote != '"' && quote != '\'') || close == std::string_view::npos)
        return std::nullopt;
    const std::string_view subject = tag.substr(about + 11, close - about - 11);
    if (subject.empty() || subject.find('"') != std::string_view::npos)
        return std::nullopt;
    return std::string(subject);
}

// The namespaces the packet declares that end in neither a slash nor a
// hash, where it does not declare the same with a slash too.
std::vector<std::string> namespacesWithoutEnd(const std::string &packet)
{
    std::set<std::string> declared;
    constexpr std::string_view xmlns = "xmlns:";
    for (std::size_t at = packet.find(xmlns); at != std::string::npos; at = packet.find(xmlns, at + 1)) {
        const std::size_t equals = packet.find('=', at);
        if (equals == std::string::npos || equals + 1 >= packet.size())
            break;
        const char quote = packet[equals + 1];
        const std::size_t close = packet.find(quote, equals + 2);
        if ((quote != '"' && quote != '\'') || close == std::string::npos)
            continue;
        declared.insert(packet.substr(equals + 2, close - equals - 2));
    }
    std::vector<std::string> unended;
    for (const std::string &ns : declared) {
        if (!ns.empty() && ns.back() != '/' && ns.back() != '#' && ns.find('"') == std::string::npos
            && !declared.contains(ns + '/'))
            unended.push_back(ns);
    }
    return unended;
}

} // namespace

void keepPacketNames(Exiv2::Image &image, const edits::Container &format)
{
    const bool tiffBased = format.tiffBased();
    // A format whose writer always writes the parsed values anew.
    if (image.writeXmpFromPacket() || image.xmpData().empty() || format.writesXmpFromValues())
        return;
    const std::string &read = packetOf(std::as_const(image));
    const std::optional<std::string> subject = subjectOf(read);
    const std::vector<std::string> unended = namespacesWithoutEnd(read);
    if (!subject && unended.empty())
        return;
    // As the library would write it in this format (a JPEG's and a WebP's
    // without padding).
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, image.xmpData(), format.xmpLayout()) != 0)
        return;
    bool renamed = false;
    const auto replaceAll = [&](std::string_view from, const std::string &to) {
        for (std::size_t at = packet.find(from); at != std::string::npos;
             at = packet.find(from, at + to.size())) {
            packet.replace(at, from.size(), to);
            renamed = true;
        }
    };
    if (subject)
        replaceAll("rdf:about=\"\"", "rdf:about=\"" + *subject + "\"");
    // The library ends every namespace it learns with a slash: a property
    // of the one the packet gave would be of another to a reader that
    // matches namespaces as written.
    for (const std::string &ns : unended)
        replaceAll("=\"" + ns + "/\"", "=\"" + ns + "\"");
    if (!renamed)
        return;
    image.writeXmpFromPacket(true);
    if (tiffBased) {
        image.xmpData().setPacket(packet);
        image.xmpData().usePacket(true);
    } else {
        image.setXmpPacket(packet);
    }
}

bool holdsXmpPacket(const Exiv2::Image &image)
{
    const std::string &packet = packetOf(image);
    return !std::all_of(
        packet.begin(), packet.end(), [](unsigned char c) { return std::isspace(c) || c == 0; });
}

bool hasUnreadableXmp(const Exiv2::Image &image)
{
    // Values read from the packet mean it parsed: no second parse needed.
    if (!image.xmpData().empty() || !holdsXmpPacket(image))
        return false;
    const std::string &packet = packetOf(image);
    Exiv2::XmpData parsed;
    return Exiv2::XmpParser::decode(parsed, packet) != 0;
}

void keepXmpAsItIs(Exiv2::Image &image, const edits::Container &format)
{
    // A format whose writer drops a packet it is told to keep writes the
    // parsed values again instead, which an unreadable packet has none of.
    if (format.writesXmpFromValues()) {
        if (hasUnreadableXmp(image))
            throw Exiv2::Error(Exiv2::kerErrorMessage, "the file's XMP cannot be read and would be lost");
        return;
    }
    // First, as asking the image for its packet otherwise encodes the
    // parsed values anew.
    image.writeXmpFromPacket(true);
    // Formats built on TIFF take the packet from the XMP data, the others
    // from the image.
    const std::string packet = packetOf(std::as_const(image));
    image.xmpData().setPacket(packet);
    image.xmpData().usePacket(true);
}

void dropEmptyContainers(Exiv2::XmpData &xmp, const Exiv2::XmpData &read)
{
    // The keys that have items, fields or qualifiers below them, all found
    // in one pass: "Xmp.a.B[1]/c:D" stands below "Xmp.a.B[1]" and "Xmp.a.B".
    const auto withPartsIn = [](const Exiv2::XmpData &data) {
        std::unordered_set<std::string> parents;
        for (const Exiv2::Xmpdatum &datum : data) {
            const std::string key = datum.key();
            const std::size_t property = key.find('.', 4);
            for (std::size_t at
                 = property == std::string::npos ? property : key.find_first_of("[/", property);
                 at != std::string::npos; at = key.find_first_of("[/", at + 1))
                parents.insert(key.substr(0, at));
        }
        return parents;
    };
    const auto isEmptyContainer
        = [](const Exiv2::Xmpdatum &datum, const std::unordered_set<std::string> &parents) {
              const auto *value = dynamic_cast<const Exiv2::XmpValue *>(&datum.value());
              if (!value
                  || (value->xmpArrayType() == Exiv2::XmpValue::xaNone
                      && value->xmpStruct() == Exiv2::XmpValue::xsNone))
                  return false;
              // A container of fields holds no value of its own; an array holds its items.
              const auto *text = dynamic_cast<const Exiv2::XmpTextValue *>(value);
              if (text ? !text->value_.empty() : value->count() > 0)
                  return false;
              return !parents.contains(datum.key());
          };
    // One that stood empty as read stays, as the edit did not empty it.
    std::set<std::string> emptyAsRead;
    const std::unordered_set<std::string> readParents = withPartsIn(read);
    for (const Exiv2::Xmpdatum &datum : read) {
        if (isEmptyContainer(datum, readParents))
            emptyAsRead.insert(datum.key());
    }
    // A structure that goes can leave its array empty in turn.
    for (bool dropped = true; dropped;) {
        dropped = false;
        const std::unordered_set<std::string> parents = withPartsIn(xmp);
        eraseWhere(xmp, [&](const Exiv2::Xmpdatum &datum) {
            const bool empty = isEmptyContainer(datum, parents) && !emptyAsRead.contains(datum.key());
            dropped = dropped || empty;
            return empty;
        });
    }
}

void eraseWhere(Exiv2::XmpData &xmp, const std::function<bool(const Exiv2::Xmpdatum &)> &erased)
{
    Exiv2::XmpData kept;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        if (!erased(datum))
            kept.add(datum);
    }
    if (kept.count() == xmp.count())
        return;
    kept.setPacket(xmp.xmpPacket());
    kept.usePacket(xmp.usePacket());
    xmp = std::move(kept);
}

void removeXmp(Exiv2::Image &image)
{
    // Some writers keep the packet that was read unless it goes too.
    image.clearXmpData();
    image.clearXmpPacket();
    image.xmpData().setPacket(std::string());
}

} // namespace engine::records::xmp
