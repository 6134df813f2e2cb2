#include "pages/emap/CCancellableDevice.h"

#include <cstring>

namespace {
const qint64 kWindow = 64 << 10;
}

CCancellableDevice::CCancellableDevice(QIODevice *file, qint64 limit, const std::atomic<bool> *cancelled)
    : m_file(file), m_limit(limit), m_cancelled(cancelled)
{
}

bool CCancellableDevice::seek(qint64 pos)
{
    if (!QIODevice::seek(pos))
        return false;
    m_at = pos;
    return true;
}

qint64 CCancellableDevice::readData(char *data, qint64 maxSize)
{
    // As much as asked, unless the file ends: a short read is the end to the caller.
    qint64 done = 0;
    while (done < maxSize) {
        if (Cancelled())
            return -1;
        if (m_at >= m_limit) {
            if (m_file->size() > m_limit)
                return -1;
            break;
        }
        const qint64 want = qMin(maxSize - done, m_limit - m_at);
        const qint64 inWindow = m_windowAt + m_windowSize - m_at;
        if (m_at >= m_windowAt && inWindow > 0) {
            const qint64 n = qMin(want, inWindow);
            std::memcpy(data + done, m_window.constData() + (m_at - m_windowAt), size_t(n));
            m_at += n;
            done += n;
            continue;
        }
        if (!m_file->seek(m_at))
            return -1;
        // A large read goes straight to the caller; a small one fills the window first.
        if (want >= kWindow) {
            const qint64 n = m_file->read(data + done, want);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            m_at += n;
            done += n;
            continue;
        }
        // One window, read into again and again.
        m_window.resize(int(kWindow));
        m_windowAt = m_at;
        m_windowSize = qMax<qint64>(0, m_file->read(m_window.data(), qMin(kWindow, m_limit - m_at)));
        if (m_windowSize == 0) {
            if (!m_file->atEnd())
                return -1;
            break;
        }
    }
    return done;
}
