/*
 * Applies a cloud account's device changes to the local store in resumable slices. The factories
 * set up a sign-in (listed devices and, for a whole list, a sweep of unlisted ones), one stored
 * device, or one removal. Step then walks the phases JUDGE, GROUP, STORE, COLLECT, REMOVE and
 * TELL. JUDGE estimates the store's growth and refuses the list when it does not fit. GROUP finds,
 * marks or makes the account's group, and STORE adds or updates each device. COLLECT and REMOVE
 * gather and remove devices in batches, and TELL ends the run. Step returns false when its
 * deadline or change budget runs out, so the caller calls it again. Cycle saves are held from
 * GROUP until TELL or destruction.
 */
#include "engine/CCloudAccountChanges.h"

#include "SDK/common/QuvoSdk.h"
#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "engine/ICloudDeviceSink.h"
#include "model/CDataCenter.h"
#include "model/CDeviceListRoom.h"
#include "model/DeviceStoreGrowth.h"
#include "model/GroupOrgRecord.h"
#include "model/StoreResult.h"
#include "platform/os/OsText.h"

#include <QMap>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

QString Translated(const char *key)
{
    // Keys are given as Latin-1.
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// A group a store written before the mark gave the account: the group of the account's name in
// the program's language, else (the language changed since) the one holding most of its devices.
// Never the root, nor a group marked as another's.
int UnmarkedGroup(int cloud, const QByteArray &name)
{
    CDataCenter *dc = CDataCenter::GetInstance();
    const auto usable = [dc](int id) {
        GroupOrgRecord group;
        // A group is usable when its id is positive, it can be read, it is not its own parent and
        // it carries no cloud mark.
        return id > 0 && dc->GetGroupOrg(id, &group) == 0 && group.nParentId != id && group.nCloud == 0;
    };
    // A usable group with the account's name wins outright.
    const int named = dc->FindGroupOrgIdByName(name.constData());
    if (usable(named))
        return named;
    QMap<int, int> held; // group -> the account's devices in it
    for (int id : dc->DeviceIds()) {
        DEVICE_INFO device;
        if (CCloudAccountChanges::CopyOfDevice(id, &device) && device.bIp == cloud)
            ++held[device.OrgID];
    }
    int best = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (usable(it.key()) && (best == 0 || it.value() > held.value(best)))
            best = it.key();
    // Returns 0 when no group is usable.
    return best;
}

} // namespace

bool CCloudAccountChanges::CopyOfDevice(int deviceId, DEVICE_INFO *out)
{
    // Ids of zero or less skip the lookup.
    DEVICE_INFO *found = deviceId > 0 ? CDataCenter::GetInstance()->FindDevice(deviceId) : nullptr;
    if (!found)
        return false;
    out->Assign(*found);
    // The store's reference is released once its fields are assigned to out.
    found->Release();
    out->TerminateTexts();
    return true;
}

std::unique_ptr<CCloudAccountChanges> CCloudAccountChanges::SignIn(Cloud cloud, std::vector<Device> listed, bool whole)
{
    std::unique_ptr<CCloudAccountChanges> changes(new CCloudAccountChanges(cloud));
    changes->m_makeGroup = true;
    // Only a whole list sweeps away the account's unlisted devices.
    changes->m_sweep = whole;
    for (const Device &d : listed)
        changes->m_listedIds.insert(d.id);
    changes->m_listed = std::move(listed);
    return changes;
}

std::unique_ptr<CCloudAccountChanges> CCloudAccountChanges::Stored(Cloud cloud, const Device &device)
{
    std::unique_ptr<CCloudAccountChanges> changes(new CCloudAccountChanges(cloud));
    changes->m_listed.push_back(device);
    return changes;
}

std::unique_ptr<CCloudAccountChanges> CCloudAccountChanges::Removed(Cloud cloud, const QByteArray &id)
{
    std::unique_ptr<CCloudAccountChanges> changes(new CCloudAccountChanges(cloud));
    changes->m_removeIds.push_back(id);
    return changes;
}

