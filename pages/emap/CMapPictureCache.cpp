#include "pages/emap/CMapPictureCache.h"

#include "pages/emap/CMapPicture.h"
#include "pages/emap/CMapStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>
#include <cmath>

namespace {

qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

CMapPictureCache::CMapPictureCache(QObject *parent)
    : QObject(parent), m_decoder([](const QString &path, QSize size) { return CMapStore::DecodePicture(path, size); })
{
    // Two at a time: a large picture's decode holds its file and its pixels.
    m_pool.setMaxThreadCount(2);
}

CMapPictureCache::~CMapPictureCache()
{
    // The workers post to this object.
    m_pool.clear();
    m_pool.waitForDone();
}

CMapPictureCache *CMapPictureCache::Shared()
{
    static QPointer<CMapPictureCache> shared;
    if (!shared)
        shared = new CMapPictureCache(QCoreApplication::instance());
    return shared;
}

QSize CMapPictureCache::ViewSize(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= VIEW_PIXELS)
        return size;
    const double factor = std::sqrt(double(VIEW_PIXELS) / double(pixels));
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}

std::shared_ptr<CMapPicture> CMapPictureCache::Find(const CMapStore &store, const QString &image)
{
    CMapStore::PictureFile file;
    if (!store.FindPictureFile(image, &file))
        return nullptr;
    const QString key = QStringLiteral("%1\n%2\n%3").arg(file.path).arg(file.stamp).arg(file.bytes);
    if (std::shared_ptr<CMapPicture> known = m_known.value(key).lock())
        return known;
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (it->expired())
            it = m_known.erase(it);
        else
            ++it;
    }
    const QSize size = CMapStore::PictureSize(file.path);
    if (!size.isValid())
        return nullptr;
    auto picture = std::make_shared<CMapPicture>(key, file.path, size);
    m_known.insert(key, picture);
    return picture;
}

void CMapPictureCache::Decode(const std::shared_ptr<CMapPicture> &picture, bool soon)
{
    if (!picture || picture->m_state != CMapPicture::WAITING)
        return;
    picture->m_state = CMapPicture::DECODING;
    const QString key = picture->key();
    if (m_running.contains(key))
        return;
    m_running.insert(key);
    // The worker holds neither the picture nor a view: only what it reads and where it answers,
    // this cache, which waits for its workers before it goes.
    CMapPictureCache *self = this;
    const Decoder decoder = m_decoder;
    const QString path = picture->path();
    const QSize size = ViewSize(picture->size());
    m_pool.start(QRunnable::create([self, decoder, path, size, key] {
                     QImage image = decoder(path, size);
                     // Converted here as the pixmap keeps it, so that the GUI thread only takes it over.
                     if (!image.isNull())
                         image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
                     QMetaObject::invokeMethod(
                         self, [self, key, image] { self->finished(key, image); }, Qt::QueuedConnection);
                 }),
                 soon ? 1 : 0);
}

void CMapPictureCache::finished(const QString &key, const QImage &image)
{
    m_running.remove(key);
    const std::shared_ptr<CMapPicture> picture = m_known.value(key).lock();
    if (!picture)
        return; // every view went
    QImage pixels = image;
    picture->m_pixmap = QPixmap::fromImage(std::move(pixels));
    picture->m_state = picture->m_pixmap.isNull() ? CMapPicture::FAILED : CMapPicture::READY;
    if (picture->m_state == CMapPicture::READY) {
        m_kept.push_front(picture);
        qint64 kept = 0;
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            kept += bytesOf((*it)->pixmap());
            it = kept > KEPT_BYTES && it != m_kept.begin() ? m_kept.erase(it) : std::next(it);
        }
    }
    emit picture->arrived();
}

void CMapPictureCache::SetDecoder(Decoder decoder)
{
    m_decoder = std::move(decoder);
}

bool CMapPictureCache::WaitForDecodes(int ms)
{
    return m_pool.waitForDone(ms);
}
