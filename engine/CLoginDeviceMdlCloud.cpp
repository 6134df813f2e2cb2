// The cloud-account flows of the login module: account logins that import their devices, sign-up
// and password retrieval, cloud device changes and the online states reported to the cloud.
#include "SDK/common/CloudLists.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/FieldText.h"
#include "engine/ICloudDeviceSink.h"
#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "platform/os/OsText.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace {

std::atomic<int> s_cloudStatePauseMs{300000};

// ZQ folders inside folders: a list that names itself would otherwise recurse without end.
enum { ZQ_MAX_DEPTH = 16 };

// Connect types of the cloud flows.
enum { CONNECT_VENN = 9, CONNECT_ZQ_CLOUD = 5, CONNECT_BY_ADDRESS = 0, CONNECT_OLVAR = 16, CONNECT_P2P = 3 };

QByteArray MsgText(const Inner_Msg_t &msg, int index)
{
    return FieldText(msg.text[index]);
}

QByteArray Translated(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key)).toUtf8();
}

// The groups of the two accounts, named in the program's language.
QByteArray VennGroupName()
{
    return CInitLanguage::GetInstance()->translate(QStringLiteral("vennel")).toUtf8();
}

QByteArray OlvarGroupName()
{
    return CInitLanguage::GetInstance()->translate(QStringLiteral("OlvarCloud")).toUtf8();
}

CNetSdkWrapper *CloudPlugin()
{
    return CSdkManager::GetInstance()->GetNetSdk(0);
}

// A copy of a stored device, taken under its lock; false when the store does not hold it.
bool CopyOfDevice(int deviceId, DEVICE_INFO *out)
{
    DEVICE_INFO *found = deviceId ? CDataCenter::GetInstance()->FindDevice(deviceId) : nullptr;
    if (!found)
        return false;
    out->Assign(*found);
    found->Release();
    return true;
}

} // namespace

// One device of a cloud list as it is to be stored.
struct CLoginDeviceMdl::CloudDevice
{
    QByteArray address, name, user, password;
    bool setType = false;
    int devType = 0;
    int connectType = 0;
    int groupId = 0;
};

// A device of an account list: the cloud finds it, logged in with the default user and "qirnu".
CLoginDeviceMdl::CloudDevice CLoginDeviceMdl::AccountDevice(const QByteArray &id, const QByteArray &name, int devType,
                                                            int connectType, int groupId)
{
    CloudDevice d;
    d.address = id;
    d.name = name;
    d.user = kDefaultDeviceUserName;
    d.password = "qirnu";
    d.setType = true;
    d.devType = devType;
    d.connectType = connectType;
    d.groupId = groupId;
    return d;
}

void CLoginDeviceMdl::SetCloudStatePauseMs(int ms)
{
    s_cloudStatePauseMs = ms;
}

void CLoginDeviceMdl::OnCloudNotify(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    if (msg.msgId == MSG_CLOUD_DEVICE_STATE) {
        CloudDeviceState(*envelope);
        return;
    }
    CNetSdkWrapper *cloud = CloudPlugin();
    if (!cloud)
        return;
    const QByteArray t0 = MsgText(msg, 0), t1 = MsgText(msg, 1), t2 = MsgText(msg, 2);
    switch (msg.msgId) {
    case MSG_VENN_LOGIN: VennLogin(msg, cloud); break;
    case MSG_OLVAR_LOGIN: OlvarLogin(msg, cloud); break;
    case MSG_QV_IMPORT: ZQImport(msg, cloud); break;
    case MSG_CLOUD_REGISTER_CODE: SendGuiNotify(MSG_NTF_REGISTER_CODE, cloud->Registered(t0.constData()), 0); break;
    case MSG_CLOUD_REGISTER:
        SendGuiNotify(MSG_NTF_REGISTER, cloud->UserRegCheck(t0.constData(), t1.constData(), t2.constData()), 0);
        break;
    case MSG_CLOUD_FORGET_CODE: SendGuiNotify(MSG_NTF_FORGET_CODE, cloud->ForgetPwd(t0.constData()), 0); break;
    case MSG_CLOUD_FORGET:
        SendGuiNotify(MSG_NTF_FORGET, cloud->ForgetPwdCheck(t0.constData(), t1.constData(), t2.constData()), 0);
        break;
    case MSG_CLOUD_SHARE_DEVICE:
        SendGuiNotify(
            MSG_NTF_CLOUD_SHARE,
            cloud->DeviceShare(t0.constData(), t1.constData(), t2.constData(), int(CloudShare::shareType(msg))), 0);
        break;
    case MSG_CLOUD_ADD_DEVICE:
    case MSG_CLOUD_DEL_DEVICE:
    case MSG_CLOUD_EDIT_DEVICE: CloudChangeDevice(msg, cloud); break;
    default: break;
    }
}

