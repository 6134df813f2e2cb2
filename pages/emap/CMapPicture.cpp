/*
 * Constructs a picture record that starts in WAITING, with no pixels.
 */
#include "pages/emap/CMapPicture.h"

CMapPicture::CMapPicture(const QString &key, const QString &path, QSize size) : m_key(key), m_path(path), m_size(size)
{
}
