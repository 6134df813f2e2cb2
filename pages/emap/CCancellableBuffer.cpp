/*
 * Reads go to the buffer until the flag is set; after that each read fails with -1.
 */
#include "pages/emap/CCancellableBuffer.h"

CCancellableBuffer::CCancellableBuffer(QByteArray *bytes, const std::atomic<bool> *cancelled)
    : QBuffer(bytes), m_cancelled(cancelled)
{
}

qint64 CCancellableBuffer::readData(char *data, qint64 maxSize)
{
    return Cancelled() ? -1 : QBuffer::readData(data, maxSize);
}
