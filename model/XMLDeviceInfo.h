#pragma once

#include "app/StoresReadInPart.h"
#include "model/DEVICE_INFO.h"
#include "model/GroupChannelEntry.h"
#include "model/GroupOrgRecord.h"
#include "model/SaveTroubleNotice.h"

#include <QByteArrayList>
#include <QList>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// The "data.xml" store: the parsed document in memory, its lookups and changes, and the
// writer thread that saves changes. Every access to the document, the save included, runs
// under the document mutex; elements never leave the object. Lookups and a save's render only
// read it and share the mutex (the GUI's lookups never wait for a render of the whole store);
// changes and the writer's compaction take it alone. A render lets go of the document between
// steps of RENDER_STEP nodes, where a waiting change goes first, and starts again when one did.
class XMLDeviceInfo : public QThread
{
public:
    enum Result {
        OK = 0,
        NOT_FOUND = -1,
        NO_DOCUMENT = -101,
        FILE_ERROR = -102,
        HELD = -103,
        TOO_LARGE = -104,  // the file would be larger than the start reads: not written, or not changed
        NO_MEMORY = -105,  // the memory ran out: nothing written, or nothing changed
        ID_TAKEN = -106,   // an element has the id given already
        NO_ID_LEFT = -107, // every id up to INT_MAX has been given out
        ATTRIBUTE_MISSING = -401
    };
    // What DrawId answers when every id up to INT_MAX - 1 has been given out.
    enum { NO_ID = 0 };
    enum { SAVE_CYCLES = 30 };
    // Devices the writer compacts in one hold of the document: a lookup waits for at most these.
    enum { COMPACT_CHUNK = 256 };
    // Nodes a save renders in one hold of the document: a change waits for at most these. After
    // RENDER_TRIES renders that a change broke off, a save renders the store in one hold.
    enum { RENDER_STEP = 2048, RENDER_TRIES = 3 };

    // Room under the size bound set aside for devices added in parts (an import): other changes
    // are judged as though it were taken. What is left of it is given back at its end.
    class Reservation
    {
    public:
        Reservation() = default;
        ~Reservation() { Release(); }
        Reservation(const Reservation &) = delete;
        Reservation &operator=(const Reservation &) = delete;
        void Release();

    private:
        friend class XMLDeviceInfo;
        XMLDeviceInfo *m_store = nullptr;
        qint64 m_left = 0;
    };

    XMLDeviceInfo();
    ~XMLDeviceInfo() override;

    // Writes a fresh "data.xml" into the data directory, replacing any file there.
    static int CreateDefaultFile(const QString &dataDir);
    // Length of one writer cycle; tests shorten it.
    static void SetCycleIntervalMs(int ms);
    static int CycleIntervalMs();
    // Called on every taking of the document mutex, before it is taken; tests check with it
    // that no caller waits for the document while it holds a lock of its own.
    typedef void (*LockProbe)(void *context);
    static void SetDocumentLockProbe(LockProbe probe, void *context);
    // Called by a save before each step of its render, while it holds the document; tests hold a
    // save there.
    static void SetSaveRenderProbe(LockProbe probe, void *context);
    // Called by a change once it has its turn, before it waits for the document.
    static void SetChangeTurnProbe(LockProbe probe, void *context);

