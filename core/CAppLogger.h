#pragma once

#include "core/CFileLogHandler.h"
#include "core/CLogger.h"

// The process-wide logger "MulitCLog" with one file sink on "log/ClienetLog" in the program's
// folder (all levels, 1 MiB files, verbose records). The program's diagnostics reach it through
// Qt's message functions once CaptureQtMessages has run.
class CAppLogger : public CLogger
{
public:
    enum { MAX_FILE_SIZE = 1048576 };

    // Safe from any thread.
    static CAppLogger *GetInstance();
    // Gives Qt's message handler back first when CaptureQtMessages took it.
    static void ReleaseInstance();

    // Routes every qDebug, qInfo, qWarning, qCritical and qFatal of the process, from any thread
    // and from the plug-ins too, into this logger instead of the console. A fatal message is also
    // written to standard error, as the process ends with it. Called before the application object
    // exists, it holds the messages until the logger is made (GetInstance once there is one).
    static void CaptureQtMessages();

    CFileLogHandler &FileHandler() { return m_fileHandler; }

private:
    CAppLogger();
    ~CAppLogger();

    CFileLogHandler m_fileHandler;
};
