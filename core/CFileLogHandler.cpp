/*
 * Buffers formatted log records and writes them to time-named files, or straight to standard
 * error. The constructor creates missing folders and opens the first file. publish appends text to
 * the buffer, flushes it, and opens a new file once the size limit is reached. Flush retries a
 * failed write once on a new file; a full disk or a second failure leaves m_fd at -1, and publish
 * then drops texts. The clock and the write call can be replaced through process-wide atomic
 * pointers.
 */
#include "core/CFileLogHandler.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Null means the real time and the real write call; shared by every handler in the process.
std::atomic<CFileLogHandler::Clock> s_clock{nullptr};
std::atomic<CFileLogHandler::Writer> s_writer{nullptr};

time_t now()
{
    const CFileLogHandler::Clock clock = s_clock.load();
    return clock ? clock() : time(nullptr);
}

ssize_t writeBytes(int fd, const void *data, size_t size)
{
    const CFileLogHandler::Writer writer = s_writer.load();
    return writer ? writer(fd, data, size) : ::write(fd, data, size);
}

// Creates every missing folder of the path ("/" and "\" both separate); false when one fails.
bool makeFolders(const std::string &path)
{
    // Starts at 1 so a leading "/" is not taken as a folder. Only prefixes ending at a separator
    // are created, so "logs/app" makes "logs" but never "app", which is the file base name.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/' && path[i] != '\\')
            continue;
        const std::string folder = path.substr(0, i);
        struct stat info
        {};
        if (stat(folder.c_str(), &info) == 0)
            continue;
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
} // namespace

void CFileLogHandler::SetClock(Clock clock)
{
    s_clock.store(clock);
}

void CFileLogHandler::SetWriter(Writer writer)
{
    s_writer.store(writer);
}

void SetLogFlushAlways()
{
}

CFileLogHandler::CFileLogHandler(int level, const std::string &basePath, uint32_t maxFileSize, bool toStandardError,
                                 bool verbose)
    : CLogHandler(level, verbose), m_basePath(basePath), m_maxFileSize(maxFileSize)
{
    // Standard error is written directly, with no buffer, file or folders.
    if (toStandardError) {
        m_fd = STDERR_FD;
        return;
    }
    if (level == LOG_OFF)
        return;
    // When a folder cannot be made, no file is opened but the buffer is still allocated, so
    // publish drops texts.
    if (makeFolders(m_basePath))
        OpenNewFile();
    m_buffer.reset(new char[DEFAULT_BUFFER]);
    m_capacity = DEFAULT_BUFFER;
}

CFileLogHandler::~CFileLogHandler()
{
    if (m_fd == STDERR_FD)
        return;
    Flush();
    CloseFile();
}

void CFileLogHandler::OpenNewFile()
{
    const time_t t = now();
    struct tm local
    {};
    localtime_r(&t, &local);
    char name[1024];
    std::snprintf(name, sizeof name, "%s_%02d_%02d_%02d_%02d_%02d_%02d.log", m_basePath.c_str(), local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The same second gives the same name: that file is appended to.
    m_fd = ::open(name, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        m_fileName = name;
}

void CFileLogHandler::CloseFile()
{
    if (m_fd >= 0 && m_fd != STDERR_FD)
        ::close(m_fd);
    m_fd = -1;
}

size_t CFileLogHandler::Append(const char *text, size_t size)
{
    // Copies only what fits: with capacity 3072, length 3000 and size 100, 72 bytes are copied and
    // 72 is returned.
    const size_t room = static_cast<size_t>(m_capacity - m_length);
    const size_t n = size < room ? size : room;
    std::memcpy(m_buffer.get() + m_length, text, n);
    m_length += static_cast<int>(n);
    return n;
}

int CFileLogHandler::Flush()
{
    if (m_fd < 0 || m_fd == STDERR_FD || !m_buffer)
        return -1;
    for (int attempt = 0;; ++attempt) {
        // A partial write moves the unwritten tail to the front and still counts as success.
        const ssize_t written = writeBytes(m_fd, m_buffer.get(), static_cast<size_t>(m_length));
        if (written >= 0) {
            m_length -= static_cast<int>(written);
            std::memmove(m_buffer.get(), m_buffer.get() + written, static_cast<size_t>(m_length));
            return 0;
        }
        const int error = errno;
        // Any write error closes the current file first.
        CloseFile();
        if (error == ENOSPC)
            return -2;
        // Another file may take it; a second failure in a row stops the sink.
        if (attempt > 0)
            return -1;
        OpenNewFile();
        if (m_fd < 0)
            return -1;
    }
}

bool CFileLogHandler::publish(CLogRecord &record)
{
    if (!Accept(record))
        return true;
    std::string text;
    record.Format(&text, m_verbose != 0);
    if (m_fd == STDERR_FD)
        return writeBytes(STDERR_FD, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (m_fd < 0 || !m_buffer)
        return true; // stopped: the text is dropped
    size_t done = Append(text.data(), text.size());
    if (Flush() != 0)
        return false;
    struct stat info
    {};
    // The size check comes after the flush, so a file can pass the limit by one record.
    if (m_fd >= 0 && fstat(m_fd, &info) == 0 && static_cast<uint64_t>(info.st_size) >= m_maxFileSize) {
        CloseFile();
        OpenNewFile();
    }
    // What did not fit waits in the buffer for the next record; beyond a whole buffer it is
    // written now, so the buffer is never overrun.
    while (done < text.size()) {
        done += Append(text.data() + done, text.size() - done);
        // m_length still equal to capacity after a flush means the write made no progress.
        if (done < text.size() && (Flush() != 0 || m_length == m_capacity))
            return false; // nothing could be written: the rest is dropped rather than spun on
    }
    return true;
}

void CFileLogHandler::SetBufferSize(int bytes)
{
    if (bytes == m_capacity)
        return;
    Flush(); // what the old buffer holds is written, not dropped
    // A request of 1000 gives 3072.
    const int capacity = bytes < MIN_BUFFER ? MIN_BUFFER : bytes;
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(capacity)]);
    // After a partial flush the leftover is kept, cut to the new capacity when that is smaller.
    const int kept = m_buffer && m_length > 0 ? (m_length < capacity ? m_length : capacity) : 0;
    if (kept > 0)
        std::memcpy(buffer.get(), m_buffer.get(), static_cast<size_t>(kept));
    m_buffer = std::move(buffer);
    m_capacity = capacity;
    m_length = kept;
}
