/*
 * Keeps the alarm-link model in two maps of owned raw pointers: device records keyed by DeviceKey
 * text and per-type sets keyed by alarm type, each deleted when replaced, removed, cleared or
 * destroyed. Load reads the file, clears only the devices, and lets Parse rebuild them through
 * AddDevice and AddSet while an XmlRecordReader notes skipped or surplus elements. Save renders
 * Build's document through XmlFileWriter and reports to the SaveTroubleNotice shared with clones.
 * The device walk keeps the last key rather than an iterator, so map changes between calls leave
 * it usable.
 */
#include "model/CAlarmLinkConfig.h"

#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CAlarmLinkSet.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"
#include "model/XmlRecordReader.h"
#include "platform/os/OsText.h"

#include <QByteArray>
#include <cstring>
#include <set>
#include <tinyxml.h>

namespace {

// The alarm types the file holds, in the order they are written and read.
struct TypeElement
{
    const char *name;
    // Alarm type code: the key of m_sets and of a device's events.
    int code;
};
// Build writes sets and events in this order; Parse looks each name up once per parent in the same
// order, so the spelling must match the file.
const TypeElement kTypeElements[] = {
    {"MotionDetecet", 1}, {"VideoLost", 3}, {"AlarmSensor", 0}, {"VideoShelter", 2},
    {"DISKFul", 4},       {"DISKError", 5}, {"Disconnect", 7},  {"Analyze", 8},
};

// Reads every named attribute; false when one is missing or out of range. `anyBits` names the one
// that holds any 32 bits, written unsigned.
template <size_t N>
bool readAll(XmlRecordReader &read, const TiXmlElement *e, const char *const (&names)[N], int (&values)[N],
             const char *anyBits = nullptr)
{
    // Reads names[i] into values[i] and stops at the first failure, leaving later values unset.
    for (size_t i = 0; i < N; ++i) {
        // Matched by text, so only the attribute named exactly anyBits may hold any 32-bit
        // pattern, e.g. a Decoder written as 4294967295.
        const bool wide = anyBits && std::strcmp(names[i], anyBits) == 0;
        if (!read.Required(e, names[i], &values[i], wide ? XmlDocumentFile::ANY_32_BITS : XmlDocumentFile::INT_OR_NONE))
            return false;
    }
    return true;
}

// The first element of that name below `parent`; a second one is more than the model holds.
const TiXmlElement *onlyChild(XmlRecordReader &read, const TiXmlElement *parent, const char *name)
{
    // Only the first is returned; a second sibling of that name is never read, and Parse then
    // reports NOT_WHOLE unless an attribute was also missing.
    const TiXmlElement *e = parent->FirstChildElement(name);
    if (e && e->NextSiblingElement(name))
        read.Lost();
    return e;
}

int16_t low16(int value)
{
    // Keeps the low 16 bits, e.g. 65537 becomes 1 and 40000 becomes -25536, matching the int16_t
    // fields of the records.
    return static_cast<int16_t>(value);
}

// Each list fixes the index of every value in Parse and Build; here key[0..2] are DevID, Channel
// and ChannelType.
const char *const kDeviceAttrs[] = {"DevID", "Channel", "ChannelType"};
const char *const kEventAttrs[] = {"AlarmRecord", "TimeBefore", "TimeAfter", "Emap",
                                   "Capture",     "Sound",      "WndCount",  "Open"};
// Seconds come before minutes, so p[2] is BeginSec and p[3] BeginMin.
const char *const kTimeAttrs[] = {"Week", "BeginHour", "BeginSec", "BeginMin", "EndHour", "EndSec", "EndMin"};
// DecoderChanner is not listed: Parse reads it on its own and accepts its absence.
const char *const kPolicyAttrs[] = {"DevID", "Channel", "window", "stayTime", "Prepoint", "Decoder", "Stream"};
const char *const kSetAttrs[] = {"Enable", "Sound", "Capture"};

} // namespace

CAlarmLinkConfig::CAlarmLinkConfig() = default;

CAlarmLinkConfig::~CAlarmLinkConfig()
{
    ClearSets();
    ClearDevices();
}

// Example: devId -1, channel 3, channelType 0 give "4294967295:3:0"; keys compare as text, so
// device 10 sorts before device 2.
std::string CAlarmLinkConfig::DeviceKey(int devId, int channel, int channelType)
{
    return std::to_string(static_cast<uint32_t>(devId)) + ':' + std::to_string(low16(channel)) + ':'
        + std::to_string(low16(channelType));
}

