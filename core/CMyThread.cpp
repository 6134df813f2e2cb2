#include "core/CMyThread.h"

#include <mutex>

CMyThread::CMyThread(QObject *parent) : QThread(parent)
{
}

CMyThread::~CMyThread()
{
    // Stop and wait first: the running thread still reads the callbacks (and Qt 5 aborts when
    // a running QThread is destroyed). The owner has set its loop's stop flag before this.
    if (isRunning())
        exit(0);
    waitForEnd();
    m_callback = nullptr;
    m_exitCallback = nullptr;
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

void CMyThread::waitForEnd()
{
    wait();
    std::lock_guard<std::mutex> handOver(m_handOver);
}

void CMyThread::run()
{
    if (m_callback)
        m_callback(m_arg);
    // Hands the thread's last steps to the destructor through a lock that race checkers can see
    // (they cannot see inside QThread::wait).
    std::lock_guard<std::mutex> handOver(m_handOver);
}
