#include "model/XmlElementStream.h"

#include "core/XmlTextLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {
// TinyXML steps over a UTF-8 sequence by its lead byte, up to 4 bytes, also past the text's end:
// this many zero bytes after the text keep it inside the buffer, as the guarded reader pads it.
const int kTinyXmlPadding = 4;
const TiXmlEncoding kStreamEncoding = TIXML_ENCODING_UTF8;

// The document's level, read as TiXmlDocument::Parse reads it (UTF-8, no locations kept); its
// errors are set on this document as TinyXML sets them, by the parsers of the nodes below it too.
class StreamDocument : public TiXmlDocument
{
public:
    StreamDocument(XmlElementStream::Visitor *visitor, const char *begin, qint64 size)
        : m_visitor(visitor), m_begin(begin), m_size(size)
    {
    }

    // Where the reading ended, as TiXmlDocument::Parse returns it.
    const char *Read(const char *p);
    bool Stopped() const { return m_stopped; }
    // An element nested deeper, or given more attributes, than the guarded reader's bounds: the
    // reading ended there, before TinyXML's recursion or its attribute lookups grow with them.
    bool Beyond() const { return m_beyond; }
    const char *SetBeyond()
    {
        m_beyond = true;
        return nullptr;
    }

    // The node at `p` (a '<') when it is a comment, CDATA or markup TinyXML keeps unread ("<!...>",
    // "<%...>"), told apart as TiXmlNode::Identify tells them: where its parser ends it (null where
    // it fails, setting no error), found without keeping its text and with the visitor asked
    // between blocks, so that a node of many megabytes is read fast and can be stopped. False for
    // any other node.
    bool SkipNode(const char *p, const char **end);
    // An element starts at `p` (a '<'), as TiXmlNode::Identify tells one from the other nodes.
    static bool IsElement(const char *p)
    {
        return IsAlpha(static_cast<unsigned char>(p[1]), kStreamEncoding) || p[1] == '_';
    }
    bool Visit(int depth, const TiXmlElement &element)
    {
        m_stopped = m_stopped || !m_visitor->Element(depth, element);
        return !m_stopped;
    }
    bool Going(const char *p)
    {
        m_stopped = m_stopped || !m_visitor->Going(p - m_begin, m_size);
        return !m_stopped;
    }
    const char *Find(const char *p, const char *tag);

private:
    XmlElementStream::Visitor *m_visitor;
    const char *m_begin;
    qint64 m_size;
    bool m_stopped = false;
    bool m_beyond = false;
};

// An open element: its start tag read as TiXmlElement::Parse reads it, its content walked as
// TiXmlElement::ReadValue walks it, each node of it read by TinyXML's own parser and let go at
// once. The nodes it makes have it above them, so that their errors reach the document.
class StreamElement : public TiXmlElement
{
public:
    StreamElement(TiXmlNode *above, StreamDocument *document) : TiXmlElement(""), m_document(document)
    {
        parent = above;
    }

    // Past the element's end; null where the reading fails or is stopped.
    const char *Read(const char *p, int depth);

private:
    const char *ReadContent(const char *p, int depth);
    // TinyXML's reading of a text up to `end` (TiXmlBase::ReadText), trimmed as it trims, the
    // document asked to go on every few hundred kilobytes: past `end`, or null where TinyXML's
    // reading fails or the reading is stopped. `value` (when given) receives the text.
    const char *ReadUpTo(const char *p, char end, bool trim, std::string *value);
    // TinyXML's reading of an attribute (TiXmlAttribute::Parse) by ReadUpTo, so that a value of
    // many megabytes can be stopped: past it, or null where it fails or is stopped.
    const char *ReadAttribute(const char *p, std::string *name, std::string *value);
    const char *Fail(int error, const char *at)
    {
        m_document->SetError(error, at, nullptr, kStreamEncoding);
        return nullptr;
    }

    StreamDocument *m_document;
};

// The first `tag` (of 2 or 3 bytes) from `p` on, or the NUL byte that ends the text first; the
// visitor asked between blocks (null once it stops the reading).
const char *StreamDocument::Find(const char *p, const char *tag)
{
    const size_t length = std::strlen(tag);
    enum { BLOCK = 1 << 20 };
    while (Going(p)) {
        const size_t bytes = strnlen(p, BLOCK);
        // The tag's first byte found by memchr, which is several times faster than memmem.
        for (const char *at = p; (at = static_cast<const char *>(std::memchr(at, *tag, p + bytes - at)));) {
            if (std::strncmp(at, tag, length) == 0)
                return at;
            ++at;
        }
        if (bytes < BLOCK)
            return p + bytes;
        p += BLOCK - (length - 1);
    }
    return nullptr;
}