int CLoginDeviceMdl::CloudGroup(int parentId, const QByteArray &name)
{
    if (ICloudDeviceSink *sink = ICloudDeviceSink::Get())
        sink->AddGroupOrg(parentId, QString::fromUtf8(name)); // refused when it exists: then it is found
    return CDataCenter::GetInstance()->FindGroupOrgIdByName(name.constData());
}

void CLoginDeviceMdl::StoreCloudDevice(const CloudDevice &d)
{
    ICloudDeviceSink *sink = ICloudDeviceSink::Get();
    if (!sink || d.address.isEmpty())
        return;
    DEVICE_INFO record;
    record.Clear();
    CopyOfDevice(CDataCenter::GetInstance()->GetDeviceIdByAddress(d.address.constData()), &record);
    // Lists may carry longer texts than the record holds: they are cut at a character's end.
    CopyBounded(record.DevName, sizeof record.DevName, d.name.constData(), size_t(d.name.size()));
    CopyBounded(record.Adress, sizeof record.Adress, d.address.constData(), size_t(d.address.size()));
    CopyBounded(record.UserName, sizeof record.UserName, d.user.constData(), size_t(d.user.size()));
    CopyBounded(record.PassWord, sizeof record.PassWord, d.password.constData(), size_t(d.password.size()));
    record.Port = CLOUD_DEVICE_PORT;
    if (d.setType)
        record.DevType = d.devType;
    record.bIp = d.connectType;
    record.OrgID = d.groupId;
    if (record.ID != 0) {
        sink->UpdateDevice(record);
        return;
    }
    if (sink->AddDevice(record) != 0)
        return;
    PushOperationLog(QString::fromUtf8(Translated("Device.Add device,CloudID:") + d.address));
}

void CLoginDeviceMdl::StoreAccountList(const std::vector<CloudDevice> &listed, int groupId, int connectType, bool whole)
{
    QSet<QByteArray> ids;
    for (const CloudDevice &d : listed) {
        StoreCloudDevice(d);
        ids.insert(d.address);
    }
    ICloudDeviceSink *sink = ICloudDeviceSink::Get();
    if (!whole || groupId <= 0 || !sink)
        return;
    // Only what the sign-in itself puts there: the account's group, the account's connect type.
    CDataCenter *dc = CDataCenter::GetInstance();
    QStringList removed;
    for (int id : dc->DeviceIds()) {
        DEVICE_INFO device;
        if (!CopyOfDevice(id, &device))
            continue;
        device.TerminateTexts();
        const QByteArray address(device.Adress);
        if (device.OrgID != groupId || device.bIp != connectType || ids.contains(address))
            continue;
        sink->DelDevice(device);
        PushOperationLog(
            QString::fromUtf8(Translated("Device.Del device,no longer in the cloud account,CloudID:") + address));
        removed << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(device.DevName), QString::fromUtf8(address));
    }
    if (removed.isEmpty())
        return;
    // The log names each; the toast names the first few.
    enum { NAMED = 3 };
    QString names = QStringList(removed.mid(0, NAMED)).join(QStringLiteral(", "));
    if (removed.size() > NAMED)
        names += QStringLiteral(", +%1").arg(removed.size() - NAMED);
    sink->Tell(
        QString::fromUtf8(Translated("Device.Removed from the device list, the cloud account no longer holds them:"))
        + QLatin1Char(' ') + names);
}

void CLoginDeviceMdl::VennLogin(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    int out = 0;
    // The list is asked for whatever the sign-in answered, but only the list of a sign-in that
    // succeeded is taken as all the account holds.
    bool whole = cloud->LoginUser(MsgText(msg, 0).constData(), MsgText(msg, 1).constData(), &out);
    std::vector<VennDeviceEntry> page(VENN_PAGE_SIZE);
    int start = 0;
    int count = cloud->GetDeviceList(page.data(), start, VENN_PAGE_SIZE);
    const int groupId = CloudGroup(0, VennGroupName());
    CDataCenter::GetInstance()->VennGroupId = groupId;
    std::vector<CloudDevice> listed;
    for (;;) {
        whole = whole && count >= 0;
        for (int i = 0; i < count && i < VENN_PAGE_SIZE; ++i) {
            const VennDeviceEntry &e = page[size_t(i)];
            listed.push_back(AccountDevice(FieldText(e.cloudId), FieldText(e.name), e.devType, CONNECT_VENN, groupId));
        }
        if (count != VENN_PAGE_SIZE)
            break;
        start += VENN_PAGE_SIZE;
        page.assign(VENN_PAGE_SIZE, VennDeviceEntry());
        count = cloud->GetDeviceList(page.data(), start, VENN_PAGE_SIZE);
    }
    StoreAccountList(listed, groupId, CONNECT_VENN, whole);
    SendGuiNotify(MSG_NTF_VENN_LOGIN, out, 0);
}

