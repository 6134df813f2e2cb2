#include "app/CMyThread.h"

CMyThread::CMyThread(QObject *parent)
    : QThread(parent)
{
}

CMyThread::~CMyThread()
{
    m_callback = nullptr;
    m_exitCallback = nullptr;
    if (isRunning()) {
        exit(0);
        // Qt 5 aborts when a running QThread is destroyed: the owner has set its stop flag, so wait.
        wait();
    }
}

void CMyThread::setCallback(ThreadFunc callback, intptr_t arg)
{
    m_callback = callback;
    m_arg = arg;
}

void CMyThread::setCallbacks(ThreadFunc callback, intptr_t arg, ThreadFunc exitCallback)
{
    m_callback = callback;
    m_arg = arg;
    m_exitCallback = exitCallback;
}

void CMyThread::quitThread()
{
    if (m_exitCallback)
        m_exitCallback(m_arg);
    quit();
}

void CMyThread::run()
{
    if (m_callback)
        m_callback(m_arg);
}
