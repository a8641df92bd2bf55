// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/PacketWrite.h"

#include "engine/records/xmp/PacketEditing.h"
#include "engine/records/xmp/PacketReading.h"
#include "engine/records/xmp/PacketValues.h"
#include "engine/records/xmp/PropertyGroups.h"
#include "engine/records/xmp/ToolkitCost.h"
#include "engine/records/xmp/XmpPacket.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <exiv2/error.hpp>
#include <exiv2/jpgimage.hpp>

#include <algorithm>
#include <cctype>
#include <set>

namespace engine::records::xmp {

using namespace engine::edits;
using namespace engine::walks;

namespace {

bool holdsPacket(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c != 0 && !std::isspace(c); });
}

// A packet in UTF-16 (older writers' choice; its first character, '<',
// tells the byte order) is edited as UTF-8 and written back as it was
// encoded, so that every byte the edit leaves stays as it stands.
std::optional<QStringConverter::Encoding> utf16Of(const std::string &text)
{
    if (text.size() < 2 || text.size() % 2 != 0)
        return std::nullopt;
    if (text[0] == '\0' && text[1] == '<')
        return QStringConverter::Utf16BE;
    if (text[0] == '<' && text[1] == '\0')
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

std::optional<std::string> recoded(
    std::string_view text, QStringConverter::Encoding from, QStringConverter::Encoding to)
{
    QStringDecoder decoder(from, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError())
        return std::nullopt;
    QStringEncoder encoder(to, QStringConverter::Flag::ConvertInitialBom);
    const QByteArray encoded = encoder.encode(decoded);
    if (encoder.hasError())
        return std::nullopt;
    return encoded.toStdString();
}

// Whether the edited text reads, property by property, as the data the
// write left, for each property it changed (for every property, where the
// write emptied the rest): read by the program's own reading, as the
// toolkit reads some values in the light of others (a GPS time of day with
// the date of the photo), which the edit does not touch.
bool readsAs(const std::string &text, const std::vector<PropertyName> &changed, const PropertyGroups &is,
    bool emptied, walks::WalkBudget &budget)
{
    const std::set<PropertyName> wanted(changed.begin(), changed.end());
    const WantedProperty changedOnes = [&](const std::string &ns, std::string_view name) {
        return emptied || wanted.contains({ ns, std::string(name) });
    };
    const std::optional<Packet> packet = readPacket(text, budget, Keep::Places, changedOnes);
    if (!packet)
        return false;
    Exiv2::XmpData read;
    addPacketValues(*packet, text, read, changedOnes);
    const std::optional<PropertyGroups> groups = propertyGroups(read);
    if (!groups)
        return false;
    if (emptied)
        return changedProperties(*groups, is).empty();
    return std::all_of(changed.begin(), changed.end(), [&](const PropertyName &name) {
        const auto now = is.find(name);
        const auto back = groups->find(name);
        return now == is.end() ? back == groups->end()
                               : back != groups->end() && back->second.form == now->second.form;
    });
}

std::unique_ptr<platform::XmpToolkit::GivenPacket> editedInText(Exiv2::Image &image,
    const edits::Container &format, const std::vector<edits::ValuesAsRead::Property> &named, bool emptied,
    walks::WalkBudget &budget)
{
    // The packet read stays beside the values the write leaves.
    const std::string &text = image.xmpData().xmpPacket();
    if (image.writeXmpFromPacket() || image.xmpData().empty() || !holdsPacket(text))
        return nullptr;
    std::vector<PropertyName> changed;
    for (const auto &[prefix, name] : named) {
        // One of a namespace the library cannot name cannot be found.
        const std::optional<std::string> ns = namespaceOfPrefix(prefix);
        if (!ns)
            return nullptr;
        changed.push_back({ namespaceKey(*ns), name });
    }
    const std::optional<PropertyGroups> is = propertyGroups(image.xmpData());
    if (!is)
        return nullptr;
    const std::optional<QStringConverter::Encoding> utf16 = utf16Of(text);
    const std::optional<std::string> utf8
        = utf16 ? recoded(text, *utf16, QStringConverter::Utf8) : std::optional<std::string>(text);
    if (!utf8)
        return nullptr;
    std::optional<std::string> edited = editedPacket(*utf8, *is, changed, emptied, budget);
    if (!edited || !readsAs(*edited, changed, *is, emptied, budget))
        return nullptr;
    if (utf16 && !(edited = recoded(*edited, QStringConverter::Utf8, *utf16)))
        return nullptr;
    // A format that holds its packet in one piece of a size (a JPEG's
    // segment) may still fit the library's packet without padding.
    if (edited->size() > format.mostXmpBytes())
        return nullptr;
    return std::make_unique<platform::XmpToolkit::GivenPacket>(image.xmpData(), std::move(*edited));
}

} // namespace

std::unique_ptr<platform::XmpToolkit::GivenPacket> writtenXmp(Exiv2::Image &image,
    const edits::Container &format, const std::vector<edits::ValuesAsRead::Property> &changed, bool emptied,
    walks::WalkBudget &budget)
{
    std::unique_ptr<platform::XmpToolkit::GivenPacket> given
        = editedInText(image, format, changed, emptied, budget);
    if (given)
        return given;
    // Made anew, the packet goes through the toolkit, as a packet read
    // does.
    if (!image.writeXmpFromPacket() && !toolkitMayWrite(image.xmpData(), image.xmpData().xmpPacket().size()))
        throw Exiv2::Error(Exiv2::kerErrorMessage,
            "its XMP cannot be edited where it stands, and writing it anew would take too long");
    records::xmp::keepPacketNames(image, format);
    return given;
}

} // namespace engine::records::xmp