void CLoginDeviceMdl::OlvarLogin(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    int out = 0;
    const bool ok = cloud->LoginOlvarUser(MsgText(msg, 0).constData(), MsgText(msg, 1).constData(), &out);
    if (ok) {
        std::vector<OlvarDeviceEntry> list(OLVAR_LIST_SIZE);
        const int count = std::min<int>(cloud->GetOlvarDeviceList(list.data()), OLVAR_LIST_SIZE);
        // An empty list cannot be told from a failed one, nor a full buffer from a cut list:
        // neither removes anything.
        if (count > 0) {
            const int groupId = CloudGroup(0, OlvarGroupName());
            CDataCenter::GetInstance()->OlvarGroupId = groupId;
            std::vector<CloudDevice> listed;
            for (int i = 0; i < count; ++i) {
                const OlvarDeviceEntry &e = list[size_t(i)];
                listed.push_back(
                    AccountDevice(FieldText(e.cloudId), FieldText(e.name), e.devType, CONNECT_OLVAR, groupId));
            }
            StoreAccountList(listed, groupId, CONNECT_OLVAR, count < OLVAR_LIST_SIZE);
        }
    }
    SendGuiNotify(MSG_NTF_OLVAR_LOGIN, ok ? 1 : 0, out);
}

void CLoginDeviceMdl::ZQImport(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    const QByteArray account = MsgText(msg, 0);
    int out = -1;
    if (cloud->LoginZQUser(account.constData(), MsgText(msg, 1).constData())) {
        std::vector<ZQListEntry> page(ZQ_ROOT_PAGE_SIZE);
        int count = ZQ_ROOT_PAGE_SIZE;
        for (int number = 0; count == ZQ_ROOT_PAGE_SIZE; ++number) {
            page.assign(ZQ_ROOT_PAGE_SIZE, ZQListEntry());
            count = 0;
            cloud->GetZQDevList("0", number, ZQ_ROOT_PAGE_SIZE, page.data(), &count);
            count = std::min<int>(count, ZQ_ROOT_PAGE_SIZE);
            if (count <= 0)
                break;
            const int accountGroup = CloudGroup(0, account);
            for (int i = 0; i < count; ++i) {
                const ZQListEntry &e = page[size_t(i)];
                CloudDevice d;
                if (e.kind == 0) {
                    const QByteArray name = FieldText(e.name);
                    ImportZQFolder(cloud, CloudGroup(accountGroup, name), name, 1);
                } else if (ZQDevice(e, accountGroup, &d)) {
                    StoreCloudDevice(d);
                }
            }
        }
        out = 0;
    }
    cloud->Importend();
    SendGuiNotify(MSG_NTF_QV_IMPORT, out, 0);
}

void CLoginDeviceMdl::ImportZQFolder(CNetSdkWrapper *cloud, int groupId, const QByteArray &folder, int depth)
{
    if (depth > ZQ_MAX_DEPTH)
        return;
    std::vector<ZQListEntry> page(ZQ_FOLDER_PAGE_SIZE);
    int count = ZQ_FOLDER_PAGE_SIZE;
    for (int number = 0; count == ZQ_FOLDER_PAGE_SIZE; ++number) {
        page.assign(ZQ_FOLDER_PAGE_SIZE, ZQListEntry());
        count = 0;
        cloud->GetZQDevList(folder.constData(), number, ZQ_FOLDER_PAGE_SIZE, page.data(), &count);
        count = std::min<int>(count, ZQ_FOLDER_PAGE_SIZE);
        for (int i = 0; i < count; ++i) {
            const ZQListEntry &e = page[size_t(i)];
            CloudDevice d;
            if (e.kind == 0) {
                const QByteArray name = FieldText(e.name);
                ImportZQFolder(cloud, CloudGroup(groupId, name), name, depth + 1);
            } else if (ZQDevice(e, groupId, &d)) {
                StoreCloudDevice(d);
            }
        }
    }
}

bool CLoginDeviceMdl::ZQDevice(const ZQListEntry &e, int groupId, CloudDevice *d)
{
    if (e.kind != 1 && e.kind != 100)
        return false;
    d->address = FieldText(e.deviceId);
    d->name = FieldText(e.name);
    d->user = FieldText(e.user);
    d->password = FieldText(e.password);
    d->connectType = e.kind == 1 ? CONNECT_ZQ_CLOUD : CONNECT_BY_ADDRESS;
    d->groupId = groupId;
    return true;
}

