#pragma once

#include "core/CMyThread.h"
#include "msg/InnerMsg.h"

#include <QObject>
#include <functional>

// The stop of every local recording before the close: a job thread posts a stop for each channel
// still flagged as recording, pass after pass, until none is left or the passes are used up, and
// the caller waits for it. A child of the window, deleted last by it: its thread posts through the
// window's bus.
class CLocalRecordStopper : public QObject
{
    Q_OBJECT
public:
    using Poster = std::function<int(Inner_Msg_t *msg)>;
    CLocalRecordStopper(QObject *parent, Poster post);

    // Returns once no recording is flagged, or after the last pass.
    void StopAll();
    // Test seam: the interval between passes and their limit (1000 ms, 30 passes by default).
    static void SetPasses(int intervalMs, int maxPasses);

private:
    static void Proc(intptr_t arg);
    void Passes();

    Poster m_post;
    CMyThread m_thread;
};
