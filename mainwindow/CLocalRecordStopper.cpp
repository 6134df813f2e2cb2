/*
 * Stops local recordings before the close by running Passes on a CMyThread while StopAll waits for
 * it. Each pass walks the data center's recording channels and posts a stop request through the
 * poster for each flagged one, then sleeps the interval before the next. The loop ends on the
 * first pass that posts nothing, or after the last allowed pass.
 */
#include "mainwindow/CLocalRecordStopper.h"

#include "core/ToolFunctions.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"

#include <QString>
#include <QtDebug>
#include <atomic>
#include <string>

namespace {
// Shared by every stopper; SetPasses changes both for the next StopAll.
std::atomic<int> g_intervalMs{1000};
// Local recordings are stopped by the live-video worker; a worker that never clears a flag must
// not hold the GUI thread for ever.
std::atomic<int> g_maxPasses{30};
} // namespace

CLocalRecordStopper::CLocalRecordStopper(QObject *parent, Poster post) : QObject(parent), m_post(std::move(post))
{
}

void CLocalRecordStopper::SetPasses(int intervalMs, int maxPasses)
{
    g_intervalMs = intervalMs;
    g_maxPasses = maxPasses;
}

void CLocalRecordStopper::StopAll()
{
    // The object goes to the static thread procedure as an intptr_t; waitForEnd blocks the caller
    // until Passes returns.
    m_thread.setCallback(Proc, reinterpret_cast<intptr_t>(this));
    m_thread.start(QThread::InheritPriority);
    m_thread.waitForEnd();
}

void CLocalRecordStopper::Proc(intptr_t arg)
{
    reinterpret_cast<CLocalRecordStopper *>(arg)->Passes();
}

void CLocalRecordStopper::Passes()
{
    CDataCenter *center = CDataCenter::GetInstance();
    const int maxPasses = g_maxPasses.load();
    for (int pass = 0; pass < maxPasses; ++pass) {
        int posted = 0;
        uint8_t flag = 0;
        std::string key;
        for (int r = center->GetFirstRecordingChannel(&flag, &key); r == 0;
             r = center->GetNextRecordingChannel(&flag, &key)) {
            QString device, channel;
            // Unflagged keys and keys that do not split into device and channel are skipped and
            // not counted as posted.
            if (!flag || SplitPair(QString::fromStdString(key), device, channel) != 0)
                continue;
            Inner_Msg_t stop;
            stop.msgId = MSG_REALPLAY_STOP_RECORD;
            stop.kind = MSG_KIND_REQUEST;
            stop.param[MSG_PARAM_CHANNEL] = channel.toInt();
            stop.param[MSG_PARAM_DEVICE] = device.toInt();
            m_post(&stop);
            ++posted;
        }
        // A pass that posts nothing means no flagged channel is left.
        if (posted == 0)
            return;
        // No sleep after the last pass: with the defaults the wait holds at most 29 sleeps of 1000
        // ms.
        if (pass + 1 < maxPasses)
            CMyThread::msleep(static_cast<unsigned long>(g_intervalMs.load()));
    }
    // Reached only when every pass still posted a stop.
    qWarning("local recordings still flagged after %d passes; closing without them", maxPasses);
}
