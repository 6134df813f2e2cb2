/*
 * Sends each record to up to 128 registered sinks. Log stamps the record, then calls publish on
 * every non-null slot in slot order under the mutex. The handler functions read or change the slot
 * array under the same mutex, so a sink is not called again once RemoveHandler has returned.
 */
#include "core/CLogger.h"

#include <cstdarg>
#include <cstdio>

CLogger::CLogger(const std::string &name) : m_name(name)
{
}

bool CLogger::Log(int level, const char *sourceFile, int sourceLine, const std::string &message)
{
    // Built before the lock, so its time is that of the call, not of publishing. A null source
    // file becomes "".
    CLogRecord record(level, m_name, message, sourceFile ? sourceFile : "", sourceLine);
    std::lock_guard<std::mutex> lock(m_mutex);
    // publish results are ignored, and Log reports true whatever the sinks do.
    for (CLogHandler *handler : m_handlers)
        if (handler)
            handler->publish(record);
    return true;
}

bool CLogger::LogFormat(int level, const char *sourceFile, int sourceLine, const char *format, ...)
{
    // An area of the call's own: one shared by all loggers would mix texts of two loggers.
    char text[FORMAT_AREA] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        // A null format leaves the message empty.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    return Log(level, sourceFile, sourceLine, text);
}

int CLogger::AddHandler(CLogHandler *handler)
{
    if (!handler)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A sink already present is not given a second slot.
    for (CLogHandler *present : m_handlers)
        if (present == handler)
            return 1;
    for (CLogHandler *&slot : m_handlers) {
        if (!slot) {
            slot = handler;
            return 1;
        }
    }
    return -1;
}

CLogHandler *CLogger::GetHandler(int slot)
{
    if (slot < 0 || slot >= MAX_HANDLERS)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handlers[slot];
}

CLogHandler *CLogger::RemoveHandler(int slot)
{
    if (slot < 0 || slot >= MAX_HANDLERS)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    CLogHandler *handler = m_handlers[slot];
    m_handlers[slot] = nullptr;
    return handler;
}