    // A damaged file is kept aside and noted for the start-up report; what could be read is used,
    // but Save answers HELD until the operator has been told (StoreDamageReport::Told). Read in
    // part, the store registers with `readInPart`, the start's registry, to be written again once
    // told; its devices and groups are the records it kept.
    int Open(const char *path, StoresReadInPart *readInPart = nullptr);
    // A write that fails keeps the changes marked: the writer tries again at its next counted
    // save (every SAVE_CYCLES cycles), not at every cycle, since a full disk takes a whole render
    // and a file's worth of writing each time. So does one refused as too large (TOO_LARGE), which
    // leaves the file as it was.
    int Save();
    // Told once when the saves start failing (SaveTroubleNotice::NOT_WRITTEN_KEPT) and once when
    // one is written again, from the thread that saved.
    void SetSaveListener(SaveTroubleNotice::Listener listener);
    bool SavesHeld() const;
    // The last Open read the whole file: none of it was missing or damaged.
    bool ReadWhole() const;
    int SaveCycle();
    int Stop();
    void RequestSave();
    // Held (counted), the writer's cycles leave the file alone: each save renders the whole
    // document under its lock, which an import adding thousands of devices waits for again and
    // again. The last release asks for a save at the next cycle. Save itself still writes.
    void HoldCycleSaves(bool hold);
    void Clear();
    bool IsChanged() const;
    int CycleCount() const;
    // The devices read at Open are compacted by the writer thread from its second cycle on, off
    // the start's road; additions and changes are compacted at once. True until it has passed
    // every device read.
    bool Compacting() const;
    // Devices kept as whole elements: those that cannot be compact, and those not yet reached.
    int DeviceElements() const;

    // The size of the file a save would write now, kept as the store changes (no render).
    qint64 StoredSize() const;
    // What the file can still grow by within the bound the start reads (XmlFileReader::SizeBound),
    // the room reserved counted as taken; negative when it is past it.
    qint64 FreeBytes() const;
    // The bytes a device takes in the file; an id of 0 is counted as the widest an id is written.
    static qint64 DeviceBytes(const DEVICE_INFO &info);
    // What the store charges additions besides their lines, as it stands now; DeviceStoreGrowth
    // counts many additions with it before they are made.
    struct AdditionTerms
    {
        qint64 free = 0;            // FreeBytes
        int nextId = NO_ID;         // the id the next addition gets
        std::vector<int> idsAhead;  // ids in use after it, ascending: the additions pass over them
        qint64 firstDeviceTags = 0; // what the container's tags add with its first device
        qint64 oneDigitCounter = 0; // what the counter's element grows by holding a one-digit id
    };
    AdditionTerms TermsOfAdditions();
    // Sets `bytes` aside for additions charged to `room`; false, nothing set aside, when they do not
    // fit. A room reserved before is given back first.
    bool Reserve(qint64 bytes, Reservation *room);
    // Grows the lookups for `devices` more at once: grown by the additions, each of their doublings
    // would hold an addition (and the window that made it) for the whole table. Off the window's
    // thread, before many additions.
    void PrepareForDevices(int devices);

    static int ReadDevice(const TiXmlElement *e, DEVICE_INFO *info);
    static int WriteDevice(TiXmlElement *e, const DEVICE_INFO *info);
    static int ReadOrg(const TiXmlElement *e, GroupOrgRecord *org);
    static int WriteOrg(TiXmlElement *e, const GroupOrgRecord *org);
    static int ReadVideoChannel(const TiXmlElement *e, GroupChannelEntry *entry);
    static int WriteVideoChannel(TiXmlElement *e, const GroupChannelEntry *entry);

    // Walks: -1 at the end; otherwise the result of reading the element (0 or -401), so a
    // loader can skip an element that lacks a required attribute and go on.
    int GetFirstOrg(GroupOrgRecord *org);
    int GetNextOrg(GroupOrgRecord *org);
    int GetFirstDevice(DEVICE_INFO *info);
    int GetNextDevice(DEVICE_INFO *info);
    int GetFirstVideoChannel(GroupChannelEntry *entry);
    int GetNextVideoChannel(GroupChannelEntry *entry);

    // Raises the counter above every id in use, also when "GlobalID" or its "ID" is missing
    // (then -1 or -401 is returned all the same).
    int ReadGlobalId(int *id);
    void SetGlobalId(int id);
    int NextFreeId() const;
    // The next free id that neither the document nor taken(id) uses; the counter moves past it.
    // NO_ID when the counter has reached INT_MAX: the addition is to be refused.
    int DrawId(const std::function<bool(int)> &taken);

