#pragma once
// A model for the device list tests: root "Root" (0) > "Site" (2) > "Floor" (3); three devices of
// the all-devices table, one Vennel and one Olvar Cloud device, and one in a group that does not
// exist; adapters 3 "Pelmark" and 9 "Tamsel". A stand-in main window follows the device
// operations with the signals the page follows. English texts, light skin.

#include <QFile>
#include <QObject>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <mutex>
#include <new>

#include "SDK/common/QuvoSdk.h"
#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/OperationLogMessage.h"
#include "model/CDataCenter.h"
#include "model/StoredDevice.h"
#include "msg/AlarmMsgFields.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/TableCheckBox.h"
#include "pages/liveview/TreeFixture.h"
#include "video/CLiveViewHost.h"
#include "video/RecordingBus.h"
#include "widgets/CHintDialog.h"

namespace DevicesFixture {

enum { Recorder = 10, Camera = 11, Dome = 12, Venn = 13, Olvar = 14, Orphan = 15, Site = 2, Floor = 3 };

inline QByteArray DeviceXml(int id, const char *name, const char *address, int port, int fac, int type, int group,
                            int connect = 0)
{
    return QStringLiteral("<Device ID=\"%1\" bIp=\"%7\" DevName=\"%2\" Adress=\"%8\" Port=\"%9\" UserName=\"admin\" "
                          "PassWord=\"secret\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"%3\" "
                          "DevType=\"%4\" OrgID=\"%5\" MAC=\"%6\" />")
        .arg(id)
        .arg(QString::fromUtf8(name))
        .arg(fac)
        .arg(type)
        .arg(group)
        .arg(QStringLiteral("SN%1").arg(id))
        .arg(connect)
        .arg(QString::fromUtf8(address))
        .arg(port)
        .toUtf8();
}

inline QByteArray ModelXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"100\" /><OrgInfo>"
           "<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">"
           "<Org ID=\"2\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\"><Org ID=\"3\" OrgName=\"Floor\" OrgID=\"2\" OrgType=\"0\" /></Org>"
           "</Org></OrgInfo><DeviceInfo>"
        + DeviceXml(Recorder, "NVR", "192.168.1.20", 8000, 3, 4, Floor)
        + DeviceXml(Camera, "", "10.0.0.3", 80, 9, 2, Site) + DeviceXml(Dome, "Dome", "2.0.0.1", 81, 7, 5, 0)
        + DeviceXml(Venn, "Cloud cam", "VN0001", 0, 3, 2, 0, 9)
        + DeviceXml(Olvar, "Olvar cam", "OL0001", 0, 3, 2, 0, 16) + DeviceXml(Orphan, "Lost", "10.9.9.9", 1, 3, 4, 99)
        + "</DeviceInfo>";
}

inline bool SetupProcess()
{
    return TreeFixture::SetupProcess();
}

// An adapter of "SDKInfo.xml"; one not loaded is listed without a library that loaded.
inline void AddAdapter(int fac, const char *name, bool loaded = true)
{
    SdkInfo info;
    info.fac = fac;
    info.valid = loaded ? 1 : 0;
    qstrncpy(info.info, name, sizeof info.info);
    CDataCenter::GetInstance()->SetSdkInfo(fac, info);
}

// A fresh data center on the model (the device tree tests' start); no P2P settings, the add
// dialog's defaults, an empty GUI inbox.
inline std::unique_ptr<QTemporaryDir> Start(const QByteArray &xml = ModelXml())
{
    auto dir = TreeFixture::Start(xml);
    AddAdapter(3, "Pelmark");
    AddAdapter(9, "Tamsel");
    CAppContext *context = CAppContext::GetInstance();
    context->m_nP2p = 0;
    context->m_bCloudLogin = false;
    context->m_bDisableLtCloud = false;
    context->m_bDisableHsCloud = false;
    context->m_bDeviceAutoFill = false;
    context->m_strDevicePort = QStringLiteral("8000");
    context->m_strDeviceUser = QStringLiteral("admin");
    context->m_strDevicePassword = QStringLiteral("admin");
    Inner_Msg_t drop;
    while (context->PopGuiMessage(&drop) == 0) {
    }
    return dir;
}

