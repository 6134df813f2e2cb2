#include "core/XmlTextLimits.h"

#include <array>
#include <cctype>
#include <cstring>
#include <utility>

namespace {
// The walk below follows TinyXML's reading (UTF-8) step by step, so that what it counts as an
// element is what the recursive parser will descend into: a "/>" or "</" inside a comment, a
// quoted value or a character reference the parser steps over does not close anything here either.
class ParserWalk
{
public:
    ParserWalk(const QByteArray &text, std::function<bool()> going)
        : m_begin(text.constData()), m_end(text.constData() + text.size()), m_going(std::move(going)),
          m_nextAsk(m_going ? m_begin : m_end)
    {
        // The C library's classes as the parser asks them, once per walk instead of once per byte.
        for (int c = 0; c < int(m_white.size()); ++c) {
            m_white[c] = std::isspace(c) || c == '\n' || c == '\r';
            m_alpha[c] = c >= 127 || std::isalpha(c);
            m_alphaNum[c] = c >= 127 || std::isalnum(c);
        }
    }

    // Offset of the element that goes one level beyond the nesting limit or carries more
    // attributes than allowed, or -1. StoppedAt then tells where the parser stops reading: the
    // text's size when it reads everything.
    int BeyondLimitsAt()
    {
        const char *p = m_begin;
        int depth = 0;
        m_stop = m_begin;
        while ((p = skipWhite(p)) && !atEnd(p)) {
            m_stop = p;
            if (*p != '<') {
                if (depth == 0)
                    return -1; // the document ends here
                p = text(p);
                continue;
            }
            if (depth > 0 && p[1] == '/') {
                p = skipWhite(readName(p + 2));
                if (!p || *p != '>')
                    return -1;
                ++p;
                --depth;
                continue;
            }
            if (startsWith(p, "<?xml", true)) {
                p = declaration(p + 5);
            } else if (startsWith(p, "<!--", false)) {
                p = skipPast(p + 4, "-->");
            } else if (startsWith(p, "<![CDATA[", false)) {
                p = skipPast(p + 9, "]]>");
                if (p && atEnd(p))
                    return -1;
            } else if (p[1] != '_' && !isAlpha(p[1])) {
                p = unknown(p);
            } else {
                const char *element = p;
                if (++depth > XmlTextLimits::MAX_NESTING)
                    return static_cast<int>(element - m_begin);
                bool empty = false;
                bool tooMany = false;
                p = startTag(p + 1, &empty, &tooMany);
                if (tooMany)
                    return static_cast<int>(element - m_begin);
                if (empty)
                    --depth;
            }
            if (!p)
                return -1;
        }
        if (p)
            m_stop = p;
        return -1;
    }

