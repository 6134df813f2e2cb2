/*
 * Builds the world of the device-tree tests: an XML model loaded into a fresh data center, and the
 * app context reset to an administrator with empty preview windows. It also gives helpers that
 * simulate a device logging in or losing its connection, edit stored devices, count device
 * references, and read a tree back as text or find items in it. SetupProcess runs once per
 * process, before any Start, and Start returns null when the model fails to load. Every device
 * edit follows the same pattern: FindDevice, then the field changes under a FieldLock, then
 * Release after the lock's scope closes. RecordingOps stands in for the controller, recording each
 * call as a line of text that take() drains.
 */
#pragma once
// A model for the device-tree tests: root "Root" (0) > "Site" (2) > "Floor" (3); a recorder "NVR"
// (10, adapter 3, 4 channels) in Floor; an unnamed camera (11) in Site; a device (12) in a group
// that does not exist. The English texts and the icons of the light skin are loaded.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "model/DataCenterOnDisk.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "pages/liveview/CDeviceTreeOps.h"
#include "pages/liveview/COrgTreeItem.h"
#include "widgets/WidgetSkin.h"

namespace TreeFixture {

// The ids match the model from ModelXml; group 99, which holds Orphan, has no Org element.
enum { Recorder = 10, Camera = 11, Orphan = 12, RootGroup = 0, Site = 2, Floor = 3 };

inline QByteArray DeviceXml(int id, const char *name, int fac, int type, int group, int total = 4, int connect = 0)
{
    return QStringLiteral(
               "<Device ID=\"%1\" bIp=\"%7\" DevName=\"%2\" Adress=\"10.0.0.%1\" Port=\"1\" TotalChannel=\"%6\" "
               "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"%3\" DevType=\"%4\" OrgID=\"%5\" />")
        .arg(id)
        .arg(name)
        .arg(fac)
        .arg(type)
        .arg(group)
        .arg(total)
        .arg(connect)
        .toUtf8();
}

// moreGroups is placed inside Root's element after Site, and moreDevices is placed after the three
// fixed devices.
inline QByteArray ModelXml(const QByteArray &moreGroups = QByteArray(), const QByteArray &moreDevices = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"100\" /><OrgInfo>"
           "<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">"
           "<Org ID=\"2\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\"><Org ID=\"3\" OrgName=\"Floor\" OrgID=\"2\" OrgType=\"0\" /></Org>"
        + moreGroups + "</Org></OrgInfo><DeviceInfo>" + DeviceXml(Recorder, "NVR", 3, 4, Floor)
        + DeviceXml(Camera, "", 9, 2, Site, 1) + DeviceXml(Orphan, "Lost", 9, 4, 99) + moreDevices + "</DeviceInfo>";
}

// Once per process.
inline bool SetupProcess()
{
    QApplication::setQuitOnLastWindowClosed(false);
    XMLDeviceInfo::SetCycleIntervalMs(10);
    // When the skin setup fails, the function returns before LoadImages runs.
    if (!WidgetSkin::Setup(2))
        return false;
    CAppContext::GetInstance()->LoadImages();
    return true;
}

// A fresh data center on the model; the built-in administrator is the user.
inline std::unique_ptr<QTemporaryDir> Start(const QByteArray &xml = ModelXml())
{
    auto dir = LoadDataCenter(xml);
    if (!dir)
        return nullptr;
    // Every field a test may change is set again, so each test starts from the same context
    // whatever the previous test left.
    CAppContext *context = CAppContext::GetInstance();
    context->m_strUserName = QStringLiteral("qirnu");
    context->m_mapChannelRights = UserRights::AdminChannelMap();
    context->m_mapDeviceRights.clear();
    context->m_nMenuRights = UserRights::kAllMenuRights;
    context->m_nTalkDevice = 0;
    context->m_nTourRunning = 0;
    context->m_nLiveShowMode = 0;
    context->m_nLiveWndCount = 4;
    // All four pages get active window 0, and each page's PREVIEW_WINDOWS windows are reset to
    // kind 0 and not recording.
    for (int page = 0; page < 4; ++page) {
        context->m_nActiveWnd[page] = 0;
        for (int i = 0; i < CPlayWndRegistry::PREVIEW_WINDOWS; ++i) {
            CPlayWndInfo *wnd = context->GetPreviewWnd(page, i);
            wnd->Reset();
            wnd->m_nWndKind = 0;
            wnd->m_bRecording = false;
        }
    }
    return dir;
}

// An ordinary user with these channel rights.
inline void UseRights(const QMap<QString, QString> &channelRights)
{
    CAppContext *context = CAppContext::GetInstance();
    context->m_strUserName = QStringLiteral("guard");
    context->m_mapChannelRights = channelRights;
    context->m_mapDeviceRights.clear();
}

// Logs a device in as the controller would have: login handle, the counts of the login result, the
// talk format of a device with talk channels and the data center's login state 2.
inline void LogIn(int id, int extra = 0, int alarmOutputs = 0, int talk = 0)
{
    CDataCenter *center = CDataCenter::GetInstance();
    // The talk format table is stored only for a device given talk channels.
    if (talk > 0) {
        TalkAudioTable formats = {};
        formats.nCount = 1;
        formats.entries[0] = {2, 16, 8000, 0};
        center->SetTalkAudioTable(id, &formats);
    }
    if (DEVICE_INFO *d = center->FindDevice(id)) {
        {
            // The fields are written under the lock; the inner braces end the lock before Release.
            DEVICE_INFO::FieldLock fields(*d);
            d->loginHandle = 100 + id;
            d->LoginInfo40 = extra;
            d->LoginInfo08 = alarmOutputs;
            d->LoginInfo20 = talk;
        }
        d->Release();
    }
    // The login state is set last, after the device's fields already hold the handle and counts.
    center->SetDeviceLoginState(id, 2);
}

// Does the reverse of LogIn: it clears the handle and sets the data center's login state 3.
inline void LoseConnection(int id)
{
    CDataCenter *center = CDataCenter::GetInstance();
    if (DEVICE_INFO *d = center->FindDevice(id)) {
        {
            DEVICE_INFO::FieldLock fields(*d);
            d->loginHandle = 0;
        }
        d->Release();
    }
    center->SetDeviceLoginState(id, 3);
}

// Changes fields of a stored device.
template <class Fn>
void EditDevice(int id, Fn fn)
{
    if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id)) {
        {
            DEVICE_INFO::FieldLock fields(*d);
            fn(*d);
        }
        d->Release();
    }
}

