/*
 * Writes frame headers and payloads, or plain byte runs, straight into a file that Open truncates.
 * Writes are accepted only while m_state is 1, between a successful Open and Close. Every
 * FLUSH_EVERY counted writes flush the file.
 */
#include "SDK/Ferrund/CFileNoConvert.h"

#include <cerrno>

int CFileNoConvert::Open(const char *path, bool)
{
    // The name is set even for a null path; the open then fails with -1.
    m_file.setFileName(QString::fromUtf8(path ? path : ""));
    if (!path || !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return -1;
    m_state = 1;
    return 0;
}

int CFileNoConvert::Close()
{
    m_state = 2;
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
    return 0;
}

// -2 when nothing could be written for want of space, else 0.
int CFileNoConvert::Write(const uint8_t *data, int length)
{
    // errno is cleared so a stale value is not taken for ENOSPC; any other write failure returns
    // 0.
    errno = 0;
    if (length > 0 && m_file.write(reinterpret_cast<const char *>(data), length) <= 0)
        return errno == ENOSPC ? -2 : 0;
    return 0;
}

void CFileNoConvert::Counted()
{
    if (++m_writes % FLUSH_EVERY == 0)
        m_file.flush();
}

int CFileNoConvert::WriteFrame(const uint8_t *header, int headerLength, int, int, int, const StreamParserFrame &frame)
{
    if (m_state != 1 || !m_file.isOpen())
        return -1;
    int result = Write(header, headerLength);
    if (result == 0)
        result = Write(frame.data, frame.length);
    // Counted once per frame, whichever write failed, so the 40th frame flushes.
    Counted();
    return result;
}

int CFileNoConvert::InputData(const uint8_t *data, int length, int *written)
{
    if (m_state != 1 || !m_file.isOpen()) {
        if (written)
            *written = 0;
        return -1;
    }
    const int result = Write(data, length);
    Counted();
    if (written)
        *written = result == 0 ? length : 0;
    return result;
}