QByteArray CCloudAccountChanges::GroupName(Cloud cloud)
{
    CInitLanguage *language = CInitLanguage::GetInstance();
    return (cloud == VENN ? language->translate(QStringLiteral("vennel"))
                          : language->translate(QStringLiteral("OlvarCloud")))
        .toUtf8();
}

int CCloudAccountChanges::LookUpGroup(Cloud cloud, bool *marked)
{
    const int found = CDataCenter::GetInstance()->FindCloudGroup(cloud);
    *marked = found != 0;
    return found != 0 ? found : UnmarkedGroup(cloud, GroupName(cloud));
}

int CCloudAccountChanges::FindGroup(Cloud cloud)
{
    bool marked = false;
    const int found = LookUpGroup(cloud, &marked);
    if (marked)
        return found;
    const int mark = found > 0 ? CDataCenter::GetInstance()->MarkCloudGroup(found, cloud) : -1;
    // A successful mark returns the group id. STORE_TOO_LARGE is passed on, so GROUP reports no
    // room. Every other failure, or no group, gives 0, which lets GROUP make one for a sign-in.
    return mark == 0 ? found : mark == STORE_TOO_LARGE ? mark : 0;
}

void CCloudAccountChanges::Compose(const Record &d, DEVICE_INFO *record, DEVICE_INFO *stored)
{
    record->Clear();
    // The record starts as the stored device with this address, or stays cleared (ID 0) when there
    // is none. stored keeps its values before the list's values overwrite it.
    CopyOfDevice(CDataCenter::GetInstance()->GetDeviceIdByAddress(d.address.constData()), record);
    stored->Clear();
    stored->Assign(*record);
    // Lists may carry longer texts than the record holds: they are cut at a character's end.
    CopyBounded(record->DevName, sizeof record->DevName, d.name.constData(), size_t(d.name.size()));
    CopyBounded(record->Adress, sizeof record->Adress, d.address.constData(), size_t(d.address.size()));
    CopyBounded(record->UserName, sizeof record->UserName, d.user.constData(), size_t(d.user.size()));
    CopyBounded(record->PassWord, sizeof record->PassWord, d.password.constData(), size_t(d.password.size()));
    record->Port = CLOUD_DEVICE_PORT;
    if (d.setType)
        record->DevType = d.devType;
    record->bIp = d.connectType;
    record->OrgID = d.groupId;
}

int CCloudAccountChanges::StoreRecord(ICloudDeviceSink *sink, const Record &d)
{
    if (!sink || d.address.isEmpty())
        return -1;
    DEVICE_INFO record, stored;
    Compose(d, &record, &stored);
    // A nonzero ID means the address is already stored, so the device is updated rather than
    // added.
    if (record.ID != 0) {
        // A sign-in lists again what it listed before: what did not change is not written again.
        const bool same = std::strcmp(record.DevName, stored.DevName) == 0
            && std::strcmp(record.UserName, stored.UserName) == 0 && std::strcmp(record.PassWord, stored.PassWord) == 0
            && record.Port == stored.Port && record.DevType == stored.DevType && record.bIp == stored.bIp
            && record.OrgID == stored.OrgID;
        return same ? 0 : sink->UpdateDevice(record);
    }
    // A nonzero refusal from AddDevice is returned unchanged and nothing is logged.
    if (const int refused = sink->AddDevice(record))
        return refused;
    PushOperationLog(Translated("Device.Add device,CloudID:") + QString::fromUtf8(d.address));
    return 0;
}

CCloudAccountChanges::Record CCloudAccountChanges::RecordOf(const Device &device, int groupId) const
{
    Record d;
    // The cloud id becomes the address, which is how later changes find the device.
    d.address = device.id;
    d.name = device.name;
    d.user = kDefaultDeviceUserName;
    d.password = "qirnu";
    d.setType = device.setType;
    d.devType = device.devType;
    // The account's cloud goes into the connect type, which StillToSweep and UnmarkedGroup compare
    // against bIp.
    d.connectType = m_cloud;
    d.groupId = groupId;
    return d;
}

