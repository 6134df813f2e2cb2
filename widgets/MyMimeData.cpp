#include "widgets/MyMimeData.h"

MyMimeData::MyMimeData() : m_formats{QStringLiteral("mydata")} {}

MyMimeData::~MyMimeData() = default;

bool MyMimeData::hasFormat(const QString &mimeType) const
{
    return m_formats.contains(mimeType) || QMimeData::hasFormat(mimeType);
}
