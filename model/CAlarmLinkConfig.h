#pragma once

#include "app/StoresReadInPart.h"
#include "model/SaveTroubleNotice.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CAlarmLinkDevice;
class CAlarmLinkEvent;
class CAlarmLinkSet;
class TiXmlDocument;
struct DefencePeriod;

// The whole alarm-link configuration, the model of "alarmlink.xml": one CAlarmLinkDevice per
// channel, keyed by "devId:channel:channelType" and walked in the byte order of that text, and
// one CAlarmLinkSet per alarm type. It owns everything it holds and takes no lock itself: the
// data center's alarm-link mutex guards the live configuration (CDataCenter::LockAlarmLinks).
class CAlarmLinkConfig
{
public:
    enum Result {
        OK = 0,
        NOT_FOUND = -1,
        NO_PATH = -101,
        FILE_ERROR = -102, // not loaded (missing, empty, not XML) or not written
        NO_ROOT = -201,
        ATTRIBUTE_MISSING = -401,
        NOT_WHOLE = -402, // the file holds more than the model (a repeated record, a period no slot takes)
    };

    CAlarmLinkConfig();
    ~CAlarmLinkConfig();
    CAlarmLinkConfig(const CAlarmLinkConfig &) = delete;
    CAlarmLinkConfig &operator=(const CAlarmLinkConfig &) = delete;

    // "%1:%2:%3": devId unsigned, channel and channelType as signed 16-bit numbers.
    static std::string DeviceKey(int devId, int channel, int channelType);

    CAlarmLinkDevice *FindDevice(int devId, int channel, int channelType) const;
    // A new record without events, replacing (and deleting) one stored under the same key.
    CAlarmLinkDevice *AddDevice(int devId, int channel, int channelType);
    bool HasDevice(int devId, int channel, int channelType) const;
    // Takes ownership and stores the record under its own key, replacing one stored there.
    void SetDevice(CAlarmLinkDevice *record);
    int RemoveDevice(int devId, int channel, int channelType);
    // One walk at a time, in key order; removing the record under the cursor ends the walk.
    CAlarmLinkDevice *GetFirstDevice();
    CAlarmLinkDevice *GetNextDevice();
    int DeviceCount() const { return static_cast<int>(m_devices.size()); }

    CAlarmLinkSet *AddSet(int alarmType);
    CAlarmLinkSet *FindSet(int alarmType) const;
    int RemoveSet(int alarmType);

    void ClearDevices();
    void ClearSets();
    int CopyFrom(const CAlarmLinkConfig *source);
    CAlarmLinkConfig *Clone() const;

    // "alarmlink.xml" (path as UTF-8). Load keeps the per-type sets until the file replaces
    // them. Elements that lack a required attribute (or hold a number beyond 32 bits) are skipped
    // while the rest is read (-401); so are a repeated record or element, a period of a day
    // outside 0..6 and one no slot of its day takes (-402, when no attribute was missing). Either
    // keeps a copy of the file aside, since the next save writes the model. A damaged file gives
    // what could be read before the damage and -102; one without "AlarmLink" -201, also copied.
    // A load that kept a copy registers with `readInPart`, the start's registry, to be written
    // again once told: by `save` (the owner's, which may lock), by Save(path) when unset.
    int Load(const char *path, StoresReadInPart *readInPart = nullptr, std::function<int()> save = {});
    int Save(const char *path) const;
    // Told once when its writes start failing (SaveTroubleNotice::NOT_WRITTEN, or TOO_LARGE when
    // the file would be larger than the start reads) and once when one is written again. A copy
    // made by Clone, a copy of the same store, tells the same notice.
    void SetSaveListener(SaveTroubleNotice::Listener listener) { m_saveTrouble->SetListener(std::move(listener)); }
    int Parse(const TiXmlDocument *doc);
    int Build(TiXmlDocument *doc) const;
    // Puts one period into a day's six slots (see the merge rules in the source); false when no
    // slot takes it.
    static bool MergePeriod(DefencePeriod *day, int beginHour, int beginMin, int beginSec, int endHour, int endMin,
                            int endSec);

private:
    void replaceDevice(const std::string &key, CAlarmLinkDevice *record);

    std::map<std::string, CAlarmLinkDevice *> m_devices;
    std::map<int, CAlarmLinkSet *> m_sets;
    std::string m_cursorKey; // key of the record the walk returned last
    bool m_cursorValid = false;
    std::shared_ptr<SaveTroubleNotice> m_saveTrouble = std::make_shared<SaveTroubleNotice>(false);
    StoresReadInPart::Registration m_readInPart;
};
