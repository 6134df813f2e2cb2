/*
 * Prepares a StoreCase for one file name of the data folder, bundling callbacks that drive that
 * file's store: save writes one of two versions, saveAgain repeats the last save, grow adds a
 * record and saves, listen hands over a listener for failed saves, and load reads the file back
 * and returns what is wrong. Stores that are objects are owned through shared_ptrs captured by the
 * callbacks and kept in state; the user, role and view stores are reached through static calls, so
 * nothing is held for them. A shared last-version counter ties save, saveAgain and grow together.
 * An empty path means the case must not be used.
 */
#pragma once
// One store of the data folder driven through its own code, in two versions that differ, for the
// tests of saves that are cut short (a kill, a full disk, a read-only folder). The context's paths
// must point into `dataDir` for the stores that take their path from it.

#include "core/ToolFunctions.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CUserList.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"
#include "model/DEVICE_INFO.h"
#include "model/RoleInfoRecord.h"
#include "model/SaveTroubleNotice.h"
#include "model/StoreResult.h"
#include "model/UserInfoRecord.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"
#include "model/XMLViewInfo.h"
#include "model/XmlBackupFile.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

struct StoreCase
{
    // dataDir, a slash, then the name. It is cleared when setup failed.
    QString path;
    // Writes version 0 or 1; whether the store reported success.
    std::function<bool(int)> save;
    // The save after a failed one with nothing done in between: what the store still holds in
    // memory of the failed version must reach the file.
    std::function<bool()> saveAgain;
    // Reads the file as the program's start does; what is wrong, empty when sound.
    std::function<QString()> load;
    // One more record by the store's ordinary road (the store grows), saved as that road saves;
    // whether the save was reported done. Unset for a store that cannot grow (the record plan's
    // week holds at most six periods a day).
    std::function<bool()> grow;
    // Hands a listener to the store's notice of failed saves.
    std::function<void(SaveTroubleNotice::Listener)> listen;
    // Type-erased, so one field can hold any object store and keep it alive for the life of the
    // case. It stays empty for the stores reached through static calls.
    std::shared_ptr<void> state;

    // Nine names, each with its own branch in Make.
    static QStringList Names()
    {
        return {"data.xml",     "userinfo.xml",      "roleinfo.xml", "userlist.xml",    "alarmlink.xml",
                "viewinfo.xml", "MonitorScheme.xml", "backup.xml",   "backupPeriod.xml"};
    }