using TreeFixture::EditDevice;

// Toasts that come and go at once.
inline void FastHints()
{
    CHintDialog::Times fast = CHintDialog::CurrentTimes();
    fast.slideMs = 1;
    fast.stayMs = 5;
    fast.fadeMs = 5;
    fast.closeMs = 10;
    CHintDialog::SetTimes(fast);
}

// The controllers' way out: what they post to its bus.
class PostedLog : public CLiveViewHost, public KeptBusPosts
{};

// The operation-log entries the pages pushed into the GUI inbox, taken out.
inline QStringList TakeLogTexts()
{
    QStringList texts;
    Inner_Msg_t msg;
    while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0)
        if (msg.msgId == 5 && msg.kind == 2 && LogRecordNotify::logType(msg) == 10)
            texts << QString::fromUtf8(msg.text[0]);
    return texts;
}

// The main window's device operations and the signals that the pages follow.
class FakeWindow : public QObject, public CDevicesPageHost
{
    Q_OBJECT
public:
    CBroadcasts *broadcasts = new CBroadcasts(this);
    QList<Inner_Msg_t> posted;
    int adds = 0;
    int updates = 0;
    bool refuseAdds = false;
    // From 1: the memory runs out at that addition (as an allocation that fails throws).
    int memoryRunsOutAt = 0;

    QObject *MainWindow() override { return this; }
    // The user holds the Devices right unless a test takes it.
    bool mayChange = true;
    QStringList refused;
    bool MayChangeDevices() override { return mayChange; }
    bool AskToChange(const QString &what) override
    {
        if (!mayChange)
            refused << what;
        return mayChange;
    }
    int AddDevice(DEVICE_INFO info) override
    {
        ++adds;
        if (memoryRunsOutAt > 0 && adds >= memoryRunsOutAt)
            throw std::bad_alloc();
        if (refuseAdds) // as a list that cannot be saved
            return -1;
        const int id = CDataCenter::GetInstance()->AddDevice(&info, 0);
        if (id <= 0)
            return -1;
        emit broadcasts->sig_AddDevice(id);
        return 0;
    }
    int UpdateDevice(DEVICE_INFO info) override
    {
        ++updates;
        if (CDataCenter::GetInstance()->ModifyDevice(info.ID, &info) != 0)
            return -1;
        emit broadcasts->sig_UpdateDevice(info.ID);
        return 0;
    }
    // The LAN search's Refresh posts from its own thread.
    int PostLogicMsg(Inner_Msg_t *msg) override
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        posted << *msg;
        return 0;
    }
    QList<Inner_Msg_t> Posted()
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        return posted;
    }
    QList<int> deleted;
    QList<int> configured;
    QList<int> takenBack;
    // As the main window's removal: the signals first, then the model lets the device go; each
    // device the operator deleted gets its row in the operation log.
    int DeleteDevices(const QList<int> &ids) override { return Remove(ids, &deleted, true); }
    int TakeBackDevices(const QList<int> &ids) override { return Remove(ids, &takenBack, false); }
    void ShowRemoteConfigure(DEVICE_INFO *info) override { configured << (info ? info->ID : 0); }

private:
    int Remove(const QList<int> &ids, QList<int> *removed, bool logged)
    {
        if (ids.size() > 1)
            emit broadcasts->sig_DeletingDevices(ids);
        int count = 0;
        for (int id : ids) {
            DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(id);
            if (!device)
                continue;
            DEVICE_INFO copy;
            copy.Clear();
            copy.Assign(*device);
            device->Release();
            copy.TerminateTexts();
            *removed << id;
            if (logged)
                PushOperationLog(CDevicesWidget::DeleteLogText(copy));
            emit broadcasts->sig_DelDevice(id, copy.OrgID);
            CDataCenter::GetInstance()->DeleteDevice(id);
            ++count;
        }
        return count;
    }

    std::mutex m_postMutex;
};

} // namespace DevicesFixture
