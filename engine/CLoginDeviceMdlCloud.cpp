// The cloud-account flows of the login module: account logins that import their devices, sign-up
// and password retrieval, cloud device changes and the online states reported to the cloud.
#include "SDK/common/CloudLists.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "engine/CCloudListCheck.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/FieldText.h"
#include "engine/ICloudDeviceSink.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "model/StoreResult.h"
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

// Milliseconds the cloud-state thread sleeps before each pass. The thread reads it afresh at every
// wait, so SetCloudStatePauseMs takes effect from the next pass.
std::atomic<int> s_cloudStatePauseMs{300000};

// ZQ folders inside folders: a list that names itself would otherwise recurse without end.
enum { ZQ_MAX_DEPTH = 16 };

// Connect types of the cloud flows.
enum { CONNECT_ZQ_CLOUD = 5, CONNECT_BY_ADDRESS = 0, CONNECT_P2P = 3 };

// Text area `index` of the message, read by FieldText. The flows pass areas 0, 1 and 2 as the
// string arguments of the plug-in calls.
QByteArray MsgText(const Inner_Msg_t &msg, int index)
{
    return FieldText(msg.text[index]);
}

// Every cloud flow goes through the net SDK of factory 0. A null result makes OnCloudNotify drop
// each message except the device-state query.
CNetSdkWrapper *CloudPlugin()
{
    return CSdkManager::GetInstance()->GetNetSdk(0);
}

} // namespace

// Counts kept across one ZQ import, through all nested folders, and sent in the MSG_NTF_QV_IMPORT
// notification. A store result other than 0 or STORE_TOO_LARGE is counted in neither field.
struct CLoginDeviceMdl::ZQTally
{
    int stored = 0;
    int refused = 0;
    QByteArrayList named; // the first refused, as many as the notification's text areas hold
};

void CLoginDeviceMdl::SetCloudStatePauseMs(int ms)
{
    s_cloudStatePauseMs = ms;
}

