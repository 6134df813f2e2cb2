#pragma once
// Waiting in a benchmark as the program waits: in its GUI thread's event loop. QTest::qWait polls
// every 10 ms, which would be counted as the program's CPU and wake-ups.

#include <QEventLoop>
#include <QTimer>

inline void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
