// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/records/xmp/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace engine::records::xmp {

using namespace engine::walks;

namespace {

// Letters, underscore, colon and any byte above 0x7f may begin a name; the bytes of a multibyte
// UTF-8 sequence are taken whole, without checking which characters they form.
bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// Digits, hyphen and period may follow the first character of a name but not begin one, so "1a"
// and "-a" are no names.
bool isNameCharacter(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Tab, line feed, carriage return and the ranges XML 1.0 allows; the surrogates 0xd800 to 0xdfff
// and 0xfffe and 0xffff fall outside.
bool isXmlCharacter(std::uint32_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}

// Encodes one code point in one to four bytes; callers pass only values that passed
// isXmlCharacter, so the largest is 0x10ffff. For 0xe9 the second branch gives 0xc3 0xa9.
void appendUtf8(std::uint32_t c, std::string &into)
{
    if (c < 0x80) {
        into += char(c);
    } else if (c < 0x800) {
        into += char(0xc0 | (c >> 6));
        into += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        into += char(0xe0 | (c >> 12));
        into += char(0x80 | ((c >> 6) & 0x3f));
        into += char(0x80 | (c & 0x3f));
    } else {
        into += char(0xf0 | (c >> 18));
        into += char(0x80 | ((c >> 12) & 0x3f));
        into += char(0x80 | ((c >> 6) & 0x3f));
        into += char(0x80 | (c & 0x3f));
    }
}

// The character a reference names ("#x41", "amp"); none where it names
// none XML allows.
std::optional<std::uint32_t> referenced(std::string_view reference)
{
    if (reference == "lt")
        return '<';
    if (reference == "gt")
        return '>';
    if (reference == "amp")
        return '&';
    if (reference == "quot")
        return '"';
    if (reference == "apos")
        return '\'';
    // Past the five predefined names only a numeric reference is left: "#65" in decimal and "#x41"
    // in hexadecimal both give 'A'.
    if (reference.size() < 2 || reference[0] != '#')
        return std::nullopt;
    const bool hex = reference[1] == 'x';
    const std::string_view digits = reference.substr(hex ? 2 : 1);
    std::uint32_t c = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
    // The digits must be present and read to their end, so "#x", "#12a" and a value too large for
    // 32 bits all give none, as does "#0", which is no XML character.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !isXmlCharacter(c))
        return std::nullopt;
    return c;
}

} // namespace

// Walks the text one character at a time, checking each multibyte sequence for its lead byte, its
// count of continuation bytes, its shortest form and the character it encodes.
bool isXmlText(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            code = c & 0x07;
        } else {
            // A continuation byte standing alone, or a lead byte of 0xf8 or above, begins no
            // sequence.
            return false;
        }
        // A sequence cut short by the end of the text is refused before its continuation bytes are
        // read.
        if (size - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3f);
        }
        // Overlong forms are refused: "C0 80" decodes to 0, below the 0x80 that two bytes must
        // reach.
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || !isXmlCharacter(code))
            return false;
        i += length;
    }
    return true;
}

// Copies each run between special characters in one append and handles each special on its own; on
// false, into may already hold what was decoded before the fault.
bool appendDecoded(std::string_view raw, bool attribute, std::string &into)
{
    // An attribute also turns a line feed and a tab into a space, so the scan stops at them too.
    const char *const special = attribute ? "&<\r\n\t" : "&<\r";
    into.reserve(into.size() + raw.size());
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t stop = std::min(raw.find_first_of(special, at), raw.size());
        into.append(raw.substr(at, stop - at));
        if (stop == raw.size())
            break;
        const char c = raw[stop];
        if (c == '&') {
            // A reference runs from the ampersand to the next semicolon; an ampersand with no
            // semicolon after it, or an unknown name in between, fails the whole text.
            const std::size_t semicolon = raw.find(';', stop + 1);
            const std::optional<std::uint32_t> named = semicolon == std::string_view::npos
                ? std::nullopt
                : referenced(raw.substr(stop + 1, semicolon - stop - 1));
            if (!named)
                return false;
            appendUtf8(*named, into);
            at = semicolon + 1;
        } else if (c == '<') {
            // A raw '<' can stand neither in text nor in an attribute's value.
            return false;
        } else if (c == '\r') {
            into += attribute ? ' ' : '\n';
            // A carriage return followed by a line feed counts as one line end: "a\r\nb" gives
            // "a\nb" as text and "a b" as an attribute.
            at = stop + (stop + 1 < raw.size() && raw[stop + 1] == '\n' ? 2 : 1);
        } else {
            into += ' ';
            at = stop + 1;
        }
    }
    return true;
}

// The whole text is checked before anything is appended, so into is unchanged on false.
bool appendEscaped(std::string_view text, char quote, std::string &into)
{
    if (!isXmlText(text))
        return false;
    into.reserve(into.size() + text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            into += "&amp;";
            break;
        case '<':
            into += "&lt;";
            break;
        case '>':
            into += "&gt;";
            break;
        // A carriage return is always written as a reference, as a literal one would be read back
        // as a line feed.
        case '\r':
            into += "&#xD;";
            break;
        case '"':
            // Only the quote that encloses the value needs escaping; with quote 0 both quote marks
            // stay as they are.
            into += quote == '"' ? "&quot;" : "\"";
            break;
        case '\'':
            into += quote == '\'' ? "&apos;" : "'";
            break;
        case '\n':
            // Within an attribute a literal line feed or tab would be read back as a space, so
            // each becomes a reference; in element content they stay.
            into += quote ? "&#xA;" : "\n";
            break;
        case '\t':
            into += quote ? "&#x9;" : "\t";
            break;
        default:
            into += c;
        }
    }
    return true;
}

