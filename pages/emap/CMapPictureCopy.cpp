#include "pages/emap/CMapPictureCopy.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<int> inFlight{0};
} // namespace

// What the copy and its thread share; it lives while either does.
struct CMapPictureCopy::Shared
{
    std::mutex mutex;
    CMapPictureCopy *owner = nullptr; // null once it went or cancelled
    std::atomic<bool> cancelled{false};
};

CMapPictureCopy::CMapPictureCopy(QObject *parent) : QObject(parent)
{
}

CMapPictureCopy::~CMapPictureCopy()
{
    Cancel();
    join();
}

void CMapPictureCopy::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CMapPictureCopy::Start(const QString &dataDir, const QString &source)
{
    if (m_running)
        return;
    // The last copy has told its end, or was cancelled: its thread ends at once.
    join();
    m_running = true;
    m_shared = std::make_shared<Shared>();
    m_shared->owner = this;
    ++inFlight;
    m_thread = std::thread([shared = m_shared, dataDir, source] {
        int told = -1;
        auto progress = [&shared, &told](qint64 done, qint64 whole) {
            const int hundredths = whole > 0 ? int(done * 100 / whole) : 100;
            if (hundredths == told)
                return;
            told = hundredths;
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (CMapPictureCopy *owner = shared->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, done, whole] { emit owner->progressed(done, whole); }, Qt::QueuedConnection);
        };
        const CMapStore::Copied copied = CMapStore::CopyPicture(dataDir, source, &shared->cancelled, progress);
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (CMapPictureCopy *owner = shared->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, shared, copied] {
                    // A cancel that came after this was posted has the last word.
                    if (owner->m_shared != shared || shared->cancelled)
                        return;
                    owner->m_running = false;
                    emit owner->finished(copied);
                },
                Qt::QueuedConnection);
        --inFlight;
    });
}

int CMapPictureCopy::InFlight()
{
    return inFlight;
}

void CMapPictureCopy::Cancel()
{
    if (!m_shared)
        return;
    m_shared->cancelled = true;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    m_shared.reset();
    m_running = false;
}