void CCloudAccountChanges::Store(ICloudDeviceSink *sink, const Device &device)
{
    StoreRecord(sink, RecordOf(device, m_groupId));
}

void CCloudAccountChanges::BeginJudging()
{
    m_growth = std::make_unique<DeviceStoreGrowth>(*CDataCenter::GetInstance()->GetDeviceStore());
    bool marked = false;
    m_judgedGroupId = LookUpGroup(m_cloud, &marked);
    // A group that is already marked is in the store and costs nothing more.
    if (marked)
        return;
    // The group marked or made now is counted first, as the store will charge it; a new one draws
    // its id before the devices'.
    CDataCenter *dc = CDataCenter::GetInstance();
    GroupOrgRecord group;
    if (m_judgedGroupId > 0 && dc->GetGroupOrg(m_judgedGroupId, &group) == 0) {
        // An existing unmarked group is charged only as the record its mark rewrites.
        group.nCloud = m_cloud;
    } else if (m_makeGroup && (m_judgedGroupId = m_growth->DrawId()) > 0) {
        group = GroupOrgRecord();
        group.nId = m_judgedGroupId;
        group.nCloud = m_cloud;
        const QByteArray name = GroupName(m_cloud);
        CopyBounded(group.szName, sizeof group.szName, name.constData(), size_t(name.size()));
    } else {
        return;
    }
    m_growth->Charge(dc->GetDeviceStore()->OrgBytes(group));
}

void CCloudAccountChanges::Judge(const Device &device)
{
    if (device.id.isEmpty())
        return;
    DEVICE_INFO record, stored;
    Compose(RecordOf(device, m_judgedGroupId), &record, &stored);
    // An existing device is charged by its change, a new one as a whole record.
    if (stored.ID != 0)
        m_growth->Change(stored, record);
    else
        m_growth->Add(record);
}

CCloudAccountChanges::CCloudAccountChanges(Cloud cloud) : m_cloud(cloud)
{
}

CCloudAccountChanges::~CCloudAccountChanges()
{
    // Releases the hold if the changes are dropped part-way.
    HoldSaves(false);
}

void CCloudAccountChanges::HoldSaves(bool hold)
{
    // Only a change of state reaches the store, so repeated holds do not stack.
    if (hold == m_holdingSaves)
        return;
    m_holdingSaves = hold;
    CDataCenter::GetInstance()->GetDeviceStore()->HoldCycleSaves(hold);
}