    bool HasOrgNode(int groupId) const;
    int FindOrgIdByName(const char *name) const;
    bool HasDeviceNode(int deviceId) const;
    bool HasDeviceNodeByAddress(const char *address) const;
    bool HasVideoChannelNode(int deviceId, int groupId, int channel) const;
    bool DeviceNameExists(const char *name) const;
    bool AddressPortExists(const char *address, int port) const;
    bool P2PIdExists(const char *p2pId) const;
    bool VideoChannelExists(int deviceId, int groupId, int channel) const;
    int CollectChildOrgs(int parentId, QList<GroupOrgRecord> *out, bool allDescendants) const;

    // Group and group channel changes are judged as a device's: one that would take the file past
    // the bound is refused before anything changes (`why` TOO_LARGE), the id counter included.
    // An id of 0 draws the next one that `taken` does not name either; an id given that an
    // element already has is refused (ID_TAKEN).
    bool AddOrgNode(GroupOrgRecord *org, int *why = nullptr, const std::function<bool(int)> &taken = nullptr);
    bool ModifyOrgNode(const GroupOrgRecord *org, int *why = nullptr);
    // What the group adds to the file, as AddOrgNode (under the id it holds, which no element has)
    // or ModifyOrgNode (an element has its id) would charge it; the id counter's digits not counted.
    qint64 OrgBytes(const GroupOrgRecord &org);
    // A device whose line would take the file past the bound is refused before anything changes
    // (`why` TOO_LARGE); its growth is taken from `room` first, when given. Otherwise `why` is OK,
    // ID_TAKEN or NO_ID_LEFT. An id of 0 draws the next one that `taken` does not name either.
    bool AddDeviceNode(DEVICE_INFO *info, int *why = nullptr, Reservation *room = nullptr,
                       const std::function<bool(int)> &taken = nullptr);
    // At once the caller's thread writes the file; at the next cycle the writer thread does, once
    // for all the rewrites made meanwhile.
    enum SaveWhen { SAVE_AT_ONCE, SAVE_NEXT_CYCLE };
    // Refused as AddDeviceNode when the change would grow the file past the bound; a change that
    // does not grow it is never refused so.
    bool ModifyDeviceNode(int deviceId, const DEVICE_INFO *info, SaveWhen when = SAVE_AT_ONCE, int *why = nullptr);
    int DeleteDeviceNode(int deviceId);
    // Deletes the devices of those ids in one pass over the device elements; how many went.
    int DeleteDeviceNodes(const std::vector<int> &deviceIds);
    void DeleteGroupDeviceNodes(int groupId);
    int DeleteOrgNode(int groupId, bool wholeNode);
    bool AddVideoChannelNode(const GroupChannelEntry *entry, const GroupChannelEntry *anchor, bool afterAnchor,
                             int *why = nullptr);
    int DeleteVideoChannelNode(int deviceId, int groupId, int channel);

protected:
    void run() override;

private:
    int openDocument(const char *path, int *kept);
    std::unique_lock<std::shared_mutex> lockDocument() const;
    std::shared_lock<std::shared_mutex> readDocument() const;
    int highestIdLocked() const;
    bool idInUseLocked(int id) const;
    int drawIdLocked(const std::function<bool(int)> &taken);
    // The id drawIdLocked would give, the counter not moved past it: NO_ID when none is left.
    int peekIdLocked(const std::function<bool(int)> &taken);
    // What the counter's element grows by when it holds `value`.
    qint64 globalGrowthLocked(int value) const;
    // The ids of devices and groups above `id`, ascending.
    std::vector<int> idsInUseAboveLocked(int id) const;
    TiXmlElement *orgInfo() const;
    TiXmlElement *findOrgNode(int groupId) const;
    static TiXmlElement *findOrgNodeUnder(TiXmlElement *parent, int groupId);
    static TiXmlElement *findOrgNodeByNameUnder(TiXmlElement *parent, const char *name);
    TiXmlNode *findDeviceNode(int deviceId) const;
    TiXmlElement *findVideoChannelNode(int deviceId, int groupId, int channel) const;
    TiXmlElement *container(const char *name) const;
    TiXmlElement *ensureContainer(const char *name);
    void ensureDocument(bool withGlobalId);
    void setGlobalIdLocked(int id);
    void collectChildOrgsLocked(TiXmlElement *parent, QList<GroupOrgRecord> *out, bool all) const;
    bool deleteGroupDeviceNodesLocked(int groupId);
    int deleteOrgNodeLocked(int groupId, bool wholeNode);
    // What a new group element adds to the file; it stays in the document when `keep`, asked
    // with that growth, says so.
    qint64 orgAdditionBytesLocked(const GroupOrgRecord &stored, const std::function<bool(qint64)> &keep);
    static qint64 orgChangeBytes(const TiXmlElement &e, const GroupOrgRecord &org);
    int firstOfLocked(const char *containerName, const char *elementName);
    int deviceStepLocked(DEVICE_INFO *info);
    TiXmlNode *settleDeviceLocked(TiXmlNode *n, const TiXmlElement &e);
    void forgetDeviceNodeLocked(const TiXmlNode *n, TiXmlNode *next);
    bool compactSomeDevices();
    void markChanged();
    // The file's size; the parts not known are counted first.
    qint64 storedSizeLocked() const;
    // Whether the file takes `growth` more bytes; the part `room` holds is taken from it.
    bool takeGrowthLocked(qint64 growth, Reservation *room);
    void removeDeviceNodeLocked(TiXmlNode *n, const TiXmlElement &e);
    // Size kept as the store changes; forgotten (counted again when asked) after a change it
    // does not follow.
    void forgetSizesLocked();
    void otherNodesChangedLocked() { m_otherBytes = -1; }
    // The document as the file is to hold it, in pieces; false when it is gone or the saves are held.
    bool renderLocked(std::shared_lock<std::shared_mutex> &lock, QByteArrayList *texts, int *result);
    void waitUntil(std::chrono::steady_clock::time_point end);
    // The device elements by id and by the texts additions are checked against: built at the first
    // lookup, kept up to date by additions, deletions and changes, and built anew after a change
    // it cannot follow. Without it each addition scanned every device.
    struct DeviceIndex;
    DeviceIndex &deviceIndexLocked() const;
    // Asks the index under a shared hold; its first build takes the document alone.
    bool askDeviceIndex(const std::function<bool(const DeviceIndex &)> &ask) const;
    void dropDeviceIndexLocked();
    void unindexDeviceLocked(const TiXmlElement &e, const TiXmlNode *n);

