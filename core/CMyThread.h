#pragma once

#include <QThread>
#include <cstdint>
#include <mutex>

// The one generic background thread: run() calls one stored plain function with one argument.
// The owner stops its loop (its own flag) and the destructor waits for the thread to finish.
class CMyThread : public QThread
{
    Q_OBJECT
public:
    typedef void (*ThreadFunc)(intptr_t arg);

    explicit CMyThread(QObject *parent = nullptr);
    ~CMyThread() override;

    void setCallback(ThreadFunc callback, intptr_t arg);
    void setCallbacks(ThreadFunc callback, intptr_t arg, ThreadFunc exitCallback);
    void quitThread();
    // Waits for the thread to end; what it did is then seen by race checkers too.
    void waitForEnd();

    static void msleep(unsigned long ms) { QThread::msleep(ms); }

protected:
    void run() override;

private:
    ThreadFunc m_callback = nullptr;
    intptr_t m_arg = 0;
    ThreadFunc m_exitCallback = nullptr;
    std::mutex m_handOver;
};
