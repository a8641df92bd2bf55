// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/records/xmp/PacketReading.h"

#include <string>
#include <string_view>
#include <vector>

// The XML of an XMP packet at the level of its characters: its tags,
// texts, comments and instructions one after the other, each with its
// range, and texts turned to and from their escaped form. The scan reads
// each byte once and trusts no length: a tag or a comment that does not
// end within the text ends the scan there.
namespace engine::records::xmp {

inline bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the text is UTF-8 holding only characters XML allows.
bool isXmlText(std::string_view text);

// Appends an element's text, or an attribute's value, as a reader takes
// it: references resolved, line ends as one line feed (in an attribute,
// every blank but a space as a space). False where a reference is
// unknown or names no character XML allows.
bool appendDecoded(std::string_view raw, bool attribute, std::string &into);

// Appends the text as an element's content (quote 0) or as an attribute's
// value between that quote, so that a reader takes it back as it is.
// False where the text holds a character XML does not allow.
bool appendEscaped(std::string_view text, char quote, std::string &into);

class XmlScan
{
public:
    enum class Token { StartTag, EndTag, Text, Cdata, Comment, Instruction, End, Fault };

    struct Attribute
    {
        TextRange name;
        TextRange value;
        // From its name to past its closing quote.
        TextRange whole;
    };

    explicit XmlScan(std::string_view text)
        : m_text(text)
    { }

    // The next token; Fault, and from then on, where the text is no XML.
    Token next();

    // Of the token last read: its range, a tag's name and attributes, a
    // text's or a CDATA section's characters.
    TextRange range;
    TextRange name;
    TextRange text;
    bool closesItself = false;
    std::vector<Attribute> attributes;

private:
    bool readName(std::size_t &at, TextRange &into) const;
    void skipBlanks(std::size_t &at) const;
    Token fault();
    Token markup(std::size_t start, std::string_view open, std::string_view close, Token token);
    Token startTag(std::size_t start);

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_fault = false;
};

} // namespace engine::records::xmp
