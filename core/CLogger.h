#pragma once

#include "core/CLogHandler.h"

#include <mutex>
#include <string>

// A named logger with up to 128 sinks (not owned). Every publish runs under its mutex, so the
// sinks see one record at a time.
class CLogger
{
public:
    enum { MAX_HANDLERS = 128, FORMAT_AREA = 1024 };

    explicit CLogger(const std::string &name);
    CLogger(const CLogger &) = delete;
    CLogger &operator=(const CLogger &) = delete;

    bool Log(int level, const char *sourceFile, int sourceLine, const std::string &message);
    // At most 1023 characters of the expanded text are kept.
    bool LogFormat(int level, const char *sourceFile, int sourceLine, const char *format, ...)
        __attribute__((format(printf, 5, 6)));

    // 1 when added or already present, -1 when every slot is used (or the pointer is null).
    int AddHandler(CLogHandler *handler);
    // Null for an empty slot or a slot outside 0..127.
    CLogHandler *GetHandler(int slot);
    // Takes the sink out of its slot without deleting it.
    CLogHandler *RemoveHandler(int slot);
    const std::string &Name() const { return m_name; }

private:
    std::string m_name;
    CLogHandler *m_handlers[MAX_HANDLERS] = {};
    std::mutex m_mutex;
};
