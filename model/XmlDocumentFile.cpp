#include "model/XmlDocumentFile.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <tinyxml.h>

namespace {

// The parser recurses once per nesting level: text nested deeper than any store needs is cut
// where it passes the limit, so a hostile or broken file cannot exhaust the stack.
const int kMaxNesting = 256;

int cutAtNestingLimit(const QByteArray &text)
{
    int depth = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char c = text.at(i);
        if (c == '<' && i + 1 < n) {
            const char next = text.at(i + 1);
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!' && ++depth > kMaxNesting)
                return i;
        } else if (c == '/' && i + 1 < n && text.at(i + 1) == '>') {
            --depth;
        }
    }
    return n;
}

} // namespace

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
    data.truncate(cutAtNestingLimit(data));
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
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    doc.Accept(&printer);
    return QByteArray(printer.CStr(), static_cast<int>(printer.Size()));
}

bool XmlDocumentFile::ReadInt(const TiXmlElement *e, const char *name, int *out)
{
    const char *v = e->Attribute(name);
    if (!v)
        return false;
    *out = static_cast<int>(static_cast<uint32_t>(std::strtoll(v, nullptr, 10)));
    return true;
}
