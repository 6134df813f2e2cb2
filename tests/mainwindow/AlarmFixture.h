#pragma once
// The road of an alarm through the main window with the real logic layer: the device simulator
// with a camera whose motion alarm is linked to video of its own channel and of a second device's
// channel (logged out, so its video waits for a login), the alarm's sound, and the event page
// following the main window. Used by the alarm tests and the alarm screenshots.

#include "WindowFixture.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/XMLDeviceInfo.h"
#include "msg/LogicMsgIds.h"
#include "pages/events/CEventWidget.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"

#include <QStringList>
#include <mutex>

class AlarmFixture
{
public:
    enum { PelmarkFac = 9, MotionType = 1 };
    int camera = 0; // logged in; raises the alarm; its channel 0 shows in window 0
    int yard = 0;   // logged out; its channel 1 shows in window 1 after a login

    // Before the window: the simulator and where the adapters find its services.
    bool StartSimulator()
    {
        if (!m_sim.start(
                {QStringLiteral("name=\"cam\" family=\"Pelmark\" user=\"admin\" password=\"admin\" channels=\"4\" "
                                "alarmIn=\"2\" mac=\"02:00:00:00:04:01\""),
                 QStringLiteral("name=\"yard\" family=\"Pelmark\" user=\"admin\" password=\"admin\" "
                                "channels=\"2\" mac=\"02:00:00:00:04:02\"")}))
            return false;
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        return true;
    }
    void StopSimulator() { m_sim.stop(); }
    int SimulatorPort() const { return m_sim.servicePort; }

    // With the window made: both devices in the data center, the linkage, sounds recorded.
    bool Prepare()
    {
        CDataCenter *center = CDataCenter::GetInstance();
        if (!QFile::exists(center->DataFilePath())) {
            XMLDeviceInfo::CreateDefaultFile(center->GetOrgDir());
            center->LoadAll();
        }
        GroupOrgRecord root;
        if (center->GetFirstGroupOrg(&root) != 0)
            return false;
        camera = AddDevice(root.nId, "Gate camera", m_sim.ports.at(0));
        yard = AddDevice(root.nId, "Yard", m_sim.ports.at(1));
        if (camera <= 0 || yard <= 0)
            return false;
        center->LockAlarmLinks();
        CAlarmLinkDevice *source = center->GetAlarmLinkConfig()->AddDevice(camera, 0, 0);
        CAlarmLinkEvent *motion = source->AddEvent(MotionType);
        motion->ResetSchedule();
        motion->Open = 1;
        motion->Sound = 1;
        motion->WndCount = 4;
        motion->AddPolicy(Policy(camera, 0, 0));
        motion->AddPolicy(Policy(yard, 1, 1));
        center->UnlockAlarmLinks();
        CAppContext *context = CAppContext::GetInstance();
        context->m_bPopDialog = true;
        context->m_strAlarmSound[MotionType] = QStringLiteral(KORVEL_TREE "/sound/en/motion detect.wav");
        CAlarmVideoDlg::SetSoundPlayer([this](const QString &file) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sounds << file;
        });
        return true;
    }
    void Release() { CAlarmVideoDlg::SetSoundPlayer(nullptr); }

    void LogInCamera() { CRealPlayHandle::GetInstance()->LoginDevice(camera); }
    bool CameraLoggedIn() { return CDataCenter::GetInstance()->GetDeviceLoginState(camera) == 2; }
    // kind 1 is the simulator's motion alarm.
    bool RaiseMotion(int state)
    {
        const QByteArray command = "alarm device=cam kind=1 index=0 state=" + QByteArray::number(state);
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, SimulatorPort()) == 0;
    }

    static quint64 Frames(CAlarmVideoDlg *dialog, int wnd)
    {
        const auto target = FrameWindowTable::Find(dialog->Grid()->GetWndHandle(wnd));
        return target ? target->FrameCount() : 0;
    }
    QStringList Sounds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sounds;
    }

private:
    static AlarmLinkPolicy Policy(int device, int channel, int window)
    {
        AlarmLinkPolicy p;
        p.DevID = uint32_t(device);
        p.Channel = int16_t(channel);
        p.window = int16_t(window);
        p.stayTime = 60;
        return p;
    }
    int AddDevice(int group, const char *name, int port)
    {
        DEVICE_INFO d;
        d.Clear();
        d.OrgID = group;
        qstrncpy(d.DevName, name, sizeof d.DevName);
        qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
        qstrncpy(d.UserName, "admin", sizeof d.UserName);
        qstrncpy(d.PassWord, "admin", sizeof d.PassWord);
        d.Port = port;
        d.DevFac = PelmarkFac;
        d.DevType = 2;
        d.TotalChannel = 4;
        return CDataCenter::GetInstance()->AddDevice(&d, 1);
    }

    DevsimTestProcess m_sim;
    std::mutex m_mutex;
    QStringList m_sounds;
};
