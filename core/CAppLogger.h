#pragma once

#include "core/CFileLogHandler.h"
#include "core/CLogger.h"

// The process-wide logger "MulitCLog" with one file sink on "log/ClienetLog" in the program's
// folder (all levels, 1 MiB files, verbose records). Nothing in the program logs to it yet.
class CAppLogger : public CLogger
{
public:
    enum { MAX_FILE_SIZE = 1048576 };

    static CAppLogger *GetInstance();
    static void ReleaseInstance();

    CFileLogHandler &FileHandler() { return m_fileHandler; }

private:
    CAppLogger();
    ~CAppLogger();

    CFileLogHandler m_fileHandler;
};
