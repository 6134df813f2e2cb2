#include "model/XmlFileReader.h"

#include "app/StoreDamageReport.h"
#include "core/XmlTextLimits.h"

#include <QFile>
#include <QFileInfo>
#include <tinyxml.h>

namespace {
// TinyXML steps over a UTF-8 sequence by its lead byte, up to 4 bytes, also past the text's end:
// this many zero bytes after the text keep it inside the buffer.
const int kPadding = 4;
} // namespace

int XmlFileReader::CutAtLimits(const QByteArray &text)
{
    const int at = XmlTextLimits::BeyondLimitsAt(text);
    return at < 0 ? text.size() : at;
}

XmlFileReader::Result XmlFileReader::Parse(QByteArray data, TiXmlDocument *doc)
{
    doc->Clear();
    if (data.trimmed().isEmpty())
        return MISSING;
    int stoppedAt = 0;
    const int beyondAt = XmlTextLimits::BeyondLimitsAt(data, &stoppedAt);
    const int size = beyondAt < 0 ? data.size() : beyondAt;
    data.truncate(size);
    data.append(QByteArray(kPadding, '\0'));
    const char *end = doc->Parse(data.constData(), nullptr, TIXML_ENCODING_UTF8);
    // TinyXML stops without an error at bytes it does not take for markup (and at a NUL byte):
    // what follows would be lost unless the file counts as damaged.
    const bool readToEnd = stoppedAt >= size && (!end || end == data.constData() + size);
    if (doc->Error() || beyondAt >= 0 || !readToEnd)
        return DAMAGED;
    return LOADED;
}

XmlFileReader::Result XmlFileReader::Read(const QString &path, qint64 limit, QByteArray *data)
{
    data->clear();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return NOT_A_FILE;
    if (info.size() > limit)
        return DAMAGED;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return MISSING;
    // As large as the file said, one byte more to see it has grown since; then bounded again (a
    // read of the whole bound would allocate it for every small file).
    *data = file.read(info.size() + 1);
    if (data->size() > info.size())
        data->append(file.read(limit + 1 - data->size()));
    if (data->size() > limit) {
        data->clear();
        return DAMAGED;
    }
    return LOADED;
}

XmlFileReader::Result XmlFileReader::Load(const QString &path, TiXmlDocument *doc)
{
    doc->Clear();
    QByteArray data;
    const Result read = Read(path, MAX_FILE_SIZE, &data);
    return read == LOADED ? Parse(data, doc) : read;
}

QString XmlFileReader::KeepAside(const QString &path)
{
    const QString suffix = QStringLiteral(".damaged");
    // Too large to be read is too large to be copied in passing: the file itself is moved aside.
    QString copy =
        QFileInfo(path).size() > MAX_FILE_SIZE ? StoreDamageReport::MoveAside(path, suffix) : KeepCopy(path, suffix);
    StoreDamageReport::Note(path, copy);
    return copy;
}

QString XmlFileReader::KeepCopy(const QString &path, const QString &suffix)
{
    return StoreDamageReport::KeepCopy(path, suffix);
}