    int StoppedAt() const { return static_cast<int>(m_stop - m_begin); }
    bool Halted() const { return m_halted; }

private:
    // Every step of the walk asks here whether the text goes on, so a halt ends it as the text's end
    // would, from any loop, within a block of bytes.
    bool atEnd(const char *p) const { return p >= m_end || *p == 0 || halted(p); }
    bool halted(const char *p) const
    {
        if (p >= m_nextAsk) {
            m_nextAsk = p + ASK_EVERY;
            m_halted = m_halted || !m_going();
        }
        return m_halted;
    }
    bool isWhite(char c) const { return m_white[static_cast<unsigned char>(c)]; }
    bool isAlpha(char c) const { return m_alpha[static_cast<unsigned char>(c)]; }
    bool isAlphaNum(char c) const { return m_alphaNum[static_cast<unsigned char>(c)]; }
    bool startsWith(const char *p, const char *tag, bool ignoreCase) const
    {
        for (; *tag; ++p, ++tag) {
            if (atEnd(p))
                return false;
            const char a = ignoreCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(*p))) : *p;
            if (a != *tag)
                return false;
        }
        return true;
    }
    const char *skipWhite(const char *p) const
    {
        while (p && !atEnd(p)) {
            const auto *u = reinterpret_cast<const unsigned char *>(p);
            if (u[0] == 0xef && ((u[1] == 0xbb && u[2] == 0xbf) || (u[1] == 0xbf && (u[2] == 0xbe || u[2] == 0xbf))))
                p += 3;
            else if (isWhite(*p))
                ++p;
            else
                break;
        }
        return p;
    }
    const char *readName(const char *p) const
    {
        if (!p || atEnd(p) || !(isAlpha(*p) || *p == '_'))
            return nullptr;
        while (!atEnd(p) && (isAlphaNum(*p) || *p == '_' || *p == '-' || *p == '.' || *p == ':'))
            ++p;
        return p;
    }
    const char *skipPast(const char *p, const char *tag) const
    {
        while (!atEnd(p) && !startsWith(p, tag, false))
            ++p;
        return atEnd(p) ? p : p + std::strlen(tag);
    }
    const char *unknown(const char *p) const
    {
        ++p;
        while (!atEnd(p) && *p != '>')
            ++p;
        return atEnd(p) ? p : p + 1;
    }
    // One character of text or of a quoted value: a UTF-8 sequence whole, a reference whole.
    const char *character(const char *p) const
    {
        const auto lead = static_cast<unsigned char>(*p);
        int length = 1;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4;
        if (length > 1)
            return p + length > m_end ? nullptr : p + length;
        if (*p != '&')
            return p + 1;
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3])
                return nullptr;
            const char *semicolon = std::strchr(p + (hex ? 3 : 2), ';');
            if (!semicolon)
                return nullptr;
            for (const char *q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
                if (hex ? !std::isxdigit(static_cast<unsigned char>(*q))
                        : !std::isdigit(static_cast<unsigned char>(*q)))
                    return nullptr;
            }
            return semicolon + 1;
        }
        for (const char *entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (startsWith(p, entity, false))
                return p + std::strlen(entity);
        }
        return p + 1;
    }
    // Text of an element, up to the next '<'; null where the parser fails.
    const char *text(const char *p) const
    {
        while (p && !atEnd(p) && *p != '<')
            p = isWhite(*p) ? p + 1 : character(p);
        return p && !atEnd(p) ? p : nullptr;
    }
    const char *attribute(const char *p) const
    {
        p = readName(skipWhite(p));
        if (!p || atEnd(p))
            return nullptr;
        p = skipWhite(p);
        if (atEnd(p) || *p != '=')
            return nullptr;
        p = skipWhite(p + 1);
        if (atEnd(p))
            return nullptr;
        if (*p == '"' || *p == '\'') {
            const char quote = *p++;
            while (p && !atEnd(p) && *p != quote)
                p = character(p);
            if (!p || atEnd(p) || atEnd(p + 1))
                return nullptr;
            return p + 1;
        }
        while (!atEnd(p) && !isWhite(*p) && *p != '/' && *p != '>') {
            if (*p == '"' || *p == '\'')
                return nullptr;
            ++p;
        }
        return p;
    }
    // After "<": name and attributes; `empty` for "/>", `tooMany` (and null) past the attribute
    // limit. Null where the parser fails.
    const char *startTag(const char *p, bool *empty, bool *tooMany) const
    {
        p = readName(p);
        if (!p || atEnd(p))
            return nullptr;
        for (int attributes = 0;; ++attributes) {
            p = skipWhite(p);
            if (atEnd(p))
                return nullptr;
            if (*p == '/') {
                if (p[1] != '>')
                    return nullptr;
                *empty = true;
                return p + 2;
            }
            if (*p == '>')
                return p + 1;
            if (attributes == XmlTextLimits::MAX_ATTRIBUTES) {
                *tooMany = true;
                return nullptr;
            }
            p = attribute(p);
            if (!p || atEnd(p))
                return nullptr;
        }
    }
    const char *declaration(const char *p) const
    {
        while (p && !atEnd(p)) {
            if (*p == '>')
                return p + 1;
            p = skipWhite(p);
            if (startsWith(p, "version", true) || startsWith(p, "encoding", true)
                || startsWith(p, "standalone", true)) {
                p = attribute(p);
            } else {
                while (!atEnd(p) && *p != '>' && !isWhite(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    const char *m_begin;
    const char *m_end;
    const char *m_stop = nullptr;
    enum { ASK_EVERY = 1 << 18 };
    std::function<bool()> m_going;
    mutable const char *m_nextAsk;
    mutable bool m_halted = false;
    std::array<bool, 256> m_white{};
    std::array<bool, 256> m_alpha{};
    std::array<bool, 256> m_alphaNum{};
};
} // namespace

int XmlTextLimits::BeyondLimitsAt(const QByteArray &text, int *stoppedAt, std::function<bool()> going)
{
    ParserWalk walk(text, std::move(going));
    const int at = walk.BeyondLimitsAt();
    if (stoppedAt)
        *stoppedAt = walk.StoppedAt();
    return walk.Halted() ? HALTED : at;
}