CAlarmLinkDevice *CAlarmLinkConfig::FindDevice(int devId, int channel, int channelType) const
{
    auto it = m_devices.find(DeviceKey(devId, channel, channelType));
    return it == m_devices.end() ? nullptr : it->second;
}

void CAlarmLinkConfig::replaceDevice(const std::string &key, CAlarmLinkDevice *record)
{
    // operator[] inserts a null slot for a new key, and deleting null does nothing.
    CAlarmLinkDevice *&slot = m_devices[key];
    // Storing the very record already held under its key must not delete it.
    if (slot != record)
        delete slot;
    slot = record;
}

CAlarmLinkDevice *CAlarmLinkConfig::AddDevice(int devId, int channel, int channelType)
{
    auto *record = new CAlarmLinkDevice(devId, channel, channelType);
    // A record already under this key is deleted with its events; pointers to it must not be used
    // afterwards.
    replaceDevice(DeviceKey(devId, channel, channelType), record);
    return record;
}

bool CAlarmLinkConfig::HasDevice(int devId, int channel, int channelType) const
{
    return FindDevice(devId, channel, channelType) != nullptr;
}

void CAlarmLinkConfig::SetDevice(CAlarmLinkDevice *record)
{
    // The key comes from the record's own getters, so a record changed with SetKey is stored under
    // its new key.
    if (record)
        replaceDevice(DeviceKey(static_cast<int>(record->GetDevID()), record->GetChannel(), record->GetChannelType()),
                      record);
}

int CAlarmLinkConfig::RemoveDevice(int devId, int channel, int channelType)
{
    auto it = m_devices.find(DeviceKey(devId, channel, channelType));
    if (it == m_devices.end())
        return NOT_FOUND;
    // Only removing the cursor's own record ends the walk; removing any other key leaves
    // GetNextDevice working.
    if (m_cursorValid && m_cursorKey == it->first)
        m_cursorValid = false;
    delete it->second;
    m_devices.erase(it);
    return OK;
}

CAlarmLinkDevice *CAlarmLinkConfig::GetFirstDevice()
{
    // Restarts the walk; on an empty map the cursor stays invalid and GetNextDevice returns null
    // too.
    m_cursorValid = !m_devices.empty();
    if (!m_cursorValid)
        return nullptr;
    m_cursorKey = m_devices.begin()->first;
    return m_devices.begin()->second;
}

CAlarmLinkDevice *CAlarmLinkConfig::GetNextDevice()
{
    if (!m_cursorValid)
        return nullptr;
    // upper_bound on the saved key finds the next larger key even after inserts or removals;
    // records added after the cursor are visited, those before it are not.
    auto it = m_devices.upper_bound(m_cursorKey);
    m_cursorValid = it != m_devices.end();
    if (!m_cursorValid)
        return nullptr;
    m_cursorKey = it->first;
    return it->second;
}

CAlarmLinkSet *CAlarmLinkConfig::AddSet(int alarmType)
{
    auto *set = new CAlarmLinkSet(alarmType);
    CAlarmLinkSet *&slot = m_sets[alarmType];
    delete slot;
    slot = set;
    return set;
}

CAlarmLinkSet *CAlarmLinkConfig::FindSet(int alarmType) const
{
    auto it = m_sets.find(alarmType);
    return it == m_sets.end() ? nullptr : it->second;
}

int CAlarmLinkConfig::RemoveSet(int alarmType)
{
    auto it = m_sets.find(alarmType);
    if (it == m_sets.end())
        return NOT_FOUND;
    delete it->second;
    m_sets.erase(it);
    return OK;
}

void CAlarmLinkConfig::ClearDevices()
{
    for (auto &entry : m_devices)
        delete entry.second;
    m_devices.clear();
    // Clearing the devices ends any walk, since the saved key names no record.
    m_cursorValid = false;
}

void CAlarmLinkConfig::ClearSets()
{
    for (auto &entry : m_sets)
        delete entry.second;
    m_sets.clear();
}

int CAlarmLinkConfig::CopyFrom(const CAlarmLinkConfig *source)
{
    if (!source)
        return NOT_FOUND;
    // Copying onto itself returns early; clearing first would delete the records before they are
    // copied.
    if (source == this)
        return OK;
    // Devices and sets absent from the source are dropped; m_saveTrouble and m_readInPart stay as
    // they are.
    ClearDevices();
    ClearSets();
    for (const auto &entry : source->m_devices)
        SetDevice(entry.second->Clone());
    for (const auto &entry : source->m_sets)
        m_sets[entry.first] = new CAlarmLinkSet(*entry.second);
    return OK;
}

