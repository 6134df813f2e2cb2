/*
 * Copies the storage settings out of the shared application context into a plain value, turning
 * each folder setting into an absolute, cleaned path.
 */
#include "engine/LocalStorageSettings.h"

#include "app/CAppContext.h"

#include <QCoreApplication>
#include <QDir>

namespace {
std::string AbsoluteFolder(const QString &folder)
{
    // An empty setting stays empty rather than resolving to the program's own folder.
    if (folder.isEmpty())
        return std::string();
    // absoluteFilePath keeps an absolute setting and joins a relative one to the program's folder;
    // cleanPath drops "." and ".." parts and doubled separators; toStdString gives UTF-8.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(folder)).toStdString();
}
} // namespace

LocalStorageSettings LocalStorageSettings::FromContext()
{
    const CAppContext *context = CAppContext::GetInstance();
    LocalStorageSettings s;
    s.recordDir = AbsoluteFolder(context->m_strHandleRecordPath);
    s.pictureDir = AbsoluteFolder(context->m_strPicturePath);
    s.pictureFormat = context->m_nPictureFormat;
    s.packMinutes = context->m_nHandlePackInterval > 0 ? context->m_nHandlePackInterval : int(DEFAULT_PACK_MINUTES);
    s.cover = context->m_bOverwrite;
    return s;
}
