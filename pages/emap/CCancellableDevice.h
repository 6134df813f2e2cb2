#pragma once

#include <QByteArray>
#include <QIODevice>
#include <atomic>

// A picture's file as a decoder reads it: each read refused once `cancelled` is set, so that a
// decode nobody waits for any more ends at its next read, and none beyond `limit` bytes, so that a
// file grown past the bound since it was opened is not read on. Reads are served from a window of
// the file read in large pieces; the file itself is left where the last piece ended.
// Open it ReadOnly | Unbuffered: it keeps the window itself.
class CCancellableDevice : public QIODevice
{
    Q_OBJECT
public:
    CCancellableDevice(QIODevice *file, qint64 limit, const std::atomic<bool> *cancelled);

    bool Cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file->size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_file;
    qint64 m_limit;
    const std::atomic<bool> *m_cancelled;
    qint64 m_at = 0;       // where the next read starts
    qint64 m_windowAt = 0; // where the window starts in the file
    qint64 m_windowSize = 0;
    QByteArray m_window;
};