// Sets the flag that makes every later next() return Fault, so the scan never goes on past text it
// could not read.
XmlScan::Token XmlScan::fault()
{
    m_fault = true;
    return Token::Fault;
}

// On success at stands past the name and into spans it as offsets into the scanned text; on
// failure neither is changed.
bool XmlScan::readName(std::size_t &at, TextRange &into) const
{
    const std::size_t start = at;
    if (at >= m_text.size() || !isNameStart(static_cast<unsigned char>(m_text[at])))
        return false;
    while (at < m_text.size() && isNameCharacter(static_cast<unsigned char>(m_text[at])))
        ++at;
    into = { std::uint32_t(start), std::uint32_t(at) };
    return true;
}

void XmlScan::skipBlanks(std::size_t &at) const
{
    while (at < m_text.size() && isXmlBlank(m_text[at]))
        ++at;
}

// The close is sought only after the open, so in "<!-->" the opening's dashes are not taken as its
// end; range covers both delimiters, text only what lies between them.
XmlScan::Token XmlScan::markup(std::size_t start, std::string_view open, std::string_view close, Token token)
{
    const std::size_t end = m_text.find(close, start + open.size());
    if (end == std::string_view::npos)
        return fault();
    range = { std::uint32_t(start), std::uint32_t(end + close.size()) };
    text = { std::uint32_t(start + open.size()), std::uint32_t(end) };
    m_at = range.end;
    return token;
}

XmlScan::Token XmlScan::next()
{
    // The attributes and the self-closing flag describe the last token only, so each call clears
    // them first.
    attributes.clear();
    closesItself = false;
    if (m_fault)
        return Token::Fault;
    if (m_at >= m_text.size())
        return Token::End;
    const std::size_t start = m_at;
    if (m_text[start] != '<') {
        const std::size_t end = std::min(m_text.find('<', start), m_text.size());
        // Text runs up to the next '<' or the end, so range and text coincide; references in it
        // stay undecoded.
        range = text = { std::uint32_t(start), std::uint32_t(end) };
        m_at = end;
        return Token::Text;
    }
    const std::string_view rest = m_text.substr(start);
    if (rest.starts_with("<!--"))
        return markup(start, "<!--", "-->", Token::Comment);
    if (rest.starts_with("<![CDATA["))
        return markup(start, "<![CDATA[", "]]>", Token::Cdata);
    if (rest.starts_with("<?"))
        return markup(start, "<?", "?>", Token::Instruction);
    // A document type would bring entities of its own.
    if (rest.starts_with("<!"))
        return fault();
    // An end tag may have blanks between its name and '>', but nothing else.
    if (rest.starts_with("</")) {
        std::size_t at = start + 2;
        if (!readName(at, name))
            return fault();
        skipBlanks(at);
        if (at >= m_text.size() || m_text[at] != '>')
            return fault();
        range = { std::uint32_t(start), std::uint32_t(at + 1) };
        m_at = at + 1;
        return Token::EndTag;
    }
    return startTag(start);
}

XmlScan::Token XmlScan::startTag(std::size_t start)
{
    std::size_t at = start + 1;
    if (!readName(at, name))
        return fault();
    for (;;) {
        const std::size_t before = at;
        skipBlanks(at);
        if (at >= m_text.size())
            return fault();
        if (m_text[at] == '>' || m_text.substr(at).starts_with("/>")) {
            closesItself = m_text[at] == '/';
            m_at = at + (closesItself ? 2 : 1);
            range = { std::uint32_t(start), std::uint32_t(m_at) };
            break;
        }
        // Attributes stand apart.
        Attribute attribute;
        // Requiring at to have moved past blanks refuses an attribute with no blank before it, as
        // in "<a b='1'c='2'>".
        if (at == before || !readName(at, attribute.name))
            return fault();
        skipBlanks(at);
        if (at >= m_text.size() || m_text[at] != '=')
            return fault();
        ++at;
        skipBlanks(at);
        if (at >= m_text.size() || (m_text[at] != '"' && m_text[at] != '\''))
            return fault();
        // The value ends at the next quote of the same kind, so "a='say \"x\"'" keeps its double
        // quotes.
        const std::size_t close = m_text.find(m_text[at], at + 1);
        if (close == std::string_view::npos
            || std::memchr(m_text.data() + at + 1, '<', close - at - 1) != nullptr)
            return fault();
        attribute.value = { std::uint32_t(at + 1), std::uint32_t(close) };
        attribute.whole = { attribute.name.at, std::uint32_t(close + 1) };
        attributes.push_back(attribute);
        at = close + 1;
    }
    // An attribute given twice is no XML.
    if (attributes.size() > 1) {
        // Sorting puts equal names side by side, so one adjacent_find finds a duplicate; a single
        // attribute needs no check.
        std::vector<std::string_view> names;
        names.reserve(attributes.size());
        for (const Attribute &attribute : attributes)
            names.push_back(attribute.name.in(m_text));
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end())
            return fault();
    }
    return Token::StartTag;
}

} // namespace engine::records::xmp
