/*
 * Carries a dragged picture's element and adds the format "mydata" to those of the base QMimeData,
 * in both hasFormat and formats.
 */
#include "pages/emap/CPictureMimeData.h"

#include <QStringList>

CPictureMimeData::CPictureMimeData(TiXmlElement *picture) : m_picture(picture)
{
}

bool CPictureMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == QLatin1String("mydata") || QMimeData::hasFormat(mimeType);
}

QStringList CPictureMimeData::formats() const
{
    return QMimeData::formats() << QStringLiteral("mydata");
}