// The device-state query is handled before the plug-in is looked up, so it runs even without one.
// All other ids need the plug-in, and an id not listed is ignored.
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
    // Read for every id. The register, forget and share cases use them, while the login and change
    // flows read the text areas again themselves.
    const QByteArray t0 = MsgText(msg, 0), t1 = MsgText(msg, 1), t2 = MsgText(msg, 2);
    switch (msg.msgId) {
    case MSG_VENN_LOGIN: VennLogin(msg, cloud); break;
    case MSG_OLVAR_LOGIN: OlvarLogin(msg, cloud); break;
    case MSG_QV_IMPORT: ZQImport(msg, cloud); break;
    // These cases pass the plug-in's return straight to the GUI as the notification's first value,
    // with 0 as the second.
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

// Returns the group's id, or STORE_TOO_LARGE, which every caller treats as the end of room. The
// lookup uses the name alone; parentId only goes into the attempt to make the group. Without a
// sink, only the lookup runs.
int CLoginDeviceMdl::CloudGroup(int parentId, const QByteArray &name)
{
    // Refused when it exists: then it is found. Without room in the device list's file it is not made.
    ICloudDeviceSink *sink = ICloudDeviceSink::Get();
    if (sink && sink->AddGroupOrg(parentId, QString::fromUtf8(name), 0) == STORE_TOO_LARGE)
        return STORE_TOO_LARGE;
    return CDataCenter::GetInstance()->FindGroupOrgIdByName(name.constData());
}

// Without a sink, the change set is destroyed here unused.
void CLoginDeviceMdl::RunCloudChanges(std::unique_ptr<CCloudAccountChanges> changes)
{
    if (ICloudDeviceSink *sink = ICloudDeviceSink::Get())
        sink->Run(std::move(changes));
}

// Signs in to the VENN account, then pages through its device list. CCloudListCheck rules on each
// page (whether another follows) and each entry (whether to keep it). The sign-in changes then run
// with the check's verdict on whether the list is whole, and the GUI gets the sign-in's output
// value.
void CLoginDeviceMdl::VennLogin(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    int out = 0;
    // The list is asked for whatever the sign-in answered, but only the list of a sign-in that
    // succeeded can be whole.
    CCloudListCheck check(cloud->LoginUser(MsgText(msg, 0).constData(), MsgText(msg, 1).constData(), &out));
    std::vector<VennDeviceEntry> page(VENN_PAGE_SIZE);
    std::vector<CCloudAccountChanges::Device> listed;
    for (int start = 0;;) {
        // The buffer is cleared before each call, so entries the plug-in does not overwrite are
        // not read again from the previous page. The loop also stops at VENN_PAGE_SIZE, so a count
        // larger than the buffer reads no further.
        page.assign(VENN_PAGE_SIZE, VennDeviceEntry());
        const int count = cloud->GetDeviceList(page.data(), start, VENN_PAGE_SIZE);
        const bool more = check.Page(count, VENN_PAGE_SIZE);
        for (int i = 0; i < count && i < VENN_PAGE_SIZE; ++i) {
            const VennDeviceEntry &e = page[size_t(i)];
            if (check.Entry(FieldText(e.cloudId)))
                listed.push_back({FieldText(e.cloudId), FieldText(e.name), e.devType});
        }
        if (!more)
            break;
        // Each page starts where the previous one ended, so the next request asks from the total
        // listed so far.
        start += count;
    }
    RunCloudChanges(CCloudAccountChanges::SignIn(CCloudAccountChanges::VENN, std::move(listed), check.Whole()));
    SendGuiNotify(MSG_NTF_VENN_LOGIN, out, 0);
}

// Unlike the VENN flow, the list is fetched once and only after a sign-in that succeeded, and the
// check is built as for a successful sign-in. The GUI gets 1 or 0 for the sign-in and the
// plug-in's output value as the second value.
void CLoginDeviceMdl::OlvarLogin(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    int out = 0;
    const bool ok = cloud->LoginOlvarUser(MsgText(msg, 0).constData(), MsgText(msg, 1).constData(), &out);
    if (ok) {
        std::vector<OlvarDeviceEntry> list(OLVAR_LIST_SIZE);
        const int count = cloud->GetOlvarDeviceList(list.data());
        CCloudListCheck check(true);
        check.Once(count, OLVAR_LIST_SIZE);
        std::vector<CCloudAccountChanges::Device> listed;
        for (int i = 0; i < count && i < OLVAR_LIST_SIZE; ++i) {
            const OlvarDeviceEntry &e = list[size_t(i)];
            if (check.Entry(FieldText(e.cloudId)))
                listed.push_back({FieldText(e.cloudId), FieldText(e.name), e.devType});
        }
        // A list of nothing makes no group: the account has no devices to put there.
        if (!listed.empty())
            RunCloudChanges(
                CCloudAccountChanges::SignIn(CCloudAccountChanges::OLVAR, std::move(listed), check.Whole()));
    }
    SendGuiNotify(MSG_NTF_OLVAR_LOGIN, ok ? 1 : 0, out);
}

// Walks the ZQ account's root list "0" page by page. Each folder (kind 0) becomes a group under
// the account's group and is walked by ImportZQFolder, while devices at the root are stored
// straight into the account's group. Importend is called whether or not the sign-in succeeded. The
// result is -1 for a failed sign-in or for running out of room, and 0 otherwise.
void CLoginDeviceMdl::ZQImport(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    const QByteArray account = MsgText(msg, 0);
    int out = -1;
    ZQTally tally;
    if (cloud->LoginZQUser(account.constData(), MsgText(msg, 1).constData())) {
        std::vector<ZQListEntry> page(ZQ_ROOT_PAGE_SIZE);
        int count = ZQ_ROOT_PAGE_SIZE;
        bool room = true;
        // count starts at a full page so the first page is fetched. A page shorter than
        // ZQ_ROOT_PAGE_SIZE is taken as the last one.
        for (int number = 0; room && count == ZQ_ROOT_PAGE_SIZE; ++number) {
            page.assign(ZQ_ROOT_PAGE_SIZE, ZQListEntry());
            count = 0;
            cloud->GetZQDevList("0", number, ZQ_ROOT_PAGE_SIZE, page.data(), &count);
            // Clamped so a count claimed beyond the buffer reads only the entries it holds.
            count = std::min<int>(count, ZQ_ROOT_PAGE_SIZE);
            if (count <= 0)
                break;
            // Called on every page: the first call makes the account's group under parent 0, and
            // later calls find it again.
            const int accountGroup = CloudGroup(0, account);
            room = accountGroup != STORE_TOO_LARGE;
            for (int i = 0; room && i < count; ++i) {
                const ZQListEntry &e = page[size_t(i)];
                CCloudAccountChanges::Record d;
                if (e.kind == 0) {
                    const QByteArray name = FieldText(e.name);
                    const int group = CloudGroup(accountGroup, name);
                    // A folder whose group, or any group below it, finds no room clears `room`,
                    // which ends both this loop and the page loop.
                    room = group != STORE_TOO_LARGE && ImportZQFolder(cloud, group, name, 1, &tally);
                } else if (ZQDevice(e, accountGroup, &d)) {
                    StoreZQDevice(d, &tally);
                }
            }
        }
        // A group the list's file has no room for ends the import: no device goes elsewhere.
        if (!room) {
            if (ICloudDeviceSink *sink = ICloudDeviceSink::Get())
                sink->Tell(CDeviceListRoom::NoRoomForAccountGroup());
        }
        // An empty root list also leaves `room` true, so it yields 0 with nothing stored.
        out = room ? 0 : -1;
    }
    cloud->Importend();
    Inner_Msg_Envelope_t env;
    env.msg.msgId = MSG_NTF_QV_IMPORT;
    env.msg.kind = MSG_KIND_NOTIFY;
    CloudResultNotify::result(env.msg) = out;
    ZQImportNotify::stored(env.msg) = tally.stored;
    ZQImportNotify::refused(env.msg) = tally.refused;
    // Each named address goes into its own text area, cut to the area's size by CopyBounded.
    // tally.named never holds more than INNER_MSG_TEXT_COUNT entries, so i stays inside the text
    // array.
    for (int i = 0; i < tally.named.size(); ++i)
        CopyBounded(env.msg.text[i], sizeof env.msg.text[i], tally.named[i].constData(), size_t(tally.named[i].size()));
    env.srcModule = MODULE_LOGIN_DEVICE;
    env.dstModule = MODULE_GUI;
    SendMessage(&env);
}

void CLoginDeviceMdl::StoreZQDevice(const CCloudAccountChanges::Record &d, ZQTally *tally)
{
    // The device list's file full, each device is refused by itself: the operator is told which.
    const int result = CCloudAccountChanges::StoreRecord(ICloudDeviceSink::Get(), d);
    if (result == 0) {
        ++tally->stored;
    } else if (result == STORE_TOO_LARGE) {
        // Only the first INNER_MSG_TEXT_COUNT refused addresses are named, but every refusal is
        // counted.
        if (tally->named.size() < INNER_MSG_TEXT_COUNT)
            tally->named << d.address;
        ++tally->refused;
    }
}

// Root folders are walked at depth 1. A folder at depth 16 is still listed; each subfolder it
// holds gets its group from CloudGroup, but its own contents are skipped because depth 17 returns
// true at once, and the import goes on. The function returns false only when a group has no room,
// and that false travels up to ZQImport.
bool CLoginDeviceMdl::ImportZQFolder(CNetSdkWrapper *cloud, int groupId, const QByteArray &folder, int depth,
                                     ZQTally *tally)
{
    if (depth > ZQ_MAX_DEPTH)
        return true;
    std::vector<ZQListEntry> page(ZQ_FOLDER_PAGE_SIZE);
    int count = ZQ_FOLDER_PAGE_SIZE;
    // A short or empty page ends the loop through the count test, with no break needed.
    for (int number = 0; count == ZQ_FOLDER_PAGE_SIZE; ++number) {
        page.assign(ZQ_FOLDER_PAGE_SIZE, ZQListEntry());
        count = 0;
        cloud->GetZQDevList(folder.constData(), number, ZQ_FOLDER_PAGE_SIZE, page.data(), &count);
        count = std::min<int>(count, ZQ_FOLDER_PAGE_SIZE);
        for (int i = 0; i < count; ++i) {
            const ZQListEntry &e = page[size_t(i)];
            CCloudAccountChanges::Record d;
            if (e.kind == 0) {
                const QByteArray name = FieldText(e.name);
                const int group = CloudGroup(groupId, name);
                if (group == STORE_TOO_LARGE || !ImportZQFolder(cloud, group, name, depth + 1, tally))
                    return false;
            } else if (ZQDevice(e, groupId, &d)) {
                StoreZQDevice(d, tally);
            }
        }
    }
    return true;
}

// Kind 1 becomes a device reached through the ZQ cloud and kind 100 a device reached by address.
// Any other kind returns false, and the record is then left unfilled and not stored.
bool CLoginDeviceMdl::ZQDevice(const ZQListEntry &e, int groupId, CCloudAccountChanges::Record *d)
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

// The local change runs only when the plug-in returns 0. The GUI gets the plug-in's result in
// every case.
void CLoginDeviceMdl::CloudChangeDevice(const Inner_Msg_t &msg, CNetSdkWrapper *cloud)
{
    const QByteArray id = MsgText(msg, 0), name = MsgText(msg, 1);
    int result = 0;
    if (msg.msgId == MSG_CLOUD_DEL_DEVICE) {
        result = cloud->DecDevice(id.constData());
        if (result == 0)
            RunCloudChanges(CCloudAccountChanges::Removed(CCloudAccountChanges::VENN, id));
        SendGuiNotify(MSG_NTF_CLOUD_DEL, result, 0);
        return;
    }
    const bool adding = msg.msgId == MSG_CLOUD_ADD_DEVICE;
    result = adding ? cloud->AddDevice(id.constData(), name.constData())
                    : cloud->DeviceEdit(id.constData(), name.constData());
    if (result == 0) {
        // The device is stored with type 1. Only an add sets that type on the stored device.
        CCloudAccountChanges::Device d{id, name, 1};
        d.setType = adding; // a rename keeps the stored type
        RunCloudChanges(CCloudAccountChanges::Stored(CCloudAccountChanges::VENN, d));
    }
    SendGuiNotify(adding ? MSG_NTF_CLOUD_ADD : MSG_NTF_CLOUD_EDIT, result, 0);
}

// Serialises HS_GerDevState between the device-state query and the cloud-state thread, which both
// send through here. An empty batch returns before taking the lock.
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
    // A device whose login state is 11 counts as online for the query, which passes true, but not
    // in the periodic pass, which passes false.
    entry.state = device.loginState == 12 || (countLoggedIn && device.loginState == 11) ? 1 : 0;
    return entry;
}

} // namespace

