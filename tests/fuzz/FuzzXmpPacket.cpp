// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: an XMP packet's text counted before the toolkit sees it,
// read whole, read for its places with the values of some properties, its
// values handed on as the library's data, and edited in its own text: a
// property replaced, one removed, new ones added (a text, an array, a
// structure, alternative languages), and the rest emptied. An edit of a
// packet that reads must itself read, and give back what it wrote. An input
// that holds a packet among other bytes (a sample photo) gives the packet,
// from its start to its end, so that the samples seed the run.
#include "engine/records/xmp/PacketEditing.h"
#include "engine/records/xmp/PacketReading.h"
#include "engine/records/xmp/PacketValues.h"
#include "engine/records/xmp/PropertyGroups.h"
#include "engine/records/xmp/ToolkitCost.h"
#include "platform/Exiv2Setup.h"

#include <exiv2/properties.hpp>
#include <exiv2/value.hpp>

#include <cstdint>
#include <string>

namespace {

using namespace engine::records::xmp;

// The data a write leaves: the first property replaced by a text, the
// second removed, and a lens, keywords, a flash and a title added.
Exiv2::XmpData writtenOver(const Exiv2::XmpData &read)
{
    Exiv2::XmpData written;
    int property = 0;
    std::string first;
    for (const Exiv2::Xmpdatum &datum : read) {
        const std::string key = datum.key();
        const std::string top = key.substr(0, key.find_first_of("[/", key.find('.', 4)));
        if (top == key)
            ++property;
        if (property == 1 && first.empty())
            first = top;
        if (property == 2 || (top == first && top != key))
            continue;
        if (top == first)
            written.add(Exiv2::XmpKey(key), Exiv2::XmpTextValue("a new text & <more>").clone().get());
        else
            written.add(datum);
    }
    written["Xmp.aux.Lens"] = "50 mm";
    Exiv2::XmpArrayValue keywords(Exiv2::xmpBag);
    keywords.read("coast");
    keywords.read("winter");
    written.add(Exiv2::XmpKey("Xmp.dc.subject"), &keywords);
    Exiv2::XmpTextValue flash;
    flash.setXmpStruct();
    written.add(Exiv2::XmpKey("Xmp.exif.Flash"), &flash);
    written["Xmp.exif.Flash/exif:Fired"] = "True";
    written["Xmp.dc.title"] = "lang=\"x-default\" A title";
    return written;
}

void trapUnless(bool sound)
{
    if (!sound)
        __builtin_trap();
}

void edit(const std::string &text, const Exiv2::XmpData &was, const Exiv2::XmpData &is, bool emptied)
{
    const std::optional<PropertyGroups> before = propertyGroups(was);
    const std::optional<PropertyGroups> after = propertyGroups(is);
    if (!before || !after)
        return;
    const std::vector<PropertyName> changed = changedProperties(*before, *after);
    engine::walks::WalkBudget budget = engine::walks::WalkBudget::forFile(text.size());
    const std::optional<std::string> edited = editedPacket(text, *after, changed, emptied, budget);
    if (!edited)
        return;
    // What the edit wrote reads, and reads as it was written.
    engine::walks::WalkBudget again = engine::walks::WalkBudget::forFile(edited->size());
    const std::optional<Packet> read = readPacket(*edited, again);
    trapUnless(read.has_value());
    Exiv2::XmpData back;
    addPacketValues(*read, *edited, back);
    const std::optional<PropertyGroups> written = propertyGroups(back);
    trapUnless(written.has_value());
    for (const PropertyName &name : changed) {
        const auto now = after->find(name);
        const auto found = written->find(name);
        if (now == after->end())
            trapUnless(found == written->end());
        else
            trapUnless(found != written->end() && found->second.form == now->second.form);
    }
}

// The packet an input holds: from its processing instruction (or its
// wrapper) to past its closing instruction, or to the input's end.
std::string packetIn(std::string_view input)
{
    std::size_t start = input.find("<?xpacket begin");
    if (start == std::string_view::npos)
        start = input.find("<x:xmpmeta");
    if (start == std::string_view::npos)
        return std::string(input);
    const std::size_t closing = input.find("<?xpacket end", start);
    const std::size_t end = closing == std::string_view::npos ? closing : input.find("?>", closing);
    return std::string(input.substr(start, end == std::string_view::npos ? end : end + 2 - start));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    initializeExiv2();
    const std::string text = packetIn(std::string_view(reinterpret_cast<const char *>(data), size));
    toolkitMayRead(text);
    engine::walks::WalkBudget budget = engine::walks::WalkBudget::forFile(text.size());
    readPacket(text, budget, Keep::Work);
    readPacket(text, budget, Keep::Places,
        [](const std::string &, std::string_view name) { return name.size() % 2 == 0; });
    const std::optional<Packet> read = readPacket(text, budget);
    if (read) {
        Exiv2::XmpData values;
        addPacketValues(*read, text, values);
        const Exiv2::XmpData written = writtenOver(values);
        edit(text, values, written, false);
        edit(text, values, written, true);
    }
    // The namespaces a packet taught the library go, as they would with
    // the program's end: the next input starts from the library's own.
    Exiv2::XmpProperties::unregisterNs();
    return 0;
}
