#include "model/XmlFileReader.h"

#include "app/StoreDamageReport.h"
#include "core/XmlTextLimits.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <tinyxml.h>
#include <utility>

namespace {
// TinyXML steps over a UTF-8 sequence by its lead byte, up to 4 bytes, also past the text's end:
// this many zero bytes after the text keep it inside the buffer.
const int kPadding = 4;

std::atomic<qint64> s_sizeBound{XmlFileReader::MAX_FILE_SIZE};

// As QByteArray::trimmed().isEmpty(), without a copy of the whole file.
bool onlyWhiteSpace(const QByteArray &data)
{
    return std::all_of(data.cbegin(), data.cend(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}
} // namespace

qint64 XmlFileReader::SizeBound()
{
    return s_sizeBound.load();
}

void XmlFileReader::SetSizeBound(qint64 bytes)
{
    s_sizeBound.store(bytes);
}

bool XmlFileReader::WithinBounds(const QByteArray &text)
{
    return text.size() <= SizeBound() && XmlTextLimits::BeyondLimitsAt(text) < 0;
}

int XmlFileReader::CutAtLimits(const QByteArray &text)
{
    const int at = XmlTextLimits::BeyondLimitsAt(text);
    return at < 0 ? text.size() : at;
}

XmlFileReader::Result XmlFileReader::Parse(QByteArray data, TiXmlDocument *doc, bool *beyondLimits)
{
    doc->Clear();
    if (beyondLimits)
        *beyondLimits = false;
    if (onlyWhiteSpace(data))
        return MISSING;
    int stoppedAt = 0;
    const int beyondAt = XmlTextLimits::BeyondLimitsAt(data, &stoppedAt);
    if (beyondLimits)
        *beyondLimits = beyondAt >= 0;
    const int size = beyondAt < 0 ? data.size() : beyondAt;
    // In place: a caller that hands its text over (Load) spares a copy of the whole file.
    data.truncate(size);
    data.append(QByteArray(kPadding, '\0'));
    // No caller reads a node's row and column: untracked, the parser does not walk the text again
    // from node to node to count them (a tenth of its time).
    doc->SetTabSize(0);
    const char *end = doc->Parse(data.constData(), nullptr, TIXML_ENCODING_UTF8);
    // TinyXML stops without an error at bytes it does not take for markup (and at a NUL byte):
    // what follows would be lost unless the file counts as damaged.
    const bool readToEnd = stoppedAt >= size && (!end || end == data.constData() + size);
    if (doc->Error() || beyondAt >= 0 || !readToEnd)
        return DAMAGED;
    return LOADED;
}

namespace {

// Opens a regular file of at most `limit` bytes, telling its size; nothing else is opened.
XmlFileReader::Result openBounded(const QString &path, qint64 limit, QFile *file, qint64 *size,
                                  QIODevice::OpenMode mode = QIODevice::ReadOnly)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return XmlFileReader::NOT_A_FILE;
    if (info.size() > limit)
        return XmlFileReader::DAMAGED;
    file->setFileName(path);
    if (!info.isFile() || !file->open(mode))
        return XmlFileReader::MISSING;
    *size = info.size();
    return XmlFileReader::LOADED;
}

} // namespace

XmlFileReader::Result XmlFileReader::ReadHead(const QString &path, qint64 limit, qint64 head, QByteArray *data)
{
    data->clear();
    QFile file;
    qint64 size = 0;
    const Result opened = openBounded(path, limit, &file, &size);
    if (opened == LOADED)
        *data = file.read(qMin(head, size));
    return opened;
}

XmlFileReader::Result XmlFileReader::Open(const QString &path, qint64 limit, QFile *file)
{
    qint64 size = 0;
    return openBounded(path, limit, file, &size, QIODevice::ReadOnly | QIODevice::Unbuffered);
}

XmlFileReader::Result XmlFileReader::Read(const QString &path, qint64 limit, QByteArray *data)
{
    data->clear();
    QFile file;
    qint64 size = 0;
    const Result opened = openBounded(path, limit, &file, &size);
    if (opened != LOADED)
        return opened;
    // As large as the file said, one byte more to see it has grown since; then bounded again (a
    // read of the whole bound would allocate it for every small file).
    *data = file.read(size + 1);
    if (data->size() > size)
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
    const Result read = Read(path, SizeBound(), &data);
    return read == LOADED ? Parse(std::move(data), doc) : read;
}

QString XmlFileReader::KeepAside(const QString &path)
{
    const QString suffix = QStringLiteral(".damaged");
    // Too large to be read is too large to be copied in passing: the file itself is moved aside.
    QString copy =
        QFileInfo(path).size() > SizeBound() ? StoreDamageReport::MoveAside(path, suffix) : KeepCopy(path, suffix);
    StoreDamageReport::Note(path, copy);
    return copy;
}

QString XmlFileReader::KeepCopy(const QString &path, const QString &suffix)
{
    return StoreDamageReport::KeepCopy(path, suffix);
}