// The envelope is taken by value because its device parameter is rewritten to each P2P device's id
// before LoginRequest. Cloud-connected devices are sent in batches of CLOUD_STATE_BATCH, and the
// last, partly filled batch is sent after the walk. A P2P device is skipped entirely when no P2P
// login is asked for.
void CLoginDeviceMdl::CloudDeviceState(Inner_Msg_Envelope_t envelope)
{
    const bool loginP2P = envelope.msg.param[MSG_PARAM_DEVICE] != 0;
    CDataCenter *dc = CDataCenter::GetInstance();
    std::vector<CloudStateEntry> batch;
    batch.reserve(CLOUD_STATE_BATCH);
    for (int id : dc->DeviceIds()) {
        DEVICE_INFO device;
        if (!CCloudAccountChanges::CopyOfDevice(id, &device))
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
    // m_bStopCloud is cleared before the start, so the new thread does not return at its first
    // check because of an earlier stop.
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

// The first pass comes one pause after the start, and a stop ends the wait early. The stop is seen
// only at a wait, never in the middle of a pass.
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
            if (!CCloudAccountChanges::CopyOfDevice(id, &device) || device.bIp != CONNECT_ZQ_CLOUD)
                continue;
            batch.push_back(StateEntry(device, false));
            // The GUI gets one 0 for each device listed and a single 1 once the pass's states are
            // all sent.
            SendGuiNotify(MSG_NTF_DEVICE_STATUS, 0, 0);
            if (batch.size() >= CLOUD_STATE_BATCH)
                SendCloudStates(&batch);
        }
        SendCloudStates(&batch);
        SendGuiNotify(MSG_NTF_DEVICE_STATUS, 1, 0);
    }
}
