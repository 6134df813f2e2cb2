#include "pages/emap/CMapPictureCache.h"

#include "pages/emap/CMapPicture.h"
#include "pages/emap/CMapStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

// What the cache and its worker threads share; it lives while either does.
struct CMapPictureCache::Workers
{
    std::mutex mutex;
    std::condition_variable ended;
    CMapPictureCache *cache = nullptr; // null once the cache went
    int threads = 0;                   // alive: each holds a place among DECODES_AT_ONCE
};

// One decode, shared by the cache and its thread.
struct CMapPictureCache::Job
{
    std::atomic<bool> cancelled{false};
    bool ended = false; // under Workers::mutex
};

CMapPictureCache::CMapPictureCache(QObject *parent)
    : QObject(parent), m_workers(std::make_shared<Workers>()),
      m_decoder([](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
          return CMapStore::DecodePicture(path, size, &cancelled);
      })
{
    m_workers->cache = this;
}

CMapPictureCache::~CMapPictureCache()
{
    // The workers end on their own: what they still post is dropped with this object's events.
    std::lock_guard<std::mutex> lock(m_workers->mutex);
    m_workers->cache = nullptr;
    for (const Running &running : qAsConst(m_running))
        running.job->cancelled = true;
}

CMapPictureCache *CMapPictureCache::Shared()
{
    static QPointer<CMapPictureCache> shared;
    if (!shared)
        shared = new CMapPictureCache(QCoreApplication::instance());
    return shared;
}

std::shared_ptr<CMapPicture> CMapPictureCache::Find(const CMapStore &store, const QString &image,
                                                    CMapStore::PictureCheck *refused)
{
    CMapStore::PictureFile file;
    if (!store.FindPictureFile(image, &file, refused))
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
    QSize size;
    const CMapStore::PictureCheck check = CMapStore::CheckPicture(file.path, &size);
    if (check != CMapStore::PICTURE_TAKEN) {
        if (refused)
            *refused = check;
        return nullptr;
    }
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
    if (m_wanted.contains(key))
        return;
    m_wanted.insert(key);
    Pending pending{key, picture->path(), ViewSize(picture->size()), soon};
    auto at = m_pending.end();
    if (soon)
        at = std::find_if(m_pending.begin(), m_pending.end(), [](const Pending &p) { return !p.soon; });
    m_pending.insert(at, std::move(pending));
    startDecodes();
}

void CMapPictureCache::startDecodes()
{
    while (!m_pending.empty()) {
        // Every view that wanted it went before its turn.
        if (m_known.value(m_pending.front().key).expired()) {
            m_wanted.remove(m_pending.front().key);
            m_pending.pop_front();
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_workers->mutex);
            if (m_workers->threads >= DECODES_AT_ONCE)
                return;
            ++m_workers->threads;
        }
        const Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        start(pending);
    }
}

void CMapPictureCache::start(const Pending &pending)
{
    const quint64 serial = ++m_serial;
    auto job = std::make_shared<Job>();
    m_running.insert(serial, Running{pending.key, job});
    // The thread holds neither the picture nor a view nor this cache: only what it reads and the
    // state it shares with the cache, where it learns whether anyone still takes its picture.
    std::thread([workers = m_workers, decoder = m_decoder, path = pending.path, size = pending.size, job, serial] {
        QImage image = decoder(path, size, job->cancelled);
        // Converted here as the pixmap keeps it, so that the GUI thread only takes it over.
        if (!image.isNull() && !job->cancelled)
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        std::lock_guard<std::mutex> lock(workers->mutex);
        job->ended = true;
        // Its place is free only now, also when it was left past its bound.
        --workers->threads;
        if (CMapPictureCache *cache = workers->cache)
            QMetaObject::invokeMethod(
                cache, [cache, serial, image] { cache->finished(serial, image); }, Qt::QueuedConnection);
        workers->ended.notify_all();
    }).detach();
    QTimer::singleShot(m_boundMs, this, [this, serial] { abandon(serial); });
}

void CMapPictureCache::abandon(quint64 serial)
{
    const auto it = m_running.find(serial);
    if (it == m_running.end())
        return;
    {
        std::lock_guard<std::mutex> lock(m_workers->mutex);
        // Its picture is on its way.
        if (it->job->ended)
            return;
    }
    // It stops at its next read; its place is freed when its thread ends (`finished`).
    it->job->cancelled = true;
    const QString key = it->key;
    m_running.erase(it);
    m_wanted.remove(key);
    qWarning("map picture \"%s\" not decoded within %d ms: not shown",
             qUtf8Printable(key.section(QLatin1Char('\n'), 0, 0)), m_boundMs);
    settle(key, QImage());
}

void CMapPictureCache::finished(quint64 serial, const QImage &image)
{
    const auto it = m_running.find(serial);
    // Else left past its bound: its picture is no longer taken.
    if (it != m_running.end()) {
        const QString key = it->key;
        m_running.erase(it);
        m_wanted.remove(key);
        settle(key, image);
    }
    startDecodes();
}

void CMapPictureCache::settle(const QString &key, const QImage &image)
{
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

void CMapPictureCache::SetDecodeBound(int ms)
{
    m_boundMs = ms;
}

bool CMapPictureCache::WaitForDecodes(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        startDecodes();
        std::unique_lock<std::mutex> lock(m_workers->mutex);
        if (m_workers->threads == 0 && m_pending.empty())
            return true;
        // A decode waits for a place that an ended one made.
        if (!m_pending.empty() && m_workers->threads < DECODES_AT_ONCE)
            continue;
        const int threads = m_workers->threads;
        if (!m_workers->ended.wait_until(lock, end, [this, threads] { return m_workers->threads < threads; }))
            return false;
    }
}

int CMapPictureCache::Decoding() const
{
    std::lock_guard<std::mutex> lock(m_workers->mutex);
    return m_workers->threads;
}
