// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/check/FieldCopies.h"

#include "engine/check/ExifTagNames.h"
#include "engine/check/ExifTags.h"
#include "engine/check/IptcReading.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>

namespace engine::check {

namespace {

using Kind = FilePart::Kind;

// The signature that opens a JPEG's Photoshop segment after its marker and length: 14 bytes with
// its closing zero. Only the resources after it are joined.
constexpr std::string_view photoshopHeader("Photoshop 3.0\0", 14);
// The 16-byte UUID that marks a JPEG 2000 uuid box as holding Exif.
constexpr std::string_view jpeg2000ExifUuid("JpgTiffExif->JP2", 16);
constexpr std::uint16_t digestResource = 0x0425;
// The two namespaces in which `positionLeft` looks for XMP properties whose names begin with
// "GPS".
constexpr std::string_view exifNs = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view exifExNs = "http://cipa.jp/exif/1.0/";

// A text as readers show it: UTF-8 where it is (or is declared) so,
// otherwise Latin-1; without the zeros and spaces that end it.
std::string asText(ByteSpan bytes, bool utf8 = false)
{
    std::string text;
    if (utf8 || isUtf8(bytes)) {
        text.assign(bytes.begin(), bytes.end());
    } else {
        for (const Byte b : bytes) {
            // Latin-1 becomes UTF-8: bytes below 0x80 stay as they are, and others become two
            // bytes, so 0xE9 becomes 0xC3 0xA9.
            if (b < 0x80) {
                text += char(b);
            } else {
                text += char(0xc0 | b >> 6);
                text += char(0x80 | (b & 0x3f));
            }
        }
    }
    // Trailing zeros and spaces are cut after the conversion, so "Canon\0\0" and "Canon  " both
    // read "Canon"; leading ones stay.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string ordinal(std::size_t n)
{
    static const char *const words[]
        = { "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth" };
    // Past ten the digits take "th", so 12 gives "12th".
    return n >= 1 && n <= 10 ? words[n - 1] : std::to_string(n) + "th";
}

// An Exif value as text: a text up to its first zero, a number as its
// decimal digits; none for another form.
std::optional<std::string> exifText(const Directory &directory, std::uint16_t tag, std::size_t occurrence = 0)
{
    const Entry *entry = directory.find(tag, occurrence);
    // A missing entry, or one not read with a type, gives no text.
    if (!entry || !entry->typed)
        return std::nullopt;
    const ByteView value(entry->value);
    switch (entry->type) {
    case 2:
    case 7:
    // The text types stop at the first zero. Type 129 is taken as UTF-8 without a check; the
    // others go through `asText`'s check.
    case 129: {
        const auto zero = std::find(entry->value.begin(), entry->value.end(), Byte(0));
        return asText(ByteSpan(entry->value.begin(), zero), entry->type == 129);
    }
    // Types 3 and 4 give only the first 16- or 32-bit number, read in the directory's byte order;
    // any further numbers in the entry are ignored.
    case 3:
        if (const std::optional<std::uint16_t> number = value.u16(0, directory.order))
            return std::to_string(*number);
        return std::nullopt;
    case 4:
        if (const std::optional<std::uint32_t> number = value.u32(0, directory.order))
            return std::to_string(*number);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// An Exif date with its sub-seconds and offset, in the XMP's form
// ("2024-05-01T10:20:30.25+02:00"); none where it is blank or of no form.
std::optional<std::string> exifDate(const std::string &date, const std::optional<std::string> &subSeconds,
    const std::optional<std::string> &offset)
{
    // The date needs at least "YYYY:MM:DD", with colons at 4 and 7; its digits are not checked.
    if (date.size() < 10 || date[4] != ':' || date[7] != ':')
        return std::nullopt;
    std::string iso = date.substr(0, 4) + '-' + date.substr(5, 2) + '-' + date.substr(8, 2);
    // The time is kept only when a space follows the date and at least "hh:mm" is present, so
    // "2024:05:01 10:20:30" gives "2024-05-01T10:20:30".
    if (date.size() >= 16 && date[10] == ' ')
        iso += 'T' + date.substr(11);
    // Sub-seconds need a full "hh:mm:ss" time and digits only: "25" adds ".25", while "2 5" is
    // dropped.
    if (subSeconds && !subSeconds->empty() && date.size() >= 19
        && std::all_of(subSeconds->begin(), subSeconds->end(), [](char c) { return c >= '0' && c <= '9'; }))
        iso += '.' + *subSeconds;
    // An offset is taken only in the six-character "+hh:mm" form and only after a time.
    if (offset && offset->size() == 6 && (offset->front() == '+' || offset->front() == '-')
        && date.size() >= 16)
        iso += *offset;
    return iso;
}

// An IPTC date ("20240501") with its time ("102030+0200"), in the XMP's
// form; none where the date is of no form.
std::optional<std::string> iptcDate(const std::string &date, const std::optional<std::string> &time)
{
    // Only the length of the date is checked, not its digits.
    if (date.size() != 8)
        return std::nullopt;
    std::string iso = date.substr(0, 4) + '-' + date.substr(4, 2) + '-' + date.substr(6, 2);
    // The time "102030+0200" gives "2024-05-01T10:20:30+02:00". Its first six characters are split
    // into hh:mm:ss, and an eleven-character time adds the sign with the hours, a colon and the
    // minutes.
    if (time && time->size() >= 6) {
        iso += 'T' + time->substr(0, 2) + ':' + time->substr(2, 2) + ':' + time->substr(4, 2);
        if (time->size() == 11)
            iso += time->substr(6, 3) + ':' + time->substr(9, 2);
    }
    return iso;
}

// The pieces of the XMP reading's one form: a kind, a length, a text.
struct Piece
{
    // The form's first character. '=' marks a text and '@' a language before a text; 'S' and 'A'
    // are the arrays `xmpItems` reads, and 'i' is an array's item.
    char kind = 0;
    std::string_view text;
    // What follows this piece's text, where the next piece starts.
    std::string_view rest;
};

std::optional<Piece> pieceOf(std::string_view form)
{
    // A form is a kind character, the text's length in decimal, a colon and the text. "=5:hello"
    // gives kind '=', text "hello" and an empty rest.
    const std::size_t colon = form.find(':');
    // A colon before index 2 means no digits, so the form is refused.
    if (form.empty() || colon == std::string_view::npos || colon < 2)
        return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 1; i < colon; ++i) {
        if (form[i] < '0' || form[i] > '9')
            return std::nullopt;
        length = length * 10 + std::size_t(form[i] - '0');
    }
    // A length that runs past the end gives none rather than a cut text.
    if (length > form.size() - colon - 1)
        return std::nullopt;
    return Piece { form[0], form.substr(colon + 1, length), form.substr(colon + 1 + length) };
}

// A plain text, where the form is one (with or without a language).
std::optional<std::string> plainOf(std::string_view form, std::string *language = nullptr)
{
    std::optional<Piece> piece = pieceOf(form);
    // "@9:x-default=2:hi" sets the language to "x-default" and gives "hi". Anything left after the
    // text means the form is no plain text.
    if (piece && piece->kind == '@') {
        if (language)
            *language = std::string(piece->text);
        piece = pieceOf(piece->rest);
    }
    if (!piece || piece->kind != '=' || !piece->rest.empty())
        return std::nullopt;
    return std::string(piece->text);
}

// An XMP value's items as readers list them: a text, the items of a bag or
// a sequence, the default (else the first) of an alternative.
std::optional<std::vector<std::string>> xmpItems(std::string_view form)
{
    if (std::optional<std::string> text = plainOf(form))
        return std::vector<std::string> { std::move(*text) };
    const std::optional<Piece> array = pieceOf(form);
    // Only 'S' and 'A' arrays with nothing after them are read; any other form gives none.
    if (!array || (array->kind != 'S' && array->kind != 'A') || !array->rest.empty())
        return std::nullopt;
    std::vector<std::string> items;
    std::optional<std::string> chosen;
    for (std::string_view rest = array->text; !rest.empty();) {
        const std::optional<Piece> item = pieceOf(rest);
        // One item that is not a plain text makes the whole value unreadable, not a shorter list.
        if (!item || item->kind != 'i')
            return std::nullopt;
        rest = item->rest;
        std::string language;
        std::optional<std::string> text = plainOf(item->text, &language);
        if (!text)
            return std::nullopt;
        // In an alternative the first item is kept until an item in "x-default" replaces it; of
        // several "x-default" items the last wins.
        if (array->kind == 'A' && (language == "x-default" || !chosen))
            chosen = *text;
        items.push_back(std::move(*text));
    }
    if (array->kind == 'A')
        return chosen ? std::vector<std::string> { *chosen } : std::vector<std::string>();
    return items;
}

std::string iptcDigest(ByteSpan iptc)
{
    // The MD5 sum's 16 raw bytes, which are compared as a string with the bytes the digest
    // resource stores.
    const QByteArray sum = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(iptc.data()), qsizetype(iptc.size())),
        QCryptographicHash::Md5);
    return sum.toStdString();
}

} // namespace

struct FieldCopies::ExifCopy
{
    // Not owned: it points to the inventory given to the constructor or into m_further.
    const ExifInventory *inventory = nullptr;
    // "exif" for the file's own Exif; "exif#2", "exif#3" for further copies. It begins every copy
    // id built from this copy.
    std::string id;
    // "" for the file's Exif, " in its further copy of the Exif" for another.
    std::string of;
    // Only the file's own Exif is first, and only for it are a TIFF's pages past the first walked.
    bool first = true;
};

struct FieldCopies::IptcBlock
{
    // The part of the copy id after "iptc/": "photoshop/0", "box", or a page's directory path with
    // "/iptc".
    std::string id;
    // Where it stands, as a person reads it: "" for the first, " on its
    // second page", " in its Photoshop block".
    std::string at;
    ByteSpan bytes;
    Datasets datasets = {};
    // Set once all blocks are read, from the block's dataset 90 of record 1.
    bool utf8 = false;
};

FieldCopies::FieldCopies(const FileLayout &layout, const ExifInventory &exif, ByteSpan file,
    XmpReadings &readings, ReadBudget &budget)
    : m_tiff(layout.format == Format::Tiff)
{
    // Each reader fills its own members. `copiesOf` and the `...Left` queries read them all, so
    // every reader runs here before any query.
    readExifCopies(layout, exif, file, budget);
    readIptc(layout, exif, budget);
    readXmp(layout, exif, readings, budget);
    readTexts(layout, budget);
}

FieldCopies::~FieldCopies() = default;

void FieldCopies::readExifCopies(
    const FileLayout &layout, const ExifInventory &exif, ByteSpan file, ReadBudget &budget)
{
    // Further copies: a JPEG's Exif segments of a TIFF structure of their
    // own after the first, a JPEG 2000 file's Exif boxes after the first.
    for (const FilePart &part : layout.parts) {
        const ByteView bytes(part.bytes);
        std::optional<ByteView> tiff;
        // A JPEG's APP1 segment (second byte 0xE1) carries its TIFF structure after 4 bytes of
        // marker and length and the Exif header.
        if ((layout.format == Format::Jpeg || layout.format == Format::Exv) && bytes.u8(1) == 0xe1) {
            const std::optional<ByteView> payload = bytes.from(4);
            if (payload && payload->holds(exifHeader))
                tiff = payload->from(exifHeader.size());
        } else if (layout.format == Format::Jpeg2000 && bytes.holds("uuid", 4)) {
            // A box whose 32-bit size is 1 has a 64-bit size after its type, so its data starts at
            // 16 rather than 8.
            const std::uint64_t header = bytes.u32(0, Order::Big) == 1u ? 16 : 8;
            const std::optional<ByteView> data = bytes.from(header);
            if (data && data->holds(jpeg2000ExifUuid))
                tiff = withoutExifHeader(*data->from(jpeg2000ExifUuid.size()));
        }
        // A part that holds no TIFF structure is no Exif copy. Only a camera part sets
        // m_cameraData, and once set it stays set.
        if (!tiff || !isTiffHeader(*tiff)) {
            m_cameraData = m_cameraData || part.kind == Kind::Camera;
            continue;
        }
        const ExifPlace place { *tiff, offsetIn(file, tiff->all()), true };
        ExifInventory further = inventoryOf(place, file, budget);
        // A copy whose inventory cannot be read is dropped and never reported.
        if (!further.unreadable)
            m_further.push_back(std::move(further));
    }
    // A PNG's copy beside the first: its eXIf chunk beside its Exif text.
    for (const ExifPlace &place : layout.furtherExif) {
        ExifInventory further = inventoryOf(place, file, budget);
        if (!further.unreadable)
            m_further.push_back(std::move(further));
    }
    // m_exif is filled only after m_further stops growing, because it keeps pointers into
    // m_further that a later push_back could move.
    if (layout.exif)
        m_exif.push_back({ &exif, "exif", "", true });
    for (std::size_t i = 0; i < m_further.size(); ++i) {
        // With one further copy the text reads " in its further copy of the Exif". With two, they
        // read " in its second copy of the Exif" and " in its third copy of the Exif".
        m_exif.push_back({ &m_further[i], "exif#" + std::to_string(i + 2),
            m_further.size() == 1 ? " in its further copy of the Exif"
                                  : " in its " + ordinal(i + 2) + " copy of the Exif",
            false });
    }
}

void FieldCopies::addResources(ByteSpan resources, const std::string &id, const std::string &words,
    std::optional<ByteSpan> ownIptc, ReadBudget &budget)
{
    // Unreadable resources add nothing: no IPTC and no digest.
    const std::optional<std::vector<PhotoshopResource>> read = photoshopResources(resources, budget);
    if (!read)
        return;
    std::size_t blocks = 0;
    for (const PhotoshopResource &resource : *read) {
        if (resource.id != iptcResource)
            continue;
        // The counter rises for every IPTC resource, readable or not, so ids keep their place: the
        // second resource is "/1" even when the first failed.
        IptcBlock block { id + "/" + std::to_string(blocks),
            blocks == 0 ? words : words + " in a further Photoshop block", resource.data };
        ++blocks;
        if (readDatasets(resource.data, block.datasets, budget)) {
            // The digest is checked against the last readable IPTC resource in this list, which
            // replaces any IPTC the caller passed.
            ownIptc = resource.data;
            m_iptc.push_back(std::move(block));
        }
    }
    for (const PhotoshopResource &resource : *read) {
        if (resource.id != digestResource)
            continue;
        DigestCopy digest { id + "/digest", "its IPTC digest" + words };
        // With no IPTC here, the digest is checked against the first IPTC block found so far from
        // any place. iptcGone is set only when there is none at all.
        if (!ownIptc && !m_iptc.empty())
            ownIptc = m_iptc.front().bytes;
        digest.iptcGone = !ownIptc;
        // Summed as stored, or without the zeros that pad a TIFF's IPTC to
        // whole 4-byte numbers, as the programs that write digests sum it.
        const std::string stored(resource.data.begin(), resource.data.end());
        ByteSpan unpadded = ownIptc.value_or(ByteSpan());
        // Trailing zeros are cut one at a time, so a 13-byte IPTC padded to 16 with three zeros
        // matches a digest of its 13 bytes.
        while (!unpadded.empty() && unpadded.back() == 0)
            unpadded = unpadded.first(unpadded.size() - 1);
        digest.matches = ownIptc && (iptcDigest(*ownIptc) == stored || iptcDigest(unpadded) == stored);
        m_digests.push_back(std::move(digest));
    }
}

void FieldCopies::readIptc(const FileLayout &layout, const ExifInventory &exif, ReadBudget &budget)
{
    // A block whose datasets cannot be read is left out.
    const auto addBlock = [&](ByteSpan bytes, std::string id, std::string at) {
        IptcBlock block { std::move(id), std::move(at), bytes };
        if (readDatasets(bytes, block.datasets, budget))
            m_iptc.push_back(std::move(block));
    };
    if (layout.format == Format::Tiff) {
        // Each TIFF page's directory may hold its own IPTC tag and Photoshop resources; a file
        // that declares no pages is still read as one page.
        for (std::uint16_t page = 1; page <= std::max<std::uint16_t>(exif.pages, 1); ++page) {
            const Directory *directory = exif.find("p" + std::to_string(page));
            if (!directory)
                continue;
            const std::string on = page == 1 ? std::string() : " on its " + ordinal(page) + " page";
            const Entry *own = directory->find(tags::iptc);
            if (own)
                addBlock(own->value, directory->path + "/iptc", on);
            if (const Entry *resources = directory->find(tags::photoshop)) {
                // The page's own IPTC is passed with its resources, and their digest is checked
                // against it unless the resources hold readable IPTC of their own.
                addResources(resources->value, directory->path + "/photoshop",
                    page == 1 ? " in its Photoshop block" : on,
                    own ? std::optional<ByteSpan>(own->value) : std::nullopt, budget);
            }
        }
    } else {
        // JPEG segments and PSD parts are appended into one buffer and read as one list of
        // resources after the loop.
        std::vector<Byte> joined;
        for (const FilePart &part : layout.parts) {
            if (part.kind != Kind::Iptc)
                continue;
            const ByteView bytes(part.bytes);
            switch (layout.format) {
            case Format::Jpeg:
            case Format::Exv:
                // Readers join the Photoshop segments' resources.
                if (const std::optional<ByteView> payload = bytes.from(4);
                    payload && payload->holds(photoshopHeader)) {
                    const ByteSpan resources = payload->from(photoshopHeader.size())->all();
                    joined.insert(joined.end(), resources.begin(), resources.end());
                }
                break;
            case Format::Psd:
                joined.insert(joined.end(), part.bytes.begin(), part.bytes.end());
                break;
            case Format::Jpeg2000: {
                // After the box header come the 16-byte UUID and then the IPTC itself.
                const std::uint64_t header = bytes.u32(0, Order::Big) == 1u ? 16 : 8;
                if (const std::optional<ByteView> payload = bytes.from(header + 16))
                    addBlock(payload->all(), "box", "");
                break;
            }
            case Format::Png:
            case Format::Pgf:
                // A PNG or PGF part under another keyword is read as a Photoshop profile. Under
                // the IPTC keyword it is read as resources when it begins with "8BIM", and as bare
                // IPTC otherwise.
                if (part.keyword != "Raw profile type iptc")
                    addResources(part.bytes, "profile", " in its Photoshop profile", std::nullopt, budget);
                else if (bytes.holds("8BIM"))
                    addResources(part.bytes, "text", "", std::nullopt, budget);
                else
                    addBlock(part.bytes, "text", "");
                break;
            default:
                break;
            }
        }
        if (!joined.empty()) {
            // The buffer moves into a member before it is read, so the blocks' bytes taken from it
            // stay valid after this function returns.
            m_joined = std::move(joined);
            addResources(m_joined, "photoshop", "", std::nullopt, budget);
        }
    }
    for (IptcBlock &block : m_iptc) {
        // Dataset 90 of record 1 holding exactly ESC % G marks the block's texts as UTF-8. Without
        // it they are read as Latin-1 unless they already are valid UTF-8.
        const auto set = block.datasets.find({ 1, 90 });
        block.utf8 = set != block.datasets.end() && !set->second.empty() && set->second.front().size() == 3
            && set->second.front()[0] == 0x1b && set->second.front()[1] == '%'
            && set->second.front()[2] == 'G';
    }
}

void FieldCopies::readXmp(
    const FileLayout &layout, const ExifInventory &exif, XmpReadings &readings, ReadBudget &budget)
{
    // The packet is read before m_xmpRead is tested, so every packet is read into the one m_xmp.
    // m_xmpRead stays true only if it was true and this read succeeds.
    const auto add = [&](ByteSpan packet) { m_xmpRead = readings.read(packet, m_xmp, budget) && m_xmpRead; };
    if (layout.format == Format::Tiff) {
        // In a TIFF only the first page's directory is searched for XMP; the file's parts are not
        // looked at.
        if (const Directory *first = exif.find("p1")) {
            if (const Entry *packet = first->find(tags::xmp))
                add(packet->value);
        }
        return;
    }
    for (const FilePart &part : layout.parts) {
        if (part.kind != Kind::Xmp)
            continue;
        const ByteView bytes(part.bytes);
        switch (layout.format) {
        case Format::Jpeg:
        case Format::Exv:
            if (const std::optional<ByteView> payload = bytes.from(4)) {
                // A header size of zero means the segment is no XMP packet.
                if (const std::uint64_t header = xmpHeaderSize(*payload))
                    add(payload->from(header)->all());
            }
            break;
        case Format::WebP:
            // The RIFF chunk's little-endian size follows its four-character id, and its data
            // starts at 8.
            if (const std::optional<std::uint32_t> size = bytes.u32(4, Order::Little)) {
                if (const std::optional<ByteSpan> data = bytes.span(8, *size))
                    add(*data);
            }
            break;
        case Format::Psd:
            // A PSD's XMP part is read only when it is exactly one resource.
            if (const auto resources = photoshopResources(part.bytes, budget);
                resources && resources->size() == 1)
                add(resources->front().data);
            break;
        case Format::Jpeg2000: {
            const std::uint64_t header = bytes.u32(0, Order::Big) == 1u ? 16 : 8;
            if (const std::optional<ByteView> payload = bytes.from(header + 16))
                add(payload->all());
            break;
        }
        case Format::Png:
        case Format::Pgf:
            add(part.bytes);
            break;
        default:
            break;
        }
    }
}

void FieldCopies::readTexts(const FileLayout &layout, ReadBudget &budget)
{
    if (layout.format != Format::Png)
        return;
    for (const FilePart &part : layout.parts) {
        if (part.kind != Kind::Text)
            continue;
        const std::optional<PngChunkText> text = pngChunkText(ByteView(part.bytes), budget);
        if (!text)
            continue;
        // A chunk without readable text keeps its keyword with no value, so its copy is listed as
        // unreadable.
        m_texts.emplace_back(text->keyword,
            text->text ? std::optional<std::string>(asText(*text->text, !text->latin1)) : std::nullopt);
    }
}

std::vector<FieldCopy> FieldCopies::copiesOf(const FieldPlaces &field) const
{
    using Source = FieldCopy::Source;
    std::vector<FieldCopy> copies;
    const bool date = field.form == FieldForm::Date;
    const auto items = [&](std::optional<std::string> text) -> std::optional<std::vector<std::string>> {
        if (!text)
            return std::nullopt;
        if (field.form != FieldForm::List)
            return std::vector<std::string> { std::move(*text) };
        // The guidelines' list in one text: items parted by a semicolon and
        // a space.
        std::vector<std::string> listed;
        // "a; b; c" gives three items, "a;b" stays one item, and an empty text gives one empty
        // item.
        for (std::size_t at = 0;;) {
            const std::size_t end = text->find("; ", at);
            listed.push_back(text->substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos)
                break;
            at = end + 2;
        }
        return listed;
    };
    if (field.exif.tag != 0) {
        for (const ExifCopy &copy : m_exif) {
            // A TIFF's every page, a thumbnail's directory where the field
            // dates it too.
            const std::uint16_t pages = copy.first && m_tiff
                ? std::max<std::uint16_t>(copy.inventory->pages, 1)
                : field.exif.thumbnail && field.exif.place == Place::Page ? 2
                                                                          : 1;
            for (std::uint16_t page = 1; page <= pages; ++page) {
                const std::string path = "p" + std::to_string(page);
                // Page 2 is a thumbnail only outside a TIFF.
                const bool thumbnail = !m_tiff && page == 2;
                // A field placed in the Exif is looked up in the page's Exif directory; others are
                // looked up in the page's own directory.
                const Directory *own
                    = copy.inventory->find(field.exif.place == Place::Exif ? path + "/exif" : path);
                // A directory that gives the tag again holds a further copy,
                // which readers list beside the first.
                for (std::size_t again = 0; own && own->find(field.exif.tag, again); ++again) {
                    std::optional<std::string> text = exifText(*own, field.exif.tag, again);
                    // Dates take their sub-seconds and offset from the same page's Exif directory,
                    // and a companion tag of 0 means the field has none. A date of no form becomes
                    // an unreadable copy.
                    if (date && text) {
                        const Directory *exifDirectory = copy.inventory->find(path + "/exif");
                        const auto companion = [&](std::uint16_t tag) {
                            return exifDirectory && tag ? exifText(*exifDirectory, tag) : std::nullopt;
                        };
                        text
                            = exifDate(*text, companion(field.exif.subSeconds), companion(field.exif.offset));
                    }
                    // Only the own Exif's page 1, at its first occurrence, is the main copy.
                    const bool firstPage = copy.first && page == 1;
                    // For a field worded "artist" this gives "its Exif artist", "its thumbnail's
                    // artist in its further copy of the Exif", or "its artist on its second page".
                    const std::string words
                        = (firstPage          ? "its Exif " + std::string(field.words)
                                  : thumbnail ? "its thumbnail's " + std::string(field.words) + copy.of
                                              : "its " + std::string(field.words)
                                      + (page == 1 ? std::string() : " on its " + ordinal(page) + " page")
                                      + copy.of)
                        + (again == 0 ? std::string() : ", given again in the same place,");
                    copies.push_back({ Source::Exif, 0,
                        copy.id + "/" + path + (again == 0 ? std::string() : "/" + std::to_string(again)),
                        firstPage && again == 0, words, items(std::move(text)) });
                }
            }
        }
    }
    for (std::uint8_t slot = 0; slot < field.xmp.size(); ++slot) {
        const FieldProperty &property = field.xmp[slot];
        // An empty name marks an unused slot.
        if (property.name.empty())
            continue;
        for (const auto &[key, values] : m_xmp) {
            // A key is a namespace and a property name; namespaces are compared with
            // sameNamespaceUri, not byte for byte.
            if (key.second != property.name || !sameNamespaceUri(key.first, property.ns))
                continue;
            for (std::size_t i = 0; i < values.size(); ++i) {
                std::optional<std::vector<std::string>> read = xmpItems(values[i]);
                // A text field given as several items is unreadable rather than cut to one.
                if (read && field.form == FieldForm::Text && read->size() > 1)
                    read.reset();
                // Each value of the property is a copy, and only the first is the main one.
                copies.push_back(
                    { Source::Xmp, slot, "xmp/" + std::string(property.name) + "/" + std::to_string(i),
                        i == 0, "its XMP " + splitIntoWords(property.name), std::move(read) });
            }
        }
    }
    if (field.dataset != 0) {
        for (std::size_t b = 0; b < m_iptc.size(); ++b) {
            const IptcBlock &block = m_iptc[b];
            // Fields are looked up in record 2; a date's time is the separate timeDataset in the
            // same block.
            const auto values = block.datasets.find({ 2, field.dataset });
            if (values == block.datasets.end())
                continue;
            std::optional<std::vector<std::string>> read;
            if (date) {
                const auto time = block.datasets.find({ 2, field.timeDataset });
                const std::optional<std::string> timeText
                    = time != block.datasets.end() && !time->second.empty()
                    ? std::optional<std::string>(asText(time->second.front()))
                    : std::nullopt;
                // Only the first repeat of the date and of the time is read.
                if (const std::optional<std::string> iso = values->second.empty()
                        ? std::nullopt
                        : iptcDate(asText(values->second.front()), timeText))
                    read = std::vector<std::string> { *iso };
            } else {
                // Every repeat becomes an item, and a text field must have exactly one.
                read.emplace();
                for (const ByteSpan value : values->second)
                    read->push_back(asText(value, block.utf8));
                if (field.form == FieldForm::Text && read->size() != 1)
                    read.reset();
            }
            // Only the copy in the first of all blocks is the main one.
            copies.push_back({ Source::Iptc, 0, "iptc/" + block.id, b == 0,
                "its IPTC " + std::string(field.words) + block.at, std::move(read) });
        }
    }
    for (std::uint8_t slot = 0; slot < field.texts.size(); ++slot) {
        const std::string_view keyword = field.texts[slot];
        if (keyword.empty())
            continue;
        // seen numbers the chunks that share a keyword: "text/Title/0", then "text/Title/1".
        std::size_t seen = 0;
        for (const auto &[key, text] : m_texts) {
            if (key != keyword)
                continue;
            copies.push_back({ Source::Text, slot, "text/" + key + "/" + std::to_string(seen), seen == 0,
                "its text \"" + key + "\"", items(text) });
            ++seen;
        }
    }
    return copies;
}

std::optional<std::string> FieldCopies::iptcLeft() const
{
    for (const IptcBlock &block : m_iptc) {
        // Only record 2 datasets other than dataset 0 count. The first block holding any names it,
        // as in "its IPTC on its second page".
        const bool holds = std::any_of(block.datasets.begin(), block.datasets.end(),
            [](const auto &dataset) { return dataset.first.first == 2 && dataset.first.second != 0; });
        if (holds)
            return "its IPTC" + block.at;
    }
    return std::nullopt;
}

std::optional<std::string> FieldCopies::xmpLeft() const
{
    // XMP with only RDF-namespace properties counts as holding nothing.
    const bool holds = std::any_of(m_xmp.begin(), m_xmp.end(),
        [](const auto &property) { return property.first.first != rdfNamespaceUri; });
    return holds ? std::optional<std::string>("its XMP") : std::nullopt;
}

std::optional<std::string> FieldCopies::tagLeft(Place place, std::uint16_t tag, bool everyPage) const
{
    // Tags placed in the Exif are named from the Photo group and others from Image; a tag the
    // table lacks reads "its value".
    const TagGroup group = place == Place::Exif ? TagGroup::Photo : TagGroup::Image;
    const std::optional<TagName> name = tagOf(group, tag);
    const std::string words = name ? wordsOf(*name) : std::string("value");
    for (const ExifCopy &copy : m_exif) {
        // Pages past the first are searched only with everyPage, and only for a TIFF's own Exif;
        // the first hit is returned.
        const std::uint16_t pages
            = everyPage && copy.first && m_tiff ? std::max<std::uint16_t>(copy.inventory->pages, 1) : 1;
        for (std::uint16_t page = 1; page <= pages; ++page) {
            const std::string path = "p" + std::to_string(page) + (place == Place::Exif ? "/exif" : "");
            const Directory *directory = copy.inventory->find(path);
            if (directory && directory->find(tag))
                return "its " + words + (page == 1 ? std::string() : " on its " + ordinal(page) + " page")
                    + copy.of;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FieldCopies::positionLeft() const
{
    for (const ExifCopy &copy : m_exif) {
        const Directory *gps = copy.inventory->find("p1/gps");
        // Only page 1's GPS directory is checked, and any entry other than tag 0 counts as a
        // position.
        const bool holds = gps
            && std::any_of(gps->entries.begin(), gps->entries.end(),
                [](const Entry &entry) { return entry.tag != 0x0000; });
        if (holds)
            return "its GPS position" + copy.of;
    }
    // With no GPS in any Exif copy, properties in the Exif or Exif-EX namespaces whose names begin
    // with "GPS" count.
    const bool inXmp = std::any_of(m_xmp.begin(), m_xmp.end(), [](const auto &property) {
        return (sameNamespaceUri(property.first.first, exifNs)
                   || sameNamespaceUri(property.first.first, exifExNs))
            && property.first.second.starts_with("GPS");
    });
    return inXmp ? std::optional<std::string>("its XMP position") : std::nullopt;
}

std::optional<std::string> FieldCopies::furtherPageLeft() const
{
    constexpr std::uint16_t orientation = 0x0112;
    for (const ExifCopy &copy : m_exif) {
        // A raw file's further directories are the camera's own images.
        if (!copy.first || !m_tiff || copy.inventory->raw)
            continue;
        // Pages from the second on; a page whose directory is missing is skipped.
        for (std::uint16_t page = 2; page <= copy.inventory->pages; ++page) {
            const Directory *directory = copy.inventory->find("p" + std::to_string(page));
            for (const FieldPlaces &field : fieldPlaces()) {
                // A page's orientation is its picture's own.
                if (directory && field.exif.place == Place::Page && field.exif.tag != 0
                    && field.exif.tag != orientation && directory->find(field.exif.tag))
                    return "its " + std::string(field.words) + " on its " + ordinal(page) + " page";
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> FieldCopies::furtherExifLeft() const
{
    for (const ExifCopy &copy : m_exif) {
        // A further copy counts only when its page-1 Exif directory has entries.
        if (copy.first)
            continue;
        const Directory *exif = copy.inventory->find("p1/exif");
        if (exif && !exif->entries.empty())
            return "its further copy of the Exif";
    }
    // Camera parts that were no readable Exif are reported only when no further copy holds Exif.
    if (m_cameraData)
        return "the camera's own data beside its Exif";
    return std::nullopt;
}

} // namespace engine::check