CAlarmLinkConfig *CAlarmLinkConfig::Clone() const
{
    auto *copy = new CAlarmLinkConfig;
    copy->CopyFrom(this);
    // The clone shares the same notice object, so save trouble of either is told through it; the
    // read-in-part registration is not carried over.
    copy->m_saveTrouble = m_saveTrouble;
    return copy;
}

// ---------------------------------------------------------------- "alarmlink.xml"

int CAlarmLinkConfig::Load(const char *path, StoresReadInPart *readInPart, std::function<int()> save)
{
    // A null path returns before the model is touched.
    if (!path)
        return NO_PATH;
    const QString file = QString::fromUtf8(path);
    // Marks the start of this load for RegisterIfKept below.
    const int begun = StoresReadInPart::LoadBegins();
    TiXmlDocument doc;
    const XmlDocumentFile::LoadResult loaded = XmlDocumentFile::Load(file, &doc);
    int result = FILE_ERROR;
    // A negative load result leaves the model unchanged and returns FILE_ERROR.
    if (loaded >= 0) {
        // Only the devices are cleared: sets of types missing from the file stay as they were.
        ClearDevices();
        // A damaged file gives FILE_ERROR even when Parse succeeds; only an undamaged file with a
        // non-OK parse is copied aside here.
        result = Parse(&doc);
        // What was not taken is gone from the model and so from the next save: keep the file.
        if (loaded == XmlDocumentFile::LOADED_DAMAGED)
            result = FILE_ERROR;
        else if (result != OK)
            XmlFileReader::KeepAside(file);
    }
    // The default rewrite copies the path into a QByteArray, so it does not depend on the caller's
    // buffer, and calls Save on this object.
    if (!save)
        save = [this, path = QByteArray(path)] { return Save(path.constData()); };
    // The registration lives in m_readInPart; its callback counts only an OK save as success.
    m_readInPart = StoresReadInPart::RegisterIfKept(readInPart, begun, file, DeviceCount(),
                                                    [save = std::move(save)] { return save() == OK; });
    return result;
}

int CAlarmLinkConfig::Parse(const TiXmlDocument *doc)
{
    // A null document or a missing AlarmLink root gives NO_ROOT with the model untouched.
    const TiXmlElement *root = doc ? doc->FirstChildElement("AlarmLink") : nullptr;
    if (!root)
        return NO_ROOT;
    XmlRecordReader read;
    // Holds only the keys of this parse: a record already in the model is replaced by AddDevice,
    // while a key repeated in the file counts as lost.
    std::set<std::string> keys;
    for (const TiXmlElement *d = root->FirstChildElement("AlarmDevice"); d; d = d->NextSiblingElement("AlarmDevice")) {
        int key[3];
        // A record lacking a key attribute is skipped whole, with its events.
        if (!readAll(read, d, kDeviceAttrs, key))
            continue;
        // A second record of a channel would replace the first.
        if (!keys.insert(DeviceKey(key[0], key[1], key[2])).second) {
            read.Lost();
            continue;
        }
        CAlarmLinkDevice *record = AddDevice(key[0], key[1], key[2]);
        for (const TypeElement &type : kTypeElements) {
            // A missing type adds no event, and an event lacking any attribute is skipped with its
            // times and policies.
            const TiXmlElement *e = onlyChild(read, d, type.name);
            int v[8];
            if (!e || !readAll(read, e, kEventAttrs, v))
                continue;
            CAlarmLinkEvent *event = record->AddEvent(type.code);
            event->AlarmRecord = low16(v[0]);
            event->TimeBefore = low16(v[1]);
            event->TimeAfter = low16(v[2]);
            event->Emap = low16(v[3]);
            event->Capture = low16(v[4]);
            event->Sound = low16(v[5]);
            // WndCount keeps its full width; the other flags keep 16 bits.
            event->WndCount = v[6];
            event->Open = low16(v[7]);
            for (const TiXmlElement *t = e->FirstChildElement("Time"); t; t = t->NextSiblingElement("Time")) {
                int p[7];
                // After the day check, MergePeriod gets p[1], p[3], p[2] as hour, minute and
                // second, and the end in the same order.
                if (!readAll(read, t, kTimeAttrs, p))
                    continue;
                // A day outside the week would land outside the schedule; a period no slot of
                // its day takes is dropped.
                if (p[0] < 0 || p[0] >= DEFENCE_DAYS
                    || !MergePeriod(event->Day(p[0]), p[1], p[3], p[2], p[4], p[6], p[5]))
                    read.Lost();
            }
            for (const TiXmlElement *q = e->FirstChildElement("Policy"); q; q = q->NextSiblingElement("Policy")) {
                int p[7];
                // Decoder is the only attribute read as any 32 bits; it is then stored as
                // uint32_t, as DevID is.
                if (!readAll(read, q, kPolicyAttrs, p, "Decoder"))
                    continue;
                AlarmLinkPolicy policy;
                policy.DevID = static_cast<uint32_t>(p[0]);
                policy.Channel = low16(p[1]);
                policy.window = low16(p[2]);
                policy.stayTime = p[3];
                policy.Prepoint = low16(p[4]);
                policy.Decoder = static_cast<uint32_t>(p[5]);
                policy.Stream = p[6];
                // Written with every policy; a file without it keeps the default.
                int decoderChannel = 0;
                // Testing Attribute first keeps an absent DecoderChanner from counting as missing;
                // when Required fails, the default 0 stays.
                if (q->Attribute("DecoderChanner") && read.Required(q, "DecoderChanner", &decoderChannel))
                    policy.DecoderChanner = low16(decoderChannel);
                event->AddPolicy(policy);
            }
        }
    }
    // Only the first AlarmSet is read; without one, every set held before the load stays.
    if (const TiXmlElement *sets = onlyChild(read, root, "AlarmSet")) {
        for (const TypeElement &type : kTypeElements) {
            const TiXmlElement *e = onlyChild(read, sets, type.name);
            int v[3];
            if (!e || !readAll(read, e, kSetAttrs, v))
                continue;
            CAlarmLinkSet *set = AddSet(type.code);
            set->Enable = low16(v[0]);
            set->Sound = low16(v[1]);
            set->Capture = low16(v[2]);
            // SoundPath is optional and is copied into the fixed array within its size.
            if (const char *sound = e->Attribute("SoundPath"))
                CopyBounded(set->SoundPath, sizeof set->SoundPath, sound);
        }
    }
    if (read.Whole())
        return OK;
    // An empty FirstUnread means only surplus elements were dropped (NOT_WHOLE); any missing
    // attribute gives ATTRIBUTE_MISSING instead.
    return read.FirstUnread().isEmpty() ? NOT_WHOLE : ATTRIBUTE_MISSING;
}