    // `records` records are added to what the folder holds, so that a save is more than one write.
    // An empty path when the store could not be prepared.
    static StoreCase Make(const QString &name, const QString &dataDir, int records)
    {
        StoreCase c;
        c.path = dataDir + QLatin1Char('/') + name;
        // The stores that take a char path get these UTF-8 bytes.
        const QByteArray file = c.path.toUtf8();
        // The version last passed to save, shared by save, grow and the default saveAgain. It is 0
        // until save runs.
        auto last = std::make_shared<int>(0);
        bool ready = true;
        if (name == QLatin1String("data.xml")) {
            auto store = std::make_shared<XMLDeviceInfo>();
            auto device = std::make_shared<DEVICE_INFO>();
            // ready turns false at the first step that fails and stays false, which also stops the
            // loops.
            ready = store->Open(file.constData()) == XMLDeviceInfo::OK;
            for (int i = 0; i < records && ready; ++i) {
                // Cleared on each pass so that nothing of the previous record carries over. device
                // ends up holding the last record added, and save and grow start from it.
                device->Clear();
                CopyBounded(device->DevName, sizeof(device->DevName),
                            QByteArray("cam" + QByteArray::number(i)).constData());
                CopyBounded(device->Adress, sizeof(device->Adress), "127.0.0.1");
                CopyBounded(device->UserName, sizeof(device->UserName), "admin");
                // Each record gets its own port, starting at 20000: 20000, 20001, and so on.
                device->Port = 20000 + i;
                device->TotalChannel = 4;
                device->DevFac = 5;
                device->DevType = 2;
                ready = store->AddDeviceNode(device.get());
            }
            // Counted from the file as it stands at this point. load then expects exactly that
            // count plus records.
            const int before = DeviceCount(file);
            c.save = [store, device](int version) {
                // The change goes onto a copy, so device keeps its ID and original name for the
                // next call. The two versions differ only in the device name.
                DEVICE_INFO renamed = *device;
                CopyBounded(renamed.DevName, sizeof(renamed.DevName), version ? "odd" : "even");
                return store->ModifyDeviceNode(device->ID, &renamed) && store->Save() == XMLDeviceInfo::OK;
            };
            // Saves what the store holds in memory without changing anything, so a version whose
            // save failed reaches the file as it is.
            c.saveAgain = [store] { return store->Save() == XMLDeviceInfo::OK; };
            c.grow = [store, device] {
                DEVICE_INFO more = *device;
                more.ID = 0;
                CopyBounded(more.DevName, sizeof(more.DevName), "one more");
                return store->AddDeviceNode(&more) && store->Save() == XMLDeviceInfo::OK;
            };
            c.listen = [store](SaveTroubleNotice::Listener listener) { store->SetSaveListener(std::move(listener)); };
            // Only the exact count before + records is accepted here.
            c.load = [file, before, records] { return Counted("devices", DeviceCount(file), before + records); };
            c.state = store;
        } else if (name == QLatin1String("userinfo.xml")) {
            // Adds user0, user1 and so on, each with its own password and role 2.
            for (int i = 0; i < records && ready; ++i) {
                UserInfoRecord user;
                user.name = QStringLiteral("user%1").arg(i);
                user.pwd = UserRights::Encipher(QStringLiteral("Pass#%1").arg(i), user.name);
                user.roleID = 2;
                user.right = UserRights::Encipher(QStringLiteral("32768"), user.name);
                ready = XMLUserInfo::AddUser(user) == STORE_OK;
            }
            // Enciphered once: the cipher's key set-up is no part of the store's save.
            const std::array<QString, 2> passwords = {UserRights::Encipher(QStringLiteral("Even#2222"), "guard"),
                                                      UserRights::Encipher(QStringLiteral("Odd#11111"), "guard")};
            // Each version changes only guard's password, so guard must already be in the store.
            // load checks for guard as well.
            c.save = [last, passwords](int version) {
                *last = version;
                return XMLUserInfo::SetUserPassword("guard", passwords[version]) == STORE_OK;
            };
            c.listen = [](SaveTroubleNotice::Listener listener) { XMLUserInfo::SetSaveListener(std::move(listener)); };
            c.grow = [] {
                UserInfoRecord user;
                user.name = QStringLiteral("one more");
                user.pwd = UserRights::Encipher(QStringLiteral("More#1234"), user.name);
                user.roleID = 2;
                user.right = UserRights::Encipher(QStringLiteral("32768"), user.name);
                return XMLUserInfo::AddUser(user) == STORE_OK;
            };
            c.load = [records] {
                if (XMLUserInfo::Check() != STORE_OK)
                    return QStringLiteral("the user store does not load");
                // Looks up guard and the last user added by name, without counting users.
                return XMLUserInfo::UserExists("guard")
                        && XMLUserInfo::UserExists(QStringLiteral("user%1").arg(records - 1))
                    ? QString()
                    : QStringLiteral("users missing");
            };
        } else if (name == QLatin1String("roleinfo.xml")) {
            // before is taken ahead of the adds, so load can expect before + records.
            QMap<QString, QString> roles;
            XMLRoleInfo::GetRoleList(roles);
            const int before = roles.size();
            for (int i = 0; i < records && ready; ++i) {
                RoleInfoRecord role;
                role.name = QStringLiteral("role%1").arg(i);
                role.right = UserRights::Encipher(QStringLiteral("32768"), role.name);
                role.channelRights.insert("7:0", "1");
                ready = XMLRoleInfo::AddRole(role) == STORE_OK;
            }
            // The right and watch's id are looked up once. The two versions differ only in the
            // value passed after the name.
            const QString right = UserRights::Encipher(QStringLiteral("32768"), "watch");
            const QString id = XMLRoleInfo::GetRoleId("watch");
            c.save = [last, right, id](int version) {
                *last = version;
                return XMLRoleInfo::UpdateRole(id, "watch", version ? "odd" : "even", right, {{"7:0", "1"}})
                    == STORE_OK;
            };
            c.listen = [](SaveTroubleNotice::Listener listener) { XMLRoleInfo::SetSaveListener(std::move(listener)); };
            c.grow = [] {
                RoleInfoRecord role;
                role.name = QStringLiteral("one more");
                role.right = UserRights::Encipher(QStringLiteral("32768"), role.name);
                return XMLRoleInfo::AddRole(role) == STORE_OK;
            };
            c.load = [before, records] {
                if (XMLRoleInfo::Check() != STORE_OK)
                    return QStringLiteral("the role store does not load");
                QMap<QString, QString> now;
                XMLRoleInfo::GetRoleList(now);
                return Counted("roles", now.size(), before + records);
            };
        } else if (name == QLatin1String("userlist.xml")) {
            // Both lists load the same file. Version 1 then gets one account more than version 0,
            // so the versions differ in size as well as content.
            auto lists = std::make_shared<std::array<CUserList, 2>>();
            int before = 0;
            for (int v = 0; v < 2 && ready; ++v) {
                (*lists)[v].Load(c.path); // a missing file is an empty list
                // Both lists load before any save, so before comes out the same on each pass.
                before = (*lists)[v].Count();
                for (int i = 0; i < records + v && ready; ++i) {
                    UserListEntry entry;
                    CopyBounded(entry.UserName, sizeof(entry.UserName),
                                QByteArray("account" + QByteArray::number(i)).constData());
                    ready = (*lists)[v].AddUser(entry) > 0; // the id given
                }
            }
            const QString path = c.path;
            c.save = [lists, last, path](int version) {
                *last = version;
                return (*lists)[version].Save(path) == CUserList::OK;
            };
            // Adds to the list that was saved last, so the grown file extends the version already
            // on disk.
            c.grow = [lists, last, path] {
                UserListEntry entry;
                CopyBounded(entry.UserName, sizeof(entry.UserName), "one more");
                CUserList &list = (*lists)[*last];
                return list.AddUser(entry) > 0 && list.Save(path) == CUserList::OK;
            };
            // Each list gets the listener, since either one may be the one that saves.
            c.listen = [lists](const SaveTroubleNotice::Listener &listener) {
                for (CUserList &list : *lists)
                    list.SetSaveListener(listener);
            };
            c.load = [path, before, records] {
                CUserList list;
                if (list.Load(path) != CUserList::OK)
                    return QStringLiteral("the account list does not load");
                // Accepts the account count of either version.
                return Counted("accounts", list.Count(), before + records, before + records + 1);
            };
            c.state = lists;
        } else if (name == QLatin1String("alarmlink.xml")) {
            auto configs = std::make_shared<std::array<CAlarmLinkConfig, 2>>();
            int before = 0;
            for (int v = 0; v < 2 && ready; ++v) {
                (*configs)[v].Load(file.constData()); // a missing file links nothing
                before = (*configs)[v].DeviceCount();
                for (int i = 0; i < records + v && ready; ++i)
                    ready = (*configs)[v].AddDevice(100 + i, i % 4, 0) != nullptr;
            }
            c.save = [configs, last, file](int version) {
                *last = version;
                return (*configs)[version].Save(file.constData()) == CAlarmLinkConfig::OK;
            };
            c.grow = [configs, last, file] {
                CAlarmLinkConfig &config = (*configs)[*last];
                // Id 99999 stays clear of the ids 100 + i as long as records stays below 99899.
                return config.AddDevice(99999, 0, 0) && config.Save(file.constData()) == CAlarmLinkConfig::OK;
            };
            c.listen = [configs](const SaveTroubleNotice::Listener &listener) {
                for (CAlarmLinkConfig &config : *configs)
                    config.SetSaveListener(listener);
            };
            c.load = [file, before, records] {
                CAlarmLinkConfig config;
                if (config.Load(file.constData()) != CAlarmLinkConfig::OK)
                    return QStringLiteral("the alarm links do not load");
                return Counted("alarm devices", config.DeviceCount(), before + records, before + records + 1);
            };
            c.state = configs;
        } else if (name == QLatin1String("viewinfo.xml")) {
            XMLViewInfo::CreateDefaultFile();
            for (int i = 0; i < records; ++i)
                XMLViewInfo::AddGroup(QStringLiteral("group%1").arg(i));
            QMap<QString, QString> groups;
            XMLViewInfo::GetGroupList(groups);
            // ready only when exactly records groups are listed after the adds.
            ready = groups.size() == records;
            // QMap's first key is its smallest. With no groups it is empty, and save renames that.
            const QString first = groups.isEmpty() ? QString() : groups.firstKey();
            c.save = [last, first](int version) {
                *last = version;
                return XMLViewInfo::RenameGroup(first, version ? "odd" : "even") == STORE_OK;
            };
            c.grow = [] { return XMLViewInfo::AddGroup(QStringLiteral("one more")) == STORE_OK; };
            c.listen = [](SaveTroubleNotice::Listener listener) { XMLViewInfo::SetSaveListener(std::move(listener)); };
            c.load = [records] {
                QMap<QString, QString> now;
                // The group list is read first, and reading loads the file. Only after that does
                // TakeKeptAside show whether the file was set aside, and the check comes before
                // any counting.
                XMLViewInfo::GetGroupList(now);
                if (!XMLViewInfo::TakeKeptAside().isEmpty())
                    return QStringLiteral("the view store was kept aside");
                return Counted("view groups", now.size(), records);
            };
        } else if (name == QLatin1String("MonitorScheme.xml")) {
            auto schemes = std::make_shared<std::array<XMLMonitorScheme, 2>>();
            for (int v = 0; v < 2 && ready; ++v) {
                (*schemes)[v].Load(file.constData()); // no file yet: the path is taken all the same
                for (int i = 0; i < records + v && ready; ++i)
                    ready = (*schemes)[v].AddPlan(QByteArray("plan" + QByteArray::number(i)).constData()) != nullptr;
            }
            c.save = [schemes, last](int version) {
                *last = version;
                return (*schemes)[version].Save() == 0;
            };
            c.grow = [schemes, last] {
                XMLMonitorScheme &scheme = (*schemes)[*last];
                return scheme.AddPlan("one more") && scheme.Save() == XMLMonitorScheme::OK;
            };
            c.listen = [schemes](const SaveTroubleNotice::Listener &listener) {
                for (XMLMonitorScheme &scheme : *schemes)
                    scheme.SetSaveListener(listener);
            };
            c.load = [file, records] {
                XMLMonitorScheme scheme;
                if (scheme.Load(file.constData()) != 0)
                    return QStringLiteral("the schemes do not load");
                // No count is taken before the adds, so a file that already held plans would read
                // as wrong.
                return Counted("plans", scheme.Plans().size(), records, records + 1);
            };
            c.state = schemes;
        } else if (name == QLatin1String("backup.xml")) {
            auto managers = std::make_shared<std::array<CXmlBackUpManager, 2>>();
            for (int v = 0; v < 2 && ready; ++v) {
                (*managers)[v].Load(file.constData()); // no file yet: the path is taken all the same
                for (int i = 0; i < records + v && ready; ++i)
                    ready = (*managers)[v].AddChannel(100 + i, i % 4, "cam", 0) != nullptr;
            }
            c.save = [managers, last](int version) {
                *last = version;
                return (*managers)[version].Save() == XmlBackupFile::OK;
            };
            c.grow = [managers, last] {
                CXmlBackUpManager &manager = (*managers)[*last];
                return manager.AddChannel(99999, 0, "one more", 0) && manager.Save() == XmlBackupFile::OK;
            };
            c.listen = [managers](const SaveTroubleNotice::Listener &listener) {
                for (CXmlBackUpManager &manager : *managers)
                    manager.SetSaveListener(listener);
            };
            c.load = [file, records] {
                CXmlBackUpManager manager;
                if (manager.Load(file.constData()) != XmlBackupFile::OK)
                    return QStringLiteral("the backup channels do not load");
                int count = 0;
                for (auto *channel = manager.GetFirstChannel(); channel; channel = manager.GetNextChannel())
                    ++count;
                return Counted("backup channels", count, records, records + 1);
            };
            c.state = managers;
        } else if (name == QLatin1String("backupPeriod.xml")) {
            auto plans = std::make_shared<std::array<CXmlBackupPeriodTimeManager, 2>>();
            for (int v = 0; v < 2 && ready; ++v) {
                (*plans)[v].Load(file.constData()); // no file yet: the path is taken all the same
                // Seven days of six periods each. Slot s runs from s × 3600 to s × 3600 + 1800 +
                // v, so slot 2 in version 1 ends at 9001. The versions differ by one in each end
                // time, not in count.
                for (int day = 0; day < 7 && ready; ++day) {
                    CXmlBackupWeek *week = (*plans)[v].AddWeek(day);
                    for (int slot = 0; slot < 6 && week && ready; ++slot)
                        ready = week->AddPeriod(slot, 1, slot * 3600, slot * 3600 + 1800 + v, 0) != nullptr;
                    // A day that AddWeek could not create sets ready to false.
                    ready = ready && week;
                }
            }
            c.save = [plans, last](int version) {
                *last = version;
                return (*plans)[version].Save() == XmlBackupFile::OK;
            };
            c.listen = [plans](const SaveTroubleNotice::Listener &listener) {
                for (CXmlBackupPeriodTimeManager &plan : *plans)
                    plan.SetSaveListener(listener);
            };
            c.load = [file] {
                CXmlBackupPeriodTimeManager plan;
                if (plan.Load(file.constData()) != XmlBackupFile::OK)
                    return QStringLiteral("the backup periods do not load");
                // The file must hold all seven days, whichever version wrote it.
                return Counted("days", plan.WeekCount(), 7);
            };
            c.state = plans;
        } else {
            ready = false;
        }
        // Every store except data.xml repeats its last save call with the version held in last.
        // For the static stores that applies the same change again, and the store saves it.
        if (!c.saveAgain) {
            const auto save = c.save;
            c.saveAgain = [save, last] { return save(*last); };
        }
        // The callbacks stay set, and the empty path alone marks the failure.
        if (!ready)
            c.path.clear();
        return c;
    }

private:
    // Empty when count matches either expected value. The message names only expected: for
    // example, 3 plans read with 5 expected gives "3 plans read, 5 expected".
    static QString Counted(const char *what, int count, int expected, int orExpected = -1)
    {
        return count == expected || count == orExpected
            ? QString()
            : QStringLiteral("%1 %2 read, %3 expected").arg(count).arg(what).arg(expected);
    }
    // -1 when the file does not open. Otherwise it walks the devices from the first to the last
    // that reads OK.
    static int DeviceCount(const QByteArray &file)
    {
        XMLDeviceInfo store;
        if (store.Open(file.constData()) != XMLDeviceInfo::OK)
            return -1;
        int count = 0;
        DEVICE_INFO d;
        for (int r = store.GetFirstDevice(&d); r == XMLDeviceInfo::OK; r = store.GetNextDevice(&d))
            ++count;
        return count;
    }
};
