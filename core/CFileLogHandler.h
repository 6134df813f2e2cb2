#pragma once

#include "core/CLogHandler.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>

// A sink that writes records to rolling files "<base>_YYYY_MM_DD_hh_mm_ss.log" through a buffer
// (or to standard error). A file that has reached the maximum size after a record is closed and
// the next one opened; old files are kept. After a full disk or a failed open the sink drops texts.
class CFileLogHandler : public CLogHandler
{
public:
    enum { DEFAULT_BUFFER = 102400, MIN_BUFFER = 3072, STDERR_FD = 2 };

    CFileLogHandler(int level, const std::string &basePath, uint32_t maxFileSize, bool toStandardError, bool verbose);
    ~CFileLogHandler() override;

    bool publish(CLogRecord &record) override;
    // Replaces the buffer by one of the size (at least 3072 bytes); what it held is written first.
    void SetBufferSize(int bytes);

    const std::string &CurrentFileName() const { return m_fileName; }
    bool IsWriting() const { return m_fd >= 0; }

    // Seams for tests: the clock that names files and the write call (null restores the real ones).
    typedef time_t (*Clock)();
    typedef ssize_t (*Writer)(int fd, const void *data, size_t size);
    static void SetClock(Clock clock);
    static void SetWriter(Writer writer);

private:
    void OpenNewFile();
    void CloseFile();
    // 0 written (or partly, the rest kept at the front); -1 no file or no buffer; -2 disk full
    // (the file is closed and the text kept).
    int Flush();
    size_t Append(const char *text, size_t size);

    std::unique_ptr<char[]> m_buffer;
    int m_capacity = 0;
    int m_length = 0;
    std::string m_basePath;
    std::string m_fileName;
    int m_fd = -1;
    uint32_t m_maxFileSize;
};

// Turns on writing at once for every file sink: every publish already writes its record at once.
void SetLogFlushAlways();