int CAlarmLinkConfig::Build(TiXmlDocument *doc) const
{
    // Appends to doc without clearing it, so the document passed must be empty, as Save's is.
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("AlarmLink");
    doc->LinkEndChild(root);
    // AlarmSet is always written first, even with no sets in it.
    auto *sets = new TiXmlElement("AlarmSet");
    root->LinkEndChild(sets);
    // Types without a set are left out, so a later Load keeps whatever set it already holds for
    // them.
    for (const TypeElement &type : kTypeElements) {
        const CAlarmLinkSet *set = FindSet(type.code);
        if (!set)
            continue;
        auto *e = new TiXmlElement(type.name);
        XmlDocumentFile::WriteNumber(e, "Enable", set->Enable);
        XmlDocumentFile::WriteNumber(e, "Sound", set->Sound);
        XmlDocumentFile::WriteNumber(e, "Capture", set->Capture);
        e->SetAttribute("SoundPath", set->SoundPath);
        sets->LinkEndChild(e);
    }
    for (const auto &entry : m_devices) {
        const CAlarmLinkDevice *record = entry.second;
        auto *d = new TiXmlElement("AlarmDevice");
        XmlDocumentFile::WriteNumber(d, "DevID", record->GetDevID());
        XmlDocumentFile::WriteNumber(d, "Channel", record->GetChannel());
        XmlDocumentFile::WriteNumber(d, "ChannelType", record->GetChannelType());
        root->LinkEndChild(d);
        for (const TypeElement &type : kTypeElements) {
            const CAlarmLinkEvent *event = record->FindEvent(type.code);
            if (!event)
                continue;
            auto *e = new TiXmlElement(type.name);
            const int values[8] = {event->AlarmRecord, event->TimeBefore, event->TimeAfter, event->Emap,
                                   event->Capture,     event->Sound,      event->WndCount,  event->Open};
            for (int i = 0; i < 8; ++i)
                XmlDocumentFile::WriteNumber(e, kEventAttrs[i], values[i]);
            d->LinkEndChild(e);
            for (int day = 0; day < DEFENCE_DAYS; ++day) {
                for (const DefencePeriod &period : event->Schedule[day]) {
                    // Free slots, where begin equals end, and reversed ones are not written.
                    if (period.BeginSeconds() >= period.EndSeconds())
                        continue;
                    auto *t = new TiXmlElement("Time");
                    const int p[7] = {day,           period.BeginHour, period.BeginSec, period.BeginMin, period.EndHour,
                                      period.EndSec, period.EndMin};
                    for (int i = 0; i < 7; ++i)
                        XmlDocumentFile::WriteNumber(t, kTimeAttrs[i], p[i]);
                    e->LinkEndChild(t);
                }
            }
            for (const AlarmLinkPolicy &policy : event->Policies()) {
                auto *q = new TiXmlElement("Policy");
                XmlDocumentFile::WriteNumber(q, "DevID", policy.DevID);
                XmlDocumentFile::WriteNumber(q, "Channel", policy.Channel);
                XmlDocumentFile::WriteNumber(q, "window", policy.window);
                XmlDocumentFile::WriteNumber(q, "Prepoint", policy.Prepoint);
                XmlDocumentFile::WriteNumber(q, "stayTime", policy.stayTime);
                XmlDocumentFile::WriteNumber(q, "Decoder", policy.Decoder);
                // DecoderChanner is always written, so files from Build always give Parse a value.
                XmlDocumentFile::WriteNumber(q, "DecoderChanner", policy.DecoderChanner);
                XmlDocumentFile::WriteNumber(q, "Stream", policy.Stream);
                e->LinkEndChild(q);
            }
        }
    }
    return OK;
}