    std::string m_path;
    mutable std::unique_ptr<DeviceIndex> m_deviceIndex;
    // The file's size in parts: the device container's children, and the top-level nodes but the
    // container and the id counter (both printed when asked); -1 while not known.
    mutable qint64 m_deviceBytes = -1;
    mutable qint64 m_otherBytes = -1;
    qint64 m_reserved = 0;
    int m_nextId = 1;
    TiXmlDocument *m_doc = nullptr;
    TiXmlNode *m_elementCursor = nullptr;
    TiXmlNode *m_groupCursor = nullptr;
    // The next device the writer's compaction looks at; the devices before it are done.
    TiXmlNode *m_compactCursor = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_changed = false;
    bool m_saveNow = false;
    int m_cycleHolds = 0;
    uint64_t m_changeCount = 0; // lets a save clear the flags only when nothing changed meanwhile
    int m_cycles = 0;
    int m_heldUntilTold = 0; // the start-up report's entry for a damaged file, 0 when sound
    bool m_readWhole = false;
    SaveTroubleNotice m_saveTrouble{true};
    StoresReadInPart::Registration m_readInPart;
    mutable std::shared_mutex m_docMutex;
    // Taken by a change while it waits for the document: a render between its steps waits here,
    // so that the change goes first. The count of the document's exclusive holds tells a render
    // that its document may have changed.
    mutable std::mutex m_turnMutex;
    mutable uint64_t m_exclusiveHolds = 0;
    // The walks' cursors, which walks move under a shared hold of the document.
    std::mutex m_cursorMutex;
    std::mutex m_saveMutex; // keeps saves in order
    std::mutex m_wakeMutex;
    std::condition_variable m_wake; // ends a cycle's pause early at stop
};