bool StreamDocument::SkipNode(const char *p, const char **end)
{
    if (StringEqual(p, "<?xml", true, kStreamEncoding))
        return false;
    if (StringEqual(p, "<!--", false, kStreamEncoding)) {
        // Unended, it ends at the text's end, without an error.
        const char *at = Find(p + 4, "-->");
        *end = !at || !*at ? at : at + 3;
    } else if (StringEqual(p, "<![CDATA[", false, kStreamEncoding)) {
        // Unended, or ended at the text's last byte, it fails, without an error.
        const char *at = Find(p + 9, "]]>");
        *end = at && *at && at[3] ? at + 3 : nullptr;
    } else if (StringEqual(p, "<!", false, kStreamEncoding) || !IsElement(p)) {
        const char *at = Find(p + 1, ">");
        *end = !at || !*at ? at : at + 1;
    } else {
        return false;
    }
    if (Stopped())
        *end = nullptr;
    return true;
}

const char *StreamDocument::Read(const char *p)
{
    if (!p || !*p) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nullptr;
    }
    p = SkipWhiteSpace(p, kStreamEncoding);
    if (!p) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nullptr;
    }
    bool anyNode = false;
    while (p && *p) {
        if (!Going(p))
            return nullptr;
        // Nothing but markup is a node at this level: the document ends here.
        if (*p != '<')
            break;
        anyNode = true;
        if (SkipNode(p, &p)) {
        } else if (IsElement(p)) {
            StreamElement element(this, this);
            p = element.Read(p, 0);
        } else {
            const std::unique_ptr<TiXmlNode> node(Identify(p, kStreamEncoding));
            p = node->Parse(p, nullptr, kStreamEncoding);
        }
        p = SkipWhiteSpace(p, kStreamEncoding);
    }
    if (!anyNode) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, kStreamEncoding);
        return nullptr;
    }
    return p;
}

const char *StreamElement::Read(const char *p, int depth)
{
    p = SkipWhiteSpace(p, kStreamEncoding);
    if (!p || !*p)
        return Fail(TIXML_ERROR_PARSING_ELEMENT, nullptr);
    if (*p != '<')
        return Fail(TIXML_ERROR_PARSING_ELEMENT, p);
    p = SkipWhiteSpace(p + 1, kStreamEncoding);
    const char *at = p;
    p = ReadName(p, &value, kStreamEncoding);
    if (!p || !*p)
        return Fail(TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME, at);
    const std::string endTag = "</" + value;
    for (int attributes = 0; p && *p; ++attributes) {
        at = p;
        p = SkipWhiteSpace(p, kStreamEncoding);
        if (!p || !*p)
            return Fail(TIXML_ERROR_READING_ATTRIBUTES, at);
        if (*p == '/') {
            ++p;
            if (*p != '>')
                return Fail(TIXML_ERROR_PARSING_EMPTY, p);
            return m_document->Visit(depth, *this) ? p + 1 : nullptr;
        }
        if (*p == '>') {
            if (!m_document->Visit(depth, *this))
                return nullptr;
            p = ReadContent(p + 1, depth);
            if (!p || !*p)
                return Fail(TIXML_ERROR_READING_END_TAG, p);
            // "</name>" and "</name >" both end it.
            if (!StringEqual(p, endTag.c_str(), false, kStreamEncoding))
                return Fail(TIXML_ERROR_READING_END_TAG, p);
            p = SkipWhiteSpace(p + endTag.length(), kStreamEncoding);
            if (p && *p && *p == '>')
                return p + 1;
            return Fail(TIXML_ERROR_READING_END_TAG, p);
        }
        if (attributes == XmlTextLimits::MAX_ATTRIBUTES)
            return m_document->SetBeyond();
        std::string name;
        std::string value;
        at = p;
        p = ReadAttribute(p, &name, &value);
        // An attribute given twice is an error, as it is to TinyXML.
        if (!p || !*p || Attribute(name.c_str()))
            return Fail(TIXML_ERROR_PARSING_ELEMENT, at);
        SetAttribute(name, value);
    }
    return p;
}