int CAlarmLinkConfig::Save(const char *path) const
{
    if (!path)
        return NO_PATH;
    TiXmlDocument doc;
    const int built = Build(&doc);
    if (built < 0)
        return built;
    // why stays WRITTEN unless the writer sets it; only TOO_LARGE changes the kind of trouble
    // reported.
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    const bool written = XmlFileWriter::Write(QString::fromUtf8(path), XmlDocumentFile::Render(doc), &why);
    // Every save reports to the notice, written or not; the notice decides when to tell its
    // listener.
    m_saveTrouble->Saved(written, QString::fromUtf8(path), why == XmlFileWriter::TOO_LARGE);
    return written ? OK : FILE_ERROR;
}

// The six slots are looked at in order; the first rule that applies to a slot is carried out
// and the merge ends (b, e: the new period; S, E: the slot; seconds of the day):
// 1. S > b and E < e: the slot becomes the new period.
// 2. S <= b and E >= e: the slot covers it already.
// 3. b < S <= e: the slot begins at b.
// 4. b <= S < e: the slot ends at e.
// 5. S == E (free slot): the slot becomes the new period.
// A period no slot takes is dropped.
bool CAlarmLinkConfig::MergePeriod(DefencePeriod *day, int beginHour, int beginMin, int beginSec, int endHour,
                                   int endMin, int endSec)
{
    const DefencePeriod added{beginHour, beginMin, beginSec, endHour, endMin, endSec};
    const int64_t b = added.BeginSeconds();
    const int64_t e = added.EndSeconds();
    // Example: slot 10:00-14:00, new 08:00-12:00 (b 28800, e 43200, S 36000, E 50400): rule 1
    // fails on E, rule 2 on S, and rule 3 gives 08:00-14:00.
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        DefencePeriod &slot = day[i];
        const int64_t S = slot.BeginSeconds();
        const int64_t E = slot.EndSeconds();
        // The tests go in this order: an empty slot is taken only when no other case holds.
        if (S > b && E < e) { // NOLINT(bugprone-branch-clone)
            // The slot lies strictly inside the new period, so the new period replaces it.
            slot = added;
        } else if (S <= b && E >= e) {
        } else if (b < S && S <= e) {
            // The new period starts earlier and reaches the slot's start; only the begin moves.
            slot.BeginHour = beginHour;
            slot.BeginMin = beginMin;
            slot.BeginSec = beginSec;
        } else if (b <= S && S < e) {
            // Reached only when S equals b, since b < S with S < e already met rule 3; e.g. slot
            // 08:00-10:00 with new 08:00-12:00 becomes 08:00-12:00.
            slot.EndHour = endHour;
            slot.EndMin = endMin;
            slot.EndSec = endSec;
        } else if (S == E) {
            // A new 10:00-14:00 beside slot 08:00-12:00 fits no rule there (it starts inside and
            // ends after), so it lands in a free slot as a separate period.
            slot = added;
        } else {
            continue;
        }
        // The first matching slot ends the merge; later slots are never checked against the
        // period.
        return true;
    }
    // No slot took it, e.g. every slot busy and none matching; Parse counts this as lost.
    return false;
}
