/*
 * Sends the devices the time once a minute. When time sync is on and both the day and the "hh:mm"
 * match the configured ones, a MSG_SYNC_TIME notify is posted on the bus for each device that has
 * a login handle.
 */
#include "mainwindow/CDeviceTimeCheck.h"

#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "video/CLogicBus.h"

#include <QDateTime>
#include <QList>

CDeviceTimeCheck::CDeviceTimeCheck(QObject *parent, CLogicBus *bus) : QObject(parent), m_pBus(bus)
{
}

void CDeviceTimeCheck::Check(const QDateTime &now)
{
    CAppContext *context = CAppContext::GetInstance();
    if (!context->m_bTimeSync)
        return;
    const int day = context->m_nTimeSyncDay;
    // Day 0 means every day; any other value must equal QDate::dayOfWeek, 1 for Monday to 7 for
    // Sunday.
    if (day != 0 && day != now.date().dayOfWeek())
        return;
    if (now.toString(QStringLiteral("hh:mm")) != context->m_strTimeSyncTime)
        return;
    CDataCenter *center = CDataCenter::GetInstance();
    // The ids are collected during the walk, each record released as it is passed, and the
    // messages are posted only after it.
    QList<int> loggedIn;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        if (device->loginHandle != 0)
            loggedIn << device->ID;
        device->Release();
    }
    for (int id : loggedIn) {
        Inner_Msg_t msg;
        msg.msgId = MSG_SYNC_TIME;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[MSG_PARAM_DEVICE] = id;
        m_pBus->Post(&msg);
    }
}
