/*
 * Holds the level filter and the per-sink counter that concrete sinks reach through Accept.
 */
#include "core/CLogHandler.h"

CLogHandler::CLogHandler(int level, bool verbose) : m_verbose(verbose ? 1 : 0), m_level(level)
{
}

CLogHandler::~CLogHandler() = default;

bool CLogHandler::Accept(CLogRecord &record)
{
    // Records below the sink's level are rejected, and LOG_OFF rejects every record.
    if (m_level == LOG_OFF || record.level < m_level)
        return false;
    record.sequence = m_nextSequence++;
    return true;
}
