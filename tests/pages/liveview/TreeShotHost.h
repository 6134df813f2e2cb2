#pragma once
// The screenshot programs' stand-in for the live page's part of the controller's forwarders: the
// device tree's icons and channel items, carried into the GUI thread by queued signals (Qt copies
// the arguments across), and a wait that keeps the GUI running.

#include <QApplication>
#include <QDateTime>

#include "mainwindow/CMainWindowLiveHost.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/COrganizationswnd.h"

template <typename Done>
bool ShotWaitFor(Done done, int ms = 30000)
{
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + ms;
    while (!done() && QDateTime::currentMSecsSinceEpoch() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class TreeShotBridge : public QObject
{
    Q_OBJECT
signals:
    void channelImage(long devId, int channel, int state, bool isIpc, bool alarm);
    void devImage(long devId, int state, bool isIpc);
    void channels(long devId, int count, int alarms, bool isIpc);
};

class TreeShotHost : public CMainWindowLiveHost
{
public:
    TreeShotHost(FatherTabWidget *window, COrganizationswnd *panel) : CMainWindowLiveHost(window)
    {
        CDeviceTreeBuilder *builder = panel->builder();
        QObject::connect(&m_bridge, &TreeShotBridge::channelImage, builder, &CDeviceTreeBuilder::slot_SetChannelImage);
        QObject::connect(&m_bridge, &TreeShotBridge::devImage, builder, &CDeviceTreeBuilder::slot_SetDevImage);
        QObject::connect(&m_bridge, &TreeShotBridge::channels, builder,
                         [builder](long devId, int count, int alarms, bool isIpc) {
                             builder->slot_CreateDevChannelItem(nullptr, devId, count, alarms, isIpc);
                         });
    }

    void SetChannelImage(int devId, int channel, int state, bool isIpc, bool alarm) override
    {
        emit m_bridge.channelImage(devId, channel, state, isIpc, alarm);
    }
    void SetDevImage(int devId, int state, bool isIpc) override { emit m_bridge.devImage(devId, state, isIpc); }
    void CreateDevChannelItem(void *, int devId, int channels, int alarms, bool isIpc) override
    {
        emit m_bridge.channels(devId, channels, alarms, isIpc);
    }

private:
    TreeShotBridge m_bridge;
};