void CLoginDeviceMdl::CloudChangeDevice(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    const QByteArray id = MsgText(msg, 0), name = MsgText(msg, 1);
    int result = 0;
    if (msg.msgId == MSG_CLOUD_DEL_DEVICE) {
        result = cloud->DecDevice(id.constData());
        DEVICE_INFO copy;
        if (result == 0 && CopyOfDevice(CDataCenter::GetInstance()->GetDeviceIdByAddress(id.constData()), &copy)) {
            if (ICloudDeviceSink *sink = ICloudDeviceSink::Get())
                sink->DelDevice(copy);
        }
        SendGuiNotify(MSG_NTF_CLOUD_DEL, result, 0);
        return;
    }
    const bool adding = msg.msgId == MSG_CLOUD_ADD_DEVICE;
    result = adding ? cloud->AddDevice(id.constData(), name.constData())
                    : cloud->DeviceEdit(id.constData(), name.constData());
    if (result == 0) {
        CloudDevice d = AccountDevice(id, name, 1, CONNECT_VENN,
                                      CDataCenter::GetInstance()->FindGroupOrgIdByName(VennGroupName().constData()));
        d.setType = adding; // a rename keeps the stored type
        StoreCloudDevice(d);
    }
    SendGuiNotify(adding ? MSG_NTF_CLOUD_ADD : MSG_NTF_CLOUD_EDIT, result, 0);
}

void CLoginDeviceMdl::SendCloudStates(std::vector<CloudStateEntry> *batch)
{
    if (batch->empty())
        return;
    std::lock_guard<std::mutex> lock(m_cloudMutex);
    if (CNetSdkWrapper *cloud = CloudPlugin())
        cloud->HS_GerDevState(batch->data(), int(batch->size()));
    // Emptied also without the plug-in: the batch must never grow past its size.
    batch->clear();
}

namespace {

// Online is a login state of 12, and for the query of 216 also 11.
CloudStateEntry StateEntry(const DEVICE_INFO &device, bool countLoggedIn)
{
    CloudStateEntry entry{};
    CopyBounded(entry.address, sizeof entry.address, device.Adress, sizeof device.Adress);
    entry.state = device.loginState == 12 || (countLoggedIn && device.loginState == 11) ? 1 : 0;
    return entry;
}

} // namespace

void CLoginDeviceMdl::CloudDeviceState(Inner_Msg_Envelope_t envelope)
{
    const bool loginP2P = envelope.msg.param[MSG_PARAM_DEVICE] != 0;
    CDataCenter *dc = CDataCenter::GetInstance();
    std::vector<CloudStateEntry> batch;
    batch.reserve(CLOUD_STATE_BATCH);
    for (int id : dc->DeviceIds()) {
        DEVICE_INFO device;
        if (!CopyOfDevice(id, &device))
            continue;
        if (loginP2P && device.bIp == CONNECT_P2P) {
            envelope.msg.param[MSG_PARAM_DEVICE] = id;
            LoginRequest(&envelope);
        } else if (device.bIp == CONNECT_ZQ_CLOUD) {
            batch.push_back(StateEntry(device, true));
            if (batch.size() >= CLOUD_STATE_BATCH)
                SendCloudStates(&batch);
        }
    }
    SendCloudStates(&batch);
    if (loginP2P && m_bCloudThreadIdle) {
        m_bCloudThreadIdle = false;
        m_bStopCloud = false;
        m_cloudStateThread.setCallback(&CLoginDeviceMdl::CloudStateThreadProc, reinterpret_cast<intptr_t>(this));
        m_cloudStateThread.start(QThread::InheritPriority);
    }
    SendGuiNotify(MSG_NTF_DEVICE_STATUS, 1, 0);
}

void CLoginDeviceMdl::CloudStateThreadProc(intptr_t module)
{
    if (module)
        reinterpret_cast<CLoginDeviceMdl *>(module)->CloudStateThread();
}

void CLoginDeviceMdl::CloudStateThread()
{
    CDataCenter *dc = CDataCenter::GetInstance();
    std::vector<CloudStateEntry> batch;
    batch.reserve(CLOUD_STATE_BATCH);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_cloudStopMutex);
            m_cloudStopWake.wait_for(lock, std::chrono::milliseconds(s_cloudStatePauseMs.load()),
                                     [this] { return m_bStopCloud.load(); });
            if (m_bStopCloud)
                return;
        }
        for (int id : dc->DeviceIds()) {
            DEVICE_INFO device;
            if (!CopyOfDevice(id, &device) || device.bIp != CONNECT_ZQ_CLOUD)
                continue;
            batch.push_back(StateEntry(device, false));
            SendGuiNotify(MSG_NTF_DEVICE_STATUS, 0, 0);
            if (batch.size() >= CLOUD_STATE_BATCH)
                SendCloudStates(&batch);
        }
        SendCloudStates(&batch);
        SendGuiNotify(MSG_NTF_DEVICE_STATUS, 1, 0);
    }
}
