#pragma once
// What a cloud account's flow changes in the device list, made by the sink in slices on the
// thread that owns the device list's views (the window's), one change after the other: what the
// listed devices add to the device list's file judged first (when it would grow past what the
// start reads back, nothing is changed and the operator is told), the account's group found by its
// mark, the listed devices added or updated by cloud id, and, after a list that came whole, the
// group's devices of the account that it no longer names removed the way the operator deletes a
// device, each logged, and the operator told in one toast.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

class DeviceStoreGrowth;
class ICloudDeviceSink;
struct DEVICE_INFO;

class CCloudAccountChanges
{
public:
    // The accounts whose devices live in a group of their own: each value is the connect type of
    // their devices and the mark of their group (GroupOrgRecord::nCloud).
    enum Cloud { VENN = 9, OLVAR = 16 };

    // A device as the account lists it.
    struct Device
    {
        QByteArray id, name;
        int devType = 0;
        bool setType = true; // false keeps a stored device's type (a rename)
    };

    // A device of any cloud flow as it is to be stored (ZQ imports store theirs at once).
    struct Record
    {
        QByteArray address, name, user, password;
        bool setType = false;
        int devType = 0;
        int connectType = 0;
        int groupId = 0;
    };
    // Updates the device of that address, or adds it and logs the addition: 0, or the sink's
    // refusal (STORE_TOO_LARGE when the device list's file has no room for it).
    static int StoreRecord(ICloudDeviceSink *sink, const Record &record);

    // The most devices one call of the removal takes (the stores that name devices are written
    // once, at the end). A step adds, updates or removes at most STEP_CHANGES devices, however fast
    // the machine.
    enum { REMOVE_BATCH = 20, STEP_CHANGES = 500 };

    // The list a sign-in read: stored in the account's group, made when there is none; after a
    // list that came `whole`, what the group holds of the account and the list does not name goes.
    static std::unique_ptr<CCloudAccountChanges> SignIn(Cloud cloud, std::vector<Device> listed, bool whole);
    // A device added to or renamed in the account: stored in the account's group, if there is one.
    static std::unique_ptr<CCloudAccountChanges> Stored(Cloud cloud, const Device &device);
    // A device deleted from the account: removed from the device list, without a word.
    static std::unique_ptr<CCloudAccountChanges> Removed(Cloud cloud, const QByteArray &id);

    ~CCloudAccountChanges();
    CCloudAccountChanges(const CCloudAccountChanges &) = delete;
    CCloudAccountChanges &operator=(const CCloudAccountChanges &) = delete;

    // Makes the next changes until the deadline has passed or STEP_CHANGES devices changed (at
    // least one change); true once all are made.
    bool Step(ICloudDeviceSink *sink, const QDeadlineTimer &deadline);

    // A copy of a stored device taken under its lock, its texts ended; false when the store does
    // not hold it.
    static bool CopyOfDevice(int deviceId, DEVICE_INFO *out);

    // The account's group in the program's language (the name a new group gets).
    static QByteArray GroupName(Cloud cloud);
    // The account's group: the one marked as its; else, in a store written before the mark, the
    // group of that name or the one that holds the account's devices, which is marked then.
    // 0 when there is none; STORE_TOO_LARGE when the device list's file has no room for the mark.
    static int FindGroup(Cloud cloud);

private:
    enum Phase { JUDGE, GROUP, STORE, COLLECT, REMOVE, TELL, DONE };

    // The group FindGroup finds, without marking it; `marked` whether it has the mark already.
    static int LookUpGroup(Cloud cloud, bool *marked);

    explicit CCloudAccountChanges(Cloud cloud);
    // The record `d` makes, and the device the list holds under its address (cleared when none).
    static void Compose(const Record &d, DEVICE_INFO *record, DEVICE_INFO *stored);
    Record RecordOf(const Device &device, int groupId) const;
    void Store(ICloudDeviceSink *sink, const Device &device);
    // Counts what the account's group and the listed devices add to the device list's file, as the
    // store will charge them.
    void BeginJudging();
    void Judge(const Device &device);
    bool Collect(const QDeadlineTimer &deadline);
    // Removes up to `most` devices; the devices it looked at.
    int RemoveBatch(ICloudDeviceSink *sink, int most);
    // A device the sweep is to remove is still the account's and still unlisted.
    bool StillToSweep(int deviceId) const;
    void HoldSaves(bool hold);

    Cloud m_cloud;
    Phase m_phase = JUDGE;
    std::unique_ptr<DeviceStoreGrowth> m_growth;
    int m_judgedGroupId = 0; // the group the devices are counted in
    bool m_makeGroup = false;
    bool m_sweep = false;    // remove the group's devices of the account that the list does not name
    bool m_removing = false; // the sink's removal has begun and is to be ended
    std::vector<Device> m_listed;
    QSet<QByteArray> m_listedIds;
    std::vector<QByteArray> m_removeIds; // asked for by cloud id
    int m_groupId = 0;
    size_t m_next = 0;
    QList<int> m_candidates; // the device ids the sweep looks at
    int m_nextCandidate = 0;
    std::vector<int> m_removals;
    size_t m_nextRemoval = 0;
    // While the changes are made, the device store's writer leaves the file alone (each of its
    // saves renders the whole list under the lock an addition waits for); it saves once after.
    bool m_holdingSaves = false;
};
