#include "model/XmlDocumentFile.h"

#include "app/StoreDamageReport.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <tinyxml.h>

XmlDocumentFile::LoadResult XmlDocumentFile::Load(const QString &path, TiXmlDocument *doc, QString *keptAs)
{
    switch (XmlFileReader::Load(path, doc)) {
    case XmlFileReader::LOADED: return LOADED;
    case XmlFileReader::DAMAGED: {
        // Every damage keeps its own copy: a later one never replaces what an earlier one held.
        const QString copy = XmlFileReader::KeepAside(path);
        if (keptAs)
            *keptAs = copy;
        doc->ClearError();
        if (!doc->RootElement()) {
            doc->Clear();
            return NOT_LOADED_DAMAGED;
        }
        return LOADED_DAMAGED;
    }
    case XmlFileReader::NOT_A_FILE: StoreDamageReport::Note(path, QString()); return NOT_A_FILE;
    default: return NOT_LOADED;
    }
}

const char *const XmlDocumentFile::Indent = "\t";

QByteArray XmlDocumentFile::Render(const TiXmlDocument &doc)
{
    return XmlFileWriter::Render(doc, Indent);
}

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The attribute's decimal number; false for text that is not one. Values far beyond 32 bits stop
// growing at `cap`, which is out of every range read.
bool parseDecimal(const char *text, long long cap, long long *value)
{
    const char *at = text;
    while (isBlank(*at))
        ++at;
    const bool negative = *at == '-';
    if (negative || *at == '+')
        ++at;
    const char *digits = at;
    long long magnitude = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
        magnitude = std::min(cap, magnitude * 10 + (*at - '0'));
    if (at == digits)
        return false;
    while (isBlank(*at))
        ++at;
    if (*at != '\0')
        return false;
    *value = negative ? -magnitude : magnitude;
    return true;
}
} // namespace

XmlDocumentFile::NumberRead XmlDocumentFile::ReadNumber(const TiXmlElement *e, const char *name, int *out, Width width)
{
    const char *v = e->Attribute(name);
    if (!v)
        return NUMBER_ABSENT;
    const long long beyond = static_cast<long long>(UINT32_MAX) + 1;
    long long value = 0;
    if (!parseDecimal(v, beyond, &value))
        return NUMBER_NOT_A_NUMBER;
    if (value >= INT32_MIN && value <= INT32_MAX) {
        *out = static_cast<int>(value);
        return NUMBER_READ;
    }
    if (width == COUNTER && value > INT32_MAX) {
        *out = INT32_MAX;
        return NUMBER_READ;
    }
    // What an unsigned field was written from: -1 (no record) always, any int where it holds 32 bits.
    if (value == UINT32_MAX || (width == ANY_32_BITS && value > INT32_MAX && value <= UINT32_MAX)) {
        *out = static_cast<int>(static_cast<uint32_t>(value));
        return NUMBER_READ;
    }
    return NUMBER_OUT_OF_RANGE;
}

bool XmlDocumentFile::ReadInt(const TiXmlElement *e, const char *name, int *out, Width width)
{
    return ReadNumber(e, name, out, width) == NUMBER_READ;
}

void XmlDocumentFile::WriteNumber(TiXmlElement *e, const char *name, qint64 value)
{
    e->SetAttribute(name, QByteArray::number(value).constData());
}
