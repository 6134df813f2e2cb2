#include "model/XmlFileReader.h"

#include <QFile>
#include <tinyxml.h>

namespace {
// Deeper than any file of the data folder nests.
const int kMaxNesting = 256;

QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}
} // namespace

int XmlFileReader::CutAtNestingLimit(const QByteArray &text)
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

XmlFileReader::Result XmlFileReader::Load(const QString &path, TiXmlDocument *doc)
{
    doc->Clear();
    bool opened = false;
    QByteArray data = readAll(path, &opened);
    if (!opened || data.trimmed().isEmpty())
        return MISSING;
    const int cut = CutAtNestingLimit(data);
    const bool tooDeep = cut < data.size();
    data.truncate(cut);
    doc->Parse(data.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (doc->Error() || tooDeep)
        return DAMAGED;
    return LOADED;
}

QString XmlFileReader::KeepAside(const QString &path)
{
    bool opened = false;
    const QByteArray data = readAll(path, &opened);
    if (!opened)
        return QString();
    for (int n = 1; n < 1000; ++n) {
        const QString copy = path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (QFile::exists(copy)) {
            bool same = false;
            if (readAll(copy, &same) == data && same)
                return copy;
            continue;
        }
        return QFile::copy(path, copy) ? copy : QString();
    }
    return QString();
}
