#include "model/XmlDocumentFile.h"

#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <tinyxml.h>

XmlDocumentFile::LoadResult XmlDocumentFile::Load(const QString &path, TiXmlDocument *doc)
{
    doc->Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NOT_LOADED;
    QByteArray data = file.readAll();
    file.close();
    if (data.isEmpty())
        return NOT_LOADED;
    data.truncate(XmlFileReader::CutAtNestingLimit(data));
    doc->Parse(data.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (!doc->Error())
        return LOADED;
    const QString copy = path + QStringLiteral(".damaged");
    QFile::remove(copy);
    QFile::copy(path, copy);
    doc->ClearError();
    if (!doc->RootElement()) {
        doc->Clear();
        return NOT_LOADED;
    }
    return LOADED_DAMAGED;
}

QByteArray XmlDocumentFile::Render(const TiXmlDocument &doc)
{
    return XmlFileWriter::Render(doc, "\t");
}

bool XmlDocumentFile::ReadInt(const TiXmlElement *e, const char *name, int *out)
{
    const char *v = e->Attribute(name);
    if (!v)
        return false;
    *out = static_cast<int>(static_cast<uint32_t>(std::strtoll(v, nullptr, 10)));
    return true;
}
