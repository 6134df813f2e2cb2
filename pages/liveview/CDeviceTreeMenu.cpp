/*
 * Builds the context-menu entry lists for device-tree items as action ids, and turns ids into
 * translated labels. Entries decides first by the item's kind, then by login state, then by the
 * device's family code, connection type and status. The group and empty-space menus depend only on
 * the Devices right and the cloud flag. IsCloudGroup finds the two cloud groups by their
 * translated names on every call.
 */
#include "pages/liveview/CDeviceTreeMenu.h"

#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "pages/liveview/OrgTreeNode.h"

namespace {
int CloudGroupId(const char *key)
{
    const QByteArray name = CInitLanguage::GetInstance()->translate(QString::fromLatin1(key)).toUtf8();
    return CDataCenter::GetInstance()->FindGroupOrgIdByName(name.constData());
}
}

bool CDeviceTreeMenu::IsCloudGroup(int groupId)
{
    // Each call translates both names and searches the data center again; nothing is cached.
    const int vennel = CloudGroupId("vennel");
    const int olvar = CloudGroupId("OlvarCloud");
    return (vennel != 0 && groupId == vennel) || (olvar != 0 && groupId == olvar);
}

QList<int> CDeviceTreeMenu::Entries(const Input &input)
{
    if (input.nodeType == OrgTreeNode::Group)
        return input.cloudGroup || !input.mayChangeDevices ? QList<int>{} : QList<int>{DeleteGroup, EditGroup};
    if (!input.deviceKnown)
        return {};
    if (input.nodeType == OrgTreeNode::Channel)
        return {MainStream, SubStream};
    if (input.nodeType != OrgTreeNode::Device)
        return {};
    const CDeviceFacts &d = input.device;
    // Example: a logged-out camera of family 5 gets MainStream, SubStream, Login; a logged-out
    // family-12 camera or any non-camera device gets Login alone.
    if (input.loginState == 0) {
        QList<int> out;
        if (d.IsCamera() && d.fac != 12)
            out << MainStream << SubStream;
        return out << Login;
    }
    // Login state 3, and any value other than 0 or 2, gives an empty menu.
    if (input.loginState != 2)
        return {};
    // Family 1 skips LoggedInEntries: a camera gets SyncTime, MainStream, SubStream and Logout,
    // anything else gets Logout alone.
    if (d.fac == 1) {
        QList<int> out;
        if (d.IsCamera())
            out << SyncTime << MainStream << SubStream;
        return out << Logout;
    }
    return LoggedInEntries(input);
}

QList<int> CDeviceTreeMenu::EmptySpaceEntries(bool mayChangeDevices)
{
    return mayChangeDevices ? QList<int>{AddGroup} : QList<int>{};
}

QList<int> CDeviceTreeMenu::LoggedInEntries(const Input &input)
{
    const CDeviceFacts &d = input.device;
    // Status 0 and 5 both count as usable for remote configuration, time sync and talk.
    const bool statusOk = d.statusCode == 0 || d.statusCode == 5;
    QList<int> out;
    // Example: family 0, devType 1, connectType 3 with loginFlag 1, status 0, the config right,
    // not a camera: RemoteConfig, SyncTime, RefreshNames, OpenAllSub, CloseAll, Logout, with Talk
    // after SyncTime when the talk facts allow it.
    if (d.fac == 0 && d.devType != 3 && (d.connectType != 3 || d.loginFlag == 1) && statusOk && d.connectType != 9
        && d.connectType != 16) {
        if (input.menuRights & UserRights::DevicesCfg)
            out << RemoteConfig;
        out << SyncTime;
    }
    if (d.fac == 10)
        out << SyncTime;
    // Offered only where a talk can start: without a format the talk is always refused.
    if (d.talkChannels > 0 && d.talkFormat && statusOk)
        out << Talk;
    if (d.fac != 6 && d.fac != 7 && !d.IsCamera())
        out << RefreshNames;
    if (d.IsCamera()) {
        if (d.fac != 12)
            out << MainStream << SubStream;
    } else {
        if (d.fac != 12) {
            if (d.connectType == 3) {
                out << OpenAllSub;
            } else {
                // Family 4 keeps the main and sub openings but loses the plain OpenAll.
                if (d.fac != 4)
                    out << OpenAll;
                out << OpenAllMain << OpenAllSub;
            }
        }
        // CloseAll is offered to every logged-in non-camera device here, family 12 included.
        out << CloseAll;
    }
    return out << Logout;
}

QString CDeviceTreeMenu::Text(int action, bool talking)
{
    const char *key = "";
    switch (action) {
    case RemoteConfig: key = "LiveView.RemoteConfig"; break;
    case SyncTime: key = "LiveView.Sync time"; break;
    case Talk: key = talking ? "LiveView.StopTalk" : "LiveView.StartTalk"; break;
    case RefreshNames: key = "LiveView.Refresh ChanName"; break;
    case MainStream: key = "LiveView.Main Stream"; break;
    case SubStream: key = "LiveView.Extern Stream"; break;
    case OpenAll: key = "LiveView.Open All Channel"; break;
    case OpenAllMain: key = "LiveView.Open All MainStream"; break;
    case OpenAllSub: key = "LiveView.Open All SubStream"; break;
    case CloseAll: key = "LiveView.Close All Channel"; break;
    case DeleteGroup: key = "LiveView.Delete Group"; break;
    case AddGroup: key = "LiveView.Add Group"; break;
    case EditGroup: key = "LiveView.Edit Group"; break;
    case Login: key = "LiveView.Login"; break;
    case Logout: key = "LiveView.Logout"; break;
    // An unknown id gives an empty label and skips the translation lookup.
    default: return QString();
    }
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}
