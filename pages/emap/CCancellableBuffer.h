#pragma once

#include <QBuffer>
#include <atomic>

// The bytes of a picture as a decoder reads them, each read refused once `cancelled` is set: a
// decode nobody waits for any more ends at its next read.
class CCancellableBuffer : public QBuffer
{
    Q_OBJECT
public:
    CCancellableBuffer(QByteArray *bytes, const std::atomic<bool> *cancelled);

    bool Cancelled() const { return m_cancelled && m_cancelled->load(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    const std::atomic<bool> *m_cancelled;
};
