#include "model/XmlBackupFile.h"

#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <QString>
#include <cstring>
#include <tinyxml.h>

int XmlBackupFile::Load(char (&pathField)[PATH_SIZE], const char *path,
                        const std::function<int(const TiXmlDocument *)> &parse)
{
    const size_t length = std::strlen(path);
    if (length >= PATH_SIZE) {
        pathField[0] = '\0';
        return NO_PATH;
    }
    std::memcpy(pathField, path, length + 1);
    TiXmlDocument doc;
    const XmlDocumentFile::LoadResult loaded = XmlDocumentFile::Load(QString::fromUtf8(path), &doc);
    if (loaded != XmlDocumentFile::LOADED && loaded != XmlDocumentFile::LOADED_DAMAGED)
        return FILE_ERROR;
    const int parsed = parse(&doc);
    if (loaded == XmlDocumentFile::LOADED_DAMAGED)
        return FILE_ERROR;
    // Well-formed but not ours (another root, or a cut that left only a declaration), or records
    // that could not be read: the next save replaces the file, so what it holds is kept aside first.
    if (parsed == NO_ROOT || parsed == NO_NAME || parsed == PARTIAL)
        XmlFileReader::KeepAside(QString::fromUtf8(path));
    return parsed;
}

int XmlBackupFile::Save(const char (&pathField)[PATH_SIZE], const std::function<void(TiXmlDocument *)> &build,
                        SaveTroubleNotice &notice)
{
    if (!pathField[0])
        return NO_PATH;
    TiXmlDocument doc;
    build(&doc);
    const QString path = QString::fromUtf8(pathField);
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    const bool written = XmlFileWriter::Write(path, XmlDocumentFile::Render(doc), &why);
    notice.Saved(written, path, why == XmlFileWriter::TOO_LARGE);
    return written ? OK : FILE_ERROR;
}