bool CCloudAccountChanges::Step(ICloudDeviceSink *sink, const QDeadlineTimer &deadline)
{
    // A null sink counts as finished.
    if (!sink)
        return true;
    CDataCenter *dc = CDataCenter::GetInstance();
    int changed = 0;
    for (bool first = true;; first = false) {
        // The first pass always runs one step, so each call makes progress even with an expired
        // deadline. DONE returns true without checking the budget.
        if (m_phase != DONE && !first && (deadline.hasExpired() || changed >= STEP_CHANGES))
            return false;
        switch (m_phase) {
        case JUDGE:
            // What the listed devices add to the device list's file, before anything is changed.
            if (m_next < m_listed.size()) {
                if (!m_growth)
                    BeginJudging();
                Judge(m_listed[m_next++]);
                break;
            }
            m_next = 0;
            // No growth estimate means the list was empty, so the run goes straight to GROUP.
            if (m_growth && !m_growth->Fits()) {
                // The list is refused before anything is stored, and saves were never held.
                sink->Tell(CDeviceListRoom::NoRoomForCameras(int(m_listed.size()), *m_growth));
                m_phase = DONE;
                break;
            }
            m_growth.reset();
            m_phase = GROUP;
            break;
        case GROUP:
            HoldSaves(true);
            m_groupId = FindGroup(m_cloud);
            if (m_groupId == 0 && m_makeGroup)
                m_groupId = sink->AddGroupOrg(0, QString::fromUtf8(GroupName(m_cloud)), m_cloud);
            // Without room for the group (or its mark) nothing goes on as though it were there.
            if (m_groupId == STORE_TOO_LARGE) {
                m_groupId = 0;
                sink->Tell(CDeviceListRoom::NoRoomForAccountGroup());
                m_phase = TELL;
                break;
            }
            // Negative results become 0, and the devices are then stored without a group.
            m_groupId = qMax(0, m_groupId);
            if (m_makeGroup)
                (m_cloud == VENN ? dc->VennGroupId : dc->OlvarGroupId) = m_groupId;
            m_phase = STORE;
            break;
        case STORE:
            if (m_next < m_listed.size()) {
                Store(sink, m_listed[m_next++]);
                // Only STORE and REMOVE count toward STEP_CHANGES.
                ++changed;
                break;
            }
            m_listed.clear();
            m_listed.shrink_to_fit();
            // Only what a sign-in itself puts there: the account's group, the account's connect type.
            if (m_sweep && m_groupId > 0)
                m_candidates = dc->DeviceIds();
            for (const QByteArray &id : m_removeIds)
                if (const int found = dc->GetDeviceIdByAddress(id.constData()))
                    m_removals.push_back(found);
            m_phase = COLLECT;
            break;
        case COLLECT:
            // When the deadline expires, the run stays in COLLECT and the next call resumes at
            // m_nextCandidate.
            if (Collect(deadline)) {
                // The newest first: lists show devices in the order they came, so the rows go from
                // the bottom up and those a list shows at its top keep their place (and their row
                // widgets) until the last removals.
                std::sort(m_removals.begin(), m_removals.end(), std::greater<int>());
                m_phase = REMOVE;
            }
            break;
        case REMOVE:
            if (m_nextRemoval < m_removals.size())
                changed += RemoveBatch(sink, qMin(int(REMOVE_BATCH), int(STEP_CHANGES) - changed));
            else
                m_phase = TELL;
            break;
        case TELL:
            HoldSaves(false);
            // EndRemovals is sent only when at least one batch went out.
            if (m_removing)
                sink->EndRemovals();
            m_removing = false;
            m_phase = DONE;
            break;
        case DONE: return true;
        }
    }
}

bool CCloudAccountChanges::Collect(const QDeadlineTimer &deadline)
{
    while (m_nextCandidate < m_candidates.size()) {
        const int id = m_candidates.at(m_nextCandidate++);
        if (StillToSweep(id))
            m_removals.push_back(id);
        // The deadline is checked after each candidate, so each call checks at least one.
        if (deadline.hasExpired())
            return false;
    }
    m_candidates.clear();
    return true;
}

int CCloudAccountChanges::RemoveBatch(ICloudDeviceSink *sink, int most)
{
    QList<int> batch;
    int looked = 0;
    while (m_nextRemoval < m_removals.size() && looked < most) {
        const int id = m_removals[m_nextRemoval++];
        ++looked;
        // Slices run between the window's events: what was collected may have changed since.
        if (!m_sweep || StillToSweep(id))
            batch << id;
    }
    if (!batch.isEmpty()) {
        m_removing = true;
        sink->RemoveDevices(batch, m_sweep);
    }
    // Returns the number of ids looked at rather than removed, so skipped ids still use the
    // budget.
    return looked;
}

bool CCloudAccountChanges::StillToSweep(int deviceId) const
{
    DEVICE_INFO device;
    // A device is still to sweep when it is in the account's group, has the account's connect type
    // and its address was not listed.
    return CopyOfDevice(deviceId, &device) && device.OrgID == m_groupId && device.bIp == m_cloud
        && !m_listedIds.contains(QByteArray(device.Adress));
}
