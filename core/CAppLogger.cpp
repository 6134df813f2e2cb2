#include "core/CAppLogger.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {
std::mutex s_instanceMutex; // guards making and releasing the instance
std::atomic<CAppLogger *> s_instance{nullptr};
std::atomic<bool> s_capturing{false};
QtMessageHandler s_previousHandler = nullptr; // under s_instanceMutex

// "./log" of the original layout, taken from the program's folder rather than the working one.
std::string basePath()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/log/ClienetLog";
}

int levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LOG_FINE;
    case QtInfoMsg: return LOG_INFO;
    case QtWarningMsg: return LOG_WARNING;
    case QtCriticalMsg:
    case QtFatalMsg: return LOG_SEVERE;
    }
    return LOG_INFO;
}

// Messages from before the application object, whose folder the log file needs; the logger
// writes them first when it is made.
struct HeldMessage
{
    int level;
    std::string file;
    int line;
    std::string text;
};
std::vector<HeldMessage> s_held; // under s_instanceMutex
// Set while this thread makes the logger: a message then goes to standard error, as the logger
// cannot take it and its lock is held.
thread_local bool t_making = false;

void logQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QByteArray message = text.toUtf8();
    if (type == QtFatalMsg || t_making)
        std::fprintf(stderr, "%s\n", message.constData());
    if (t_making)
        return;
    if (!s_instance.load() && !QCoreApplication::instance()) {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        s_held.push_back({levelOf(type), context.file ? context.file : "", context.line, message.toStdString()});
        return;
    }
    CAppLogger::GetInstance()->Log(levelOf(type), context.file, context.line, message.toStdString());
}
} // namespace

CAppLogger *CAppLogger::GetInstance()
{
    if (CAppLogger *logger = s_instance.load())
        return logger;
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance.load()) {
        t_making = true;
        auto *logger = new CAppLogger;
        t_making = false;
        for (const HeldMessage &held : s_held)
            logger->Log(held.level, held.file.c_str(), held.line, held.text);
        s_held.clear();
        s_instance.store(logger);
    }
    return s_instance.load();
}

void CAppLogger::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (s_capturing.exchange(false))
        qInstallMessageHandler(s_previousHandler);
    delete s_instance.exchange(nullptr);
}

void CAppLogger::CaptureQtMessages()
{
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        if (!s_capturing.exchange(true))
            s_previousHandler = qInstallMessageHandler(&logQtMessage);
    }
    if (QCoreApplication::instance())
        GetInstance();
}

CAppLogger::CAppLogger() : CLogger("MulitCLog"), m_fileHandler(LOG_ALL, basePath(), MAX_FILE_SIZE, false, true)
{
    AddHandler(&m_fileHandler);
}

CAppLogger::~CAppLogger()
{
    RemoveHandler(0);
}
