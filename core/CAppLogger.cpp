#include "core/CAppLogger.h"

#include <QCoreApplication>

namespace {
CAppLogger *s_instance = nullptr;

// "./log" of the original layout, taken from the program's folder rather than the working one.
std::string basePath()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/log/ClienetLog";
}
} // namespace

CAppLogger *CAppLogger::GetInstance()
{
    if (!s_instance)
        s_instance = new CAppLogger;
    return s_instance;
}

void CAppLogger::ReleaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAppLogger::CAppLogger()
    : CLogger("MulitCLog")
    , m_fileHandler(LOG_ALL, basePath(), MAX_FILE_SIZE, false, true)
{
    AddHandler(&m_fileHandler);
}

CAppLogger::~CAppLogger()
{
    RemoveHandler(0);
}
