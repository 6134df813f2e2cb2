#pragma once

#include "core/CLogRecord.h"

#include <cstdint>

// A sink of diagnostic records. Publish runs under the owning logger's mutex, one record at
// a time, so a sink needs no lock of its own.
class CLogHandler
{
public:
    CLogHandler(int level, bool verbose);
    virtual bool publish(CLogRecord &record) = 0;
    virtual ~CLogHandler();

    int Level() const { return m_level; }

protected:
    // Whether a record passes the sink's level; a passing record gets the next number.
    bool Accept(CLogRecord &record);

    uint8_t m_verbose;
    uint32_t m_nextSequence = 0;
    int m_level;
};