// The references held on each device, apart from the data center's own.
inline QMap<int, int> References()
{
    QMap<int, int> out;
    CDataCenter *center = CDataCenter::GetInstance();
    QList<int> ids;
    // The first pass only collects ids; the counts are read in a second pass through FindDevice.
    for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
        ids << d->ID;
        d->Release();
    }
    for (int id : ids)
        if (DEVICE_INFO *d = center->FindDevice(id)) {
            // The count is read while FindDevice's hold is active and reported minus one.
            out.insert(id, d->refCount - 1);
            d->Release();
        }
    return out;
}

// The tree as indented lines of text.
inline QStringList Outline(QTreeWidget *tree)
{
    QStringList lines;
    // The iterator walks the tree in pre-order, one space per ancestor: Floor under Root > Site
    // gives "  Floor".
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        lines << QString(depth, QLatin1Char(' ')) + (*it)->text(0);
    }
    return lines;
}

// Returns the first item in tree order whose node matches all three of nodeType, id and channel;
// items without a node are skipped, and the result is null when nothing matches.
inline QTreeWidgetItem *FindItem(QTreeWidget *tree, int nodeType, int id, int channel = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const OrgTreeNode *node = COrgTreeItem::NodeOf(*it);
        if (node && node->nodeType == nodeType && node->id == id && node->channel == channel)
            return *it;
    }
    return nullptr;
}

inline qint64 IconKey(int kind, int state)
{
    const QIcon *icon = CAppContext::GetInstance()->GetTreeIcon(kind, state);
    // -1 stands for a missing icon, so tests can tell a missing icon apart from any real cache
    // key.
    return icon ? icon->cacheKey() : -1;
}

// The controller operations as lines of text.
class RecordingOps : public CDeviceTreeOps
{
public:
    // Filled in call order, one line per controller call.
    QStringList calls;
    void OpenChannel(int devId, int channel, int stream, int wndId, int followLayout) override
    {
        calls << QStringLiteral("open %1 %2 s%3 w%4 f%5")
                     .arg(devId)
                     .arg(channel)
                     .arg(stream)
                     .arg(wndId)
                     .arg(followLayout);
    }
    void CloseChannelWindows(int devId, int channel) override
    {
        calls << QStringLiteral("close %1 %2").arg(devId).arg(channel);
    }
    void LoginDevice(int devId) override { calls << QStringLiteral("login %1").arg(devId); }
    void LogoutDevice(int devId) override { calls << QStringLiteral("logout %1").arg(devId); }
    void StartTalk(int devId, int type) override { calls << QStringLiteral("talk %1 %2").arg(devId).arg(type); }
    void StopTalk(int devId) override { calls << QStringLiteral("stoptalk %1").arg(devId); }
    void StopAllSound() override { calls << QStringLiteral("nosound"); }
    // Returns the calls and clears the list, so each check sees only the calls made since the
    // previous take.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

} // namespace TreeFixture
