/*
 * Stores Device elements as TinyXML unknown nodes whose value is text such as Device a="1" /, and
 * reads them back when asked. Text makes that text from a childless Device element only when it
 * reads back with the same attributes. LinkEnd and Rewrite then place either the text node or a
 * copy of the plain element. First and Next walk a parent's children and treat compact and element
 * Devices alike. Element returns a readable element for either kind, filling the caller's scratch
 * element for compact ones.
 */
#include "model/CompactDevice.h"

#include <cstring>
#include <tinyxml.h>

namespace {

const char *const kDeviceTag = "Device";
const size_t kDeviceLength = 6;

bool readInto(const std::string &text, TiXmlElement *out)
{
    // The stored text has no angle brackets, so they are added here, and the parse must consume
    // the whole string to count as read.
    const std::string markup = '<' + text + '>';
    const char *end = out->Parse(markup.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return end && *end == '\0';
}

bool listed(const char *const *names, const std::string &name)
{
    // A null list takes every attribute.
    if (!names)
        return true;
    for (; *names; ++names)
        if (name == *names)
            return true;
    return false;
}

// A text without '&' holds every value as it is and no quote inside a value: read without the
// parser, which the start's walks and lookups would otherwise run once per device.
bool readPlain(const std::string &text, TiXmlElement *out, const char *const *only)
{
    // Reading starts just after "Device". Each round reads a space, a name up to '=', then a value
    // closed by whichever quote follows the '='. For Device a="1" b='x' / it takes a=1 and b=x,
    // then stops at " /".
    size_t at = kDeviceLength;
    while (at + 1 < text.size() && text[at] == ' ' && text[at + 1] != '/') {
        const size_t eq = text.find('=', at + 1);
        if (eq == std::string::npos || eq + 1 >= text.size())
            return false;
        const size_t end = text.find(text[eq + 1], eq + 2);
        if (end == std::string::npos)
            return false;
        const std::string name = text.substr(at + 1, eq - at - 1);
        if (listed(only, name))
            out->SetAttribute(name, text.substr(eq + 2, end - eq - 2));
        at = end + 1;
    }
    out->SetValue(kDeviceTag);
    return true;
}

bool asciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool nameReadsBack(const std::string &name)
{
    // The name must start with a letter or underscore, followed only by letters, digits, '-', '.'
    // or ':'.
    if (name.empty() || !asciiLetter(name[0]))
        return false;
    for (char c : name)
        if (!(asciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'))
            return false;
    return true;
}

// Printable ASCII is written and read by the five named entities alone.
bool valueReadsBack(const std::string &value)
{
    // A UTF-8 byte fails this test whether char is signed or not.
    for (char c : value)
        if (c < 0x20 || c > 0x7e)
            return false;
    return value.find("&#") == std::string::npos;
}

bool sameAttributes(const TiXmlElement &a, const TiXmlElement &b)
{
    // Attributes are compared pairwise in order, so both elements must also hold the same number
    // of attributes.
    const TiXmlAttribute *x = a.FirstAttribute(), *y = b.FirstAttribute();
    for (; x && y; x = x->Next(), y = y->Next())
        if (x->NameTStr() != y->NameTStr() || x->ValueStr() != y->ValueStr())
            return false;
    return !x && !y;
}

} // namespace

bool CompactDevice::Text(const TiXmlElement &e, std::string *out)
{
    if (e.ValueStr() != kDeviceTag || e.FirstChild())
        return false;
    std::string text = kDeviceTag;
    bool plain = true;
    for (const TiXmlAttribute *a = e.FirstAttribute(); a; a = a->Next()) {
        text += ' ';
        a->Print(nullptr, 0, &text);
        plain = plain && nameReadsBack(a->NameTStr()) && valueReadsBack(a->ValueStr());
    }
    // The closing " /" is where readPlain stops, and with the brackets readInto adds it makes a
    // self-closing tag.
    text += " /";
    // Other bytes may not read back as they were (a cut UTF-8 sequence takes the closing quote
    // in, some printers let "&#x" through unencoded): only what reads back exactly is kept as text.
    TiXmlElement back("");
    // Text that passed the plain checks is kept without parsing. Other text must parse back as a
    // childless Device with equal attributes in the same order.
    if (!plain
        && (!readInto(text, &back) || back.ValueStr() != kDeviceTag || back.FirstChild() || !sameAttributes(e, back)))
        return false;
    *out = std::move(text);
    return true;
}

bool CompactDevice::IsCompact(const TiXmlNode *n)
{
    // Unknown nodes read from a file never start with a letter: the reader makes elements of those.
    if (!n || n->Type() != TiXmlNode::TINYXML_UNKNOWN)
        return false;
    const char *v = n->Value();
    // The value must be "Device" followed by a space or '/', so a value starting "Devices" is not
    // compact.
    return std::strncmp(v, kDeviceTag, kDeviceLength) == 0 && (v[kDeviceLength] == ' ' || v[kDeviceLength] == '/');
}

bool CompactDevice::IsDevice(const TiXmlNode *n)
{
    return IsCompact(n) || (n && n->Type() == TiXmlNode::TINYXML_ELEMENT && n->ValueStr() == kDeviceTag);
}

TiXmlNode *CompactDevice::First(const TiXmlNode *parent)
{
    TiXmlNode *n = parent ? const_cast<TiXmlNode *>(parent)->FirstChild() : nullptr;
    // The first child is tested itself, and Next then searches only among its later siblings.
    return IsDevice(n) ? n : Next(n);
}

TiXmlNode *CompactDevice::Next(const TiXmlNode *n)
{
    if (!n)
        return nullptr;
    TiXmlNode *next = const_cast<TiXmlNode *>(n)->NextSibling();
    while (next && !IsDevice(next))
        next = next->NextSibling();
    return next;
}

const TiXmlElement *CompactDevice::Element(const TiXmlNode *n, TiXmlElement *scratch, const char *const *only)
{
    // Non-compact nodes come back as they are, or null if they are not elements, and scratch is
    // left untouched.
    if (!IsCompact(n))
        return n ? n->ToElement() : nullptr;
    const std::string &text = n->ValueStr();
    // Text holding '&' may carry entities, so it goes through the parser, which decodes them but
    // takes every attribute whatever `only` lists.
    const bool read = text.find('&') == std::string::npos ? readPlain(text, scratch, only) : readInto(text, scratch);
    return read ? scratch : nullptr;
}

TiXmlNode *CompactDevice::LinkEnd(TiXmlNode *parent, const TiXmlElement &e)
{
    std::string text;
    // InsertEndChild inserts a copy of e, while LinkEndChild takes ownership of the new unknown
    // node.
    if (!Text(e, &text))
        return parent->InsertEndChild(e);
    auto *compact = new TiXmlUnknown;
    compact->SetValue(text);
    return parent->LinkEndChild(compact);
}

TiXmlNode *CompactDevice::Rewrite(TiXmlNode *n, const TiXmlElement &e)
{
    std::string text;
    TiXmlNode *parent = n->Parent();
    const bool compact = Text(e, &text);
    // A node without a parent cannot be replaced, and an element that is itself e with no compact
    // form is already what would be written.
    if (!parent || (!compact && n == &e))
        return n;
    if (compact && IsCompact(n)) {
        n->SetValue(text);
        return n;
    }
    TiXmlNode *put = nullptr;
    if (compact) {
        // InsertBeforeChild inserts a copy, so a local node is enough here.
        TiXmlUnknown node;
        node.SetValue(text);
        put = parent->InsertBeforeChild(n, node);
    } else {
        put = parent->InsertBeforeChild(n, e);
    }
    if (!put)
        return n;
    // RemoveChild deletes n, so callers must carry on with the returned node.
    parent->RemoveChild(n);
    return put;
}
