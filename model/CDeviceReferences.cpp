#include "model/CDeviceReferences.h"

#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "model/StoreResult.h"
#include "model/XMLChannel.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLTask.h"
#include "model/XMLUserInfo.h"
#include "model/XMLViewInfo.h"
#include "model/XMLWindow.h"

#include <QFileInfo>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

QString FileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The tour tasks' windows lose the devices' channels; the rest of each task stays.
bool RemoveFromTours(const std::function<bool(int)> &named, bool write)
{
    XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
    bool changed = false;
    {
        const auto lock = scheme->Lock();
        for (XMLPlan *plan : scheme->Plans())
            for (XMLTask *task : plan->Tasks())
                for (int w = 0; w < XMLTask::kMaxWindows; ++w) {
                    XMLWindow *window = task->GetWindow(w);
                    if (!window)
                        continue;
                    std::vector<std::pair<int, int>> gone;
                    for (const XMLChannel *channel : window->Channels())
                        if (named(channel->id))
                            gone.emplace_back(channel->id, channel->no);
                    for (const auto &channel : gone)
                        window->RemoveChannel(channel.first, channel.second);
                    changed = changed || !gone.empty();
                }
    }
    return !changed || !write || scheme->Save() == XMLMonitorScheme::OK;
}

// The record program's channels of the devices go; the others keep their order.
bool RemoveFromRecordPlan(const std::function<bool(int)> &named, bool write)
{
    CXmlBackUpManager *backup = CDataCenter::GetInstance()->GetBackupManager();
    std::vector<CXmlBackupChannel> kept;
    bool changed = false;
    for (CXmlBackupChannel *c = backup->GetFirstChannel(); c; c = backup->GetNextChannel()) {
        if (named(c->DevID))
            changed = true;
        else
            kept.push_back(*c);
    }
    if (!changed)
        return true;
    backup->ClearChannels();
    for (const CXmlBackupChannel &c : kept)
        backup->AddChannel(c.DevID, c.ChannelNo, c.Name, c.channeltype);
    return !write || backup->Save() >= 0;
}

// The alarm links of the devices' own channels, and every linked video that shows one of them.
bool RemoveFromAlarmLinks(const std::function<bool(int)> &named, bool write)
{
    CDataCenter *dc = CDataCenter::GetInstance();
    bool changed = false;
    dc->LockAlarmLinks();
    CAlarmLinkConfig *links = dc->GetAlarmLinkConfig();
    std::vector<CAlarmLinkDevice *> records;
    for (CAlarmLinkDevice *d = links->GetFirstDevice(); d; d = links->GetNextDevice())
        records.push_back(d);
    std::vector<std::tuple<int, int, int>> gone;
    for (CAlarmLinkDevice *record : records) {
        if (named(int(record->GetDevID()))) {
            gone.emplace_back(int(record->GetDevID()), record->GetChannel(), record->GetChannelType());
            continue;
        }
        for (const auto &event : record->Events()) {
            std::vector<std::pair<int, int>> shown;
            for (const AlarmLinkPolicy &policy : event.second->Policies())
                if (named(int(policy.DevID)))
                    shown.emplace_back(int(policy.DevID), policy.Channel);
            for (const auto &policy : shown)
                event.second->RemovePolicy(policy.first, policy.second);
            changed = changed || !shown.empty();
        }
    }
    for (const auto &key : gone)
        links->RemoveDevice(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    changed = changed || !gone.empty();
    dc->UnlockAlarmLinks();
    return !changed || !write || dc->SaveAlarmLinks() == CAlarmLinkConfig::OK;
}

// A store that is not there holds nothing to remove.
bool Written(int result)
{
    return result == STORE_OK || result == STORE_NOT_LOADED || result == STORE_NOT_FOUND;
}

// Every store outside the device list loses what names the devices `gone` names. Those the
// program holds in memory are written only with `writeHeld`; the others are read from their files
// and written.
QStringList RemoveFromStores(const std::function<bool(int)> &gone, bool writeHeld)
{
    QStringList notWritten;
    CDataCenter *dc = CDataCenter::GetInstance();
    if (!RemoveFromTours(gone, writeHeld))
        notWritten << FileName(dc->MonitorSchemeFilePath());
    if (!RemoveFromRecordPlan(gone, writeHeld))
        notWritten << FileName(QString::fromUtf8(dc->GetBackupManager()->GetPath()));
    if (!RemoveFromAlarmLinks(gone, writeHeld))
        notWritten << FileName(dc->AlarmLinkFilePath());
    if (!Written(XMLUserInfo::RemoveDeviceChannels(gone)))
        notWritten << FileName(XMLUserInfo::FilePath());
    if (!Written(XMLRoleInfo::RemoveDeviceChannels(gone)))
        notWritten << FileName(XMLRoleInfo::FilePath());
    if (!Written(XMLViewInfo::RemoveDeviceWindows(gone)))
        notWritten << FileName(XMLViewInfo::FilePath());
    return notWritten;
}

} // namespace

QStringList CDeviceReferences::Remove(const QSet<int> &deviceIds)
{
    if (deviceIds.isEmpty())
        return QStringList();
    CDataCenter *dc = CDataCenter::GetInstance();
    for (int id : deviceIds)
        dc->RemoveDeviceGroupChannels(id);
    // The device list is written first, with its group channels: a program ended at any later
    // moment leaves stores naming devices that are gone, which the next start drops, never a
    // device back without what names it. Not written, it still holds the devices, and so does
    // every other store.
    const int saved = dc->SaveDeviceXml();
    if (saved != XMLDeviceInfo::OK && saved != XMLDeviceInfo::NO_DOCUMENT)
        return QStringList(FileName(dc->DataFilePath()));
    return RemoveFromStores([&deviceIds](int id) { return deviceIds.contains(id); }, true);
}

void CDeviceReferences::RemoveAbsent()
{
    const XMLDeviceInfo *store = CDataCenter::GetInstance()->GetDeviceStore();
    // Ids start at 1: lower numbers are no device's (an empty window, no record). The stores held
    // in memory drop them there and write it with their next change (the start writes none of
    // them); a file store that cannot be written says so through its own notice.
    RemoveFromStores([store](int id) { return id > 0 && !store->HasDeviceNode(id); }, false);
}