const char *StreamElement::ReadContent(const char *p, int depth)
{
    const char *withWhiteSpace = p;
    p = SkipWhiteSpace(p, kStreamEncoding);
    while (p && *p) {
        if (!m_document->Going(p))
            return nullptr;
        if (*p != '<') {
            // Text, which TinyXML reads without a parent (its errors reach no document) and which
            // no visitor is given: read as TiXmlText::Parse reads it, up to its '<', unkept.
            const char *end =
                ReadUpTo(IsWhiteSpaceCondensed() ? p : withWhiteSpace, '<', IsWhiteSpaceCondensed(), nullptr);
            p = end ? end - 1 : nullptr;
        } else if (StringEqual(p, "</", false, kStreamEncoding)) {
            return p;
        } else if (m_document->SkipNode(p, &p)) {
        } else if (StreamDocument::IsElement(p)) {
            // The child's level, counted from 1 at the top as the bounds count it.
            if (depth + 2 > XmlTextLimits::MAX_NESTING)
                return m_document->SetBeyond();
            StreamElement child(this, m_document);
            p = child.Read(p, depth + 1);
        } else {
            const std::unique_ptr<TiXmlNode> node(Identify(p, kStreamEncoding));
            if (!node)
                return nullptr;
            p = node->Parse(p, nullptr, kStreamEncoding);
        }
        withWhiteSpace = p;
        p = SkipWhiteSpace(p, kStreamEncoding);
    }
    if (!p)
        m_document->SetError(TIXML_ERROR_READING_ELEMENT_VALUE, nullptr, nullptr, kStreamEncoding);
    return p;
}
const char *StreamElement::ReadUpTo(const char *p, char end, bool trim, std::string *value)
{
    enum { ASK_EVERY = 1 << 18 };
    const char *nextAsk = p + ASK_EVERY;
    if (trim)
        p = SkipWhiteSpace(p, kStreamEncoding);
    bool white = false;
    while (p && *p && *p != end) {
        if (p >= nextAsk) {
            if (!m_document->Going(p))
                return nullptr;
            nextAsk = p + ASK_EVERY;
        }
        if (trim && IsWhiteSpace(*p)) {
            white = true;
            ++p;
            continue;
        }
        if (white && value)
            value->push_back(' ');
        white = false;
        int length = 0;
        char character[4] = {0, 0, 0, 0};
        p = GetChar(p, character, &length, kStreamEncoding);
        if (value)
            value->append(character, size_t(length));
    }
    if (p && *p)
        ++p;
    return p && *p ? p : nullptr;
}

const char *StreamElement::ReadAttribute(const char *p, std::string *name, std::string *value)
{
    p = SkipWhiteSpace(p, kStreamEncoding);
    if (!p || !*p)
        return nullptr;
    p = ReadName(p, name, kStreamEncoding);
    if (!p || !*p)
        return nullptr;
    p = SkipWhiteSpace(p, kStreamEncoding);
    if (!p || !*p || *p != '=')
        return nullptr;
    p = SkipWhiteSpace(p + 1, kStreamEncoding);
    if (!p || !*p)
        return nullptr;
    if (*p == '\'' || *p == '"')
        return ReadUpTo(p + 1, *p, false, value);
    // Unquoted, as TinyXML takes it too: up to white space, '/' or '>'; a quote in it fails.
    const char *from = p;
    while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"')
            return nullptr;
        if (p != from && ((p - from) & ((1 << 18) - 1)) == 0 && !m_document->Going(p))
            return nullptr;
        ++p;
    }
    value->assign(from, size_t(p - from));
    return p;
}
} // namespace

XmlElementStream::Result XmlElementStream::Parse(QByteArray text, Visitor *visitor)
{
    const bool blank =
        std::all_of(text.cbegin(), text.cend(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    if (blank)
        return MISSING;
    const int size = text.size();
    text.append(QByteArray(kTinyXmlPadding, '\0'));
    StreamDocument document(visitor, text.constData(), size);
    const char *end = document.Read(text.constData());
    if (document.Stopped())
        return STOPPED;
    // The guarded reader's walk decides as it does for XmlFileReader::Parse, here after the reading
    // so that the reading's stops come first: where its bounds are passed (also past a damage
    // TinyXML stops at), and whether the reading stopped short at bytes it does not take for markup
    // or at a NUL byte, which would lose what follows. (A text read whole is not always one the
    // walk reads whole: byte order marks in a start tag, found by the fuzz target.)
    // The walk is asked to go on as the reading is, so a Cancel stops it too.
    int stoppedAt = 0;
    const int beyond =
        XmlTextLimits::BeyondLimitsAt(QByteArray::fromRawData(text.constData(), size), &stoppedAt,
                                      [&document, end = text.constData() + size] { return document.Going(end); });
    if (beyond == XmlTextLimits::HALTED)
        return STOPPED;
    if (beyond >= 0)
        return BEYOND_LIMITS;
    const bool readToEnd = stoppedAt >= size && (!end || end == text.constData() + size);
    return document.Error() || document.Beyond() || !readToEnd ? DAMAGED : LOADED;
}
