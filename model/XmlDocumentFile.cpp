#include "model/XmlDocumentFile.h"

#include "app/StoreDamageReport.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

XmlDocumentFile::NumberRead XmlDocumentFile::ReadNumber(const TiXmlElement *e, const char *name, int *out)
{
    const char *v = e->Attribute(name);
    if (!v)
        return NUMBER_ABSENT;
    errno = 0;
    const long long value = std::strtoll(v, nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > static_cast<long long>(UINT32_MAX))
        return NUMBER_OUT_OF_RANGE;
    *out = static_cast<int>(static_cast<uint32_t>(value));
    return NUMBER_READ;
}

bool XmlDocumentFile::ReadInt(const TiXmlElement *e, const char *name, int *out)
{
    return ReadNumber(e, name, out) == NUMBER_READ;
}

void XmlDocumentFile::WriteNumber(TiXmlElement *e, const char *name, qint64 value)
{
    e->SetAttribute(name, QByteArray::number(value).constData());
}
