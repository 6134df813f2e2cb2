#pragma once
// A model for the playback panels' offscreen tests: root "Root" (0) > "Site" (2) > "Floor" (3);
// a recorder "NVR" (10, adapter 1, 4 channels) in Floor, an unnamed camera (11, 1 channel) in Site,
// "Gate" (12, adapter 4, 4 channels) in Root; the English texts and the light skin; the built-in
// administrator as user; a playback controller whose posts are kept instead of sent.

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstring>
#include <memory>

#include "../../widgets/WidgetSkin.h"
#include "PlaybackTestTools.h"
#include "app/CAppContext.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/DataCenterOnDisk.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "msg/LogicMsgIds.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "video/CPlaybackHandle.h"
#include "video/CPlaybackHost.h"

namespace PlaybackModel {

enum { Recorder = 10, Camera = 11, Gate = 12, RootGroup = 0, Site = 2, Floor = 3 };

inline QByteArray DeviceXml(int id, const char *name, int fac, int group, int total)
{
    return QStringLiteral(
               "<Device ID=\"%1\" bIp=\"0\" DevName=\"%2\" Adress=\"10.0.0.%1\" Port=\"1\" TotalChannel=\"%5\" "
               "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"%3\" DevType=\"4\" OrgID=\"%4\" />")
        .arg(id)
        .arg(name)
        .arg(fac)
        .arg(group)
        .arg(total)
        .toUtf8();
}

inline QByteArray ModelXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"100\" /><OrgInfo>"
           "<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">"
           "<Org ID=\"2\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\"><Org ID=\"3\" OrgName=\"Floor\" OrgID=\"2\" OrgType=\"0\" /></Org>"
           "</Org></OrgInfo><DeviceInfo>"
        + DeviceXml(Recorder, "NVR", 1, Floor, 4) + DeviceXml(Camera, "", 9, Site, 1)
        + DeviceXml(Gate, "Gate", 4, RootGroup, 4) + "</DeviceInfo>";
}

// A found recording (or picture) of an hour from `start`, 1 MiB.
inline VG_Record_File_Info Entry(int device, int channel, int start, bool picture = false, bool local = false)
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.dwDeviceId = uint32_t(device);
    e.bChannel = uint8_t(channel);
    e.tStart = start;
    e.tEnd = start + 3600;
    e.bPicture = picture ? 1 : 0;
    e.bKeep = local ? 1 : 0;
    e.dwFileSize = 1048576;
    return e;
}

using PlaybackTestTools::ChannelItem;
using PlaybackTestTools::KeptPosts;

inline KeptPosts &Posts()
{
    static KeptPosts posts;
    return posts;
}

// Once per process.
inline bool SetupProcess()
{
    XMLDeviceInfo::SetCycleIntervalMs(10);
    if (!WidgetSkin::Setup(2))
        return false;
    CAppContext::GetInstance()->LoadImages();
    CPlaybackHandle::GetInstance()->SetHost(&Posts());
    CPlaybackHandle::GetInstance()->SetBus(Posts().Bus());
    return true;
}

// A fresh data center; `online` devices get a login handle.
inline std::unique_ptr<QTemporaryDir> Start(QList<int> online = {Recorder, Camera, Gate})
{
    auto dir = LoadDataCenter(ModelXml());
    if (!dir)
        return nullptr;
    for (int id : online) {
        CDeviceRef device(id);
        if (device)
            device->loginHandle = 100 + id;
    }
    CAppContext *context = CAppContext::GetInstance();
    context->m_mapChannelRights = UserRights::AdminChannelMap();
    context->m_nActivePlaybackWnd = 0;
    for (int i = 0; i < CPlaybackHandle::Windows; ++i)
        context->GetPlaybackWnd(i)->Reset();
    Posts().posted.clear();
    return dir;
}

// The channel numbers of a device's items, in tree order.
inline QList<int> ChannelsOf(QTreeWidget *tree, int device)
{
    QList<int> numbers;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, CPlaybackDeviceTree::TreeTypeRole).toInt() == CPlaybackDeviceTree::Channel
            && (*it)->data(0, CPlaybackDeviceTree::TreeDeviceRole).toInt() == device)
            numbers << (*it)->data(0, CPlaybackDeviceTree::TreeIdRole).toInt();
    return numbers;
}

inline QTreeWidgetItem *FindText(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

} // namespace PlaybackModel
