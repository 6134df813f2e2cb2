#include "pages/devices/CDeviceListImport.h"

#include "app/CInitLanguage.h"
#include "app/OperationLogMessage.h"
#include "app/StartHeapPolicy.h"
#include "app/Tr.h"
#include "core/PasswordCipher.h"
#include "core/XmlTextLimits.h"
#include "engine/FieldText.h"
#include "model/CDataCenter.h"
#include "model/DeviceStoreGrowth.h"
#include "model/StoreResult.h"
#include "model/XmlElementStream.h"
#include "model/XmlFileReader.h"
#include "pages/devices/CDeviceListFile.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/DeviceDialogParts.h"
#include "platform/os/OsText.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <tinyxml.h>
#include <unordered_set>

namespace {
enum { LOGS_BETWEEN_CLOCK_LOOKS = 64, PARSED_SHARE = 200, ADDED_SHARE = 900 };
// Devices added, or taken back, in one pass between two looks at the clock.
enum { ADD_CHUNK = 64, REMOVE_CHUNK = 256 };
// The longest a step waits for the import's thread: the window turns in between.
enum { WAIT_MS = 5 };
// Where a refusal names a device by an address too long to be read whole.
enum { NAME_SHOWN = 40 };

// The password of a stored form; empty when the text is not one this program wrote.
void decipher(const QString &stored, const QByteArray &user, char *password, size_t size)
{
    std::memset(password, 0, size);
    const QByteArray hex = stored.toLatin1();
    if (hex.isEmpty() || hex.size() > CDeviceListFile::STORED_PASSWORD_MAX
        || hex.size() % (2 * CDeviceListFile::CIPHER_BLOCK) != 0)
        return;
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return;
    // Deciphered whole, so that the user name it must end with is checked, not just cut off.
    char out[PasswordCipher::kOutAreaSize] = {};
    if (!PasswordCipher::DecryptString(hex.constData(), out, "", sizeof out))
        return;
    const QByteArray plain(out);
    if (!plain.endsWith(user))
        return;
    const QByteArray kept = plain.left(plain.size() - user.size());
    CopyBounded(password, size, kept.constData(), size_t(kept.size()));
}

// The port as the file gives it, read as the file's numbers are (blanks, a sign, the digits up to
// the first other character); false when no digit leads or the value is no port of such a device.
bool readPort(const char *text, int connectType, int *port)
{
    const char *from = text;
    while (*from == ' ' || (*from >= '\t' && *from <= '\r'))
        ++from;
    if (*from == '+' || *from == '-')
        ++from;
    if (*from < '0' || *from > '9')
        return false;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // Reached at its address, a device needs a port it can listen on; reached by a cloud or P2P
    // id, it keeps 0 as the stores do.
    const bool byAddress = CDataCenter::ConnectTypeToLoginMode(connectType) == 0 && connectType != 2;
    const long lowest = byAddress ? DeviceDialogParts::PORT_MIN : 0;
    if (errno == ERANGE || value < lowest || value > DeviceDialogParts::PORT_MAX)
        return false;
    *port = int(value);
    return true;
}

// A value of the file as the fields keep it: UTF-8, a sequence the file broke made whole again.
QByteArray fieldText(const char *value)
{
    return value ? QString::fromUtf8(value).toUtf8() : QByteArray();
}

void (*s_readProbe)(void *) = nullptr;
void *s_readProbeContext = nullptr;

// The device as a refusal names it.
QString shownName(const QByteArray &address)
{
    const QString text = QString::fromUtf8(address).simplified();
    return text.size() > NAME_SHOWN ? text.left(NAME_SHOWN) + QChar(0x2026) : text;
}

void noteName(QStringList *names, const QByteArray &address)
{
    if (names->size() < CDeviceListImport::NAMED_MAX)
        *names << shownName(address);
}

// "N (a, b, c, …)": how many, and the first of them by address.
QString counted(int count, const QStringList &names)
{
    QString list = names.join(QStringLiteral(", "));
    if (count > names.size())
        list += QStringLiteral(", ") + QChar(0x2026);
    return QStringLiteral("%1 (%2)").arg(count).arg(list);
}
} // namespace

// Work done on a thread of its own, which the import and the thread share. (A plain thread: its
// start and the mutex below order the hand-over where the thread sanitizer sees it.)
struct DeviceListImportWork
{
    void End()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
    }
    // True once the work has ended; waits for it until the deadline.
    bool WaitUntil(const QDeadlineTimer &deadline)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (deadline.isForever())
            ended.wait(lock, [this] { return done; });
        else
            ended.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
                           [this] { return done; });
        return done;
    }

    // The import lets the work go: a thread whose work has ended is joined (what is left of it is its
    // own end, a matter of moments, which the process's exit must not race), else it ends by itself.
    void LetGo()
    {
        if (!thread.joinable())
            return;
        if (WaitUntil(QDeadlineTimer(0)))
            thread.join();
        else
            thread.detach();
    }

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread thread; // the import's alone: the thread itself never touches it
};

struct CDeviceListImport::Parsed : DeviceListImportWork, XmlElementStream::Visitor
{
    std::atomic<bool> cancelled{false}; // seen by the reading before its next node
    std::atomic<int> progress{0};       // 0 .. PARSED_SHARE
    // Written by the thread before End, read by the import after it.
    Outcome outcome = IMPORTED;
    // Kept apart from the lasting memory each addition takes: in two blocks given back whole.
    std::vector<Record> records;
    std::vector<char> texts;
    int refused = 0, badPorts = 0, tooLong = 0;
    QStringList badPortNames, tooLongNames;
    // The elements read at the top, and whether the first is the list whose devices are taken.
    int topElements = 0;
    bool inList = false;
    // What the devices read so far add to the device list's file, counted as the store will
    // charge them (those the list or the file holds already add nothing): the reading stops at the
    // first device that would not fit, `beyond` its address.
    std::optional<DeviceStoreGrowth> growth;
    int fitting = 0;
    bool full = false;
    QByteArray beyond;
    std::unordered_set<std::string> addressPorts, p2pIds;

    void Run(const QString &path);
    bool Element(int depth, const TiXmlElement &element) override;
    bool Going(qint64 offset, qint64 size) override;
    // The memory ran out: what was taken goes at once (giving back allocates nothing).
    void OutOfMemory();
    void ForgetKeys()
    {
        std::unordered_set<std::string>().swap(addressPorts);
        std::unordered_set<std::string>().swap(p2pIds);
    }
    void Take(const TiXmlElement &device);
    // Whether the device adds to the list: neither the list nor the file before it holds it (the
    // rule CDataCenter::HoldsDevice keeps). Counts it as held from now on.
    bool New(const DEVICE_INFO &device);
    quint32 Keep(const char *text, size_t size)
    {
        const auto at = quint32(texts.size());
        texts.insert(texts.end(), text, text + strnlen(text, size));
        texts.push_back('\0');
        return at;
    }
};

struct CDeviceListImport::Saving : DeviceListImportWork
{
    int result = 0; // written before End
};

void CDeviceListImport::Parsed::Run(const QString &path)
{
    growth.emplace(*CDataCenter::GetInstance()->GetDeviceStore());
    QByteArray content;
    switch (XmlFileReader::Read(path, XmlFileReader::SizeBound(), &content)) {
    case XmlFileReader::LOADED: break;
    case XmlFileReader::DAMAGED: outcome = TOO_LARGE; return;
    default: outcome = UNREADABLE; return;
    }
    // The guarded reader's bounds and rules, element by element: each device is taken as its
    // element is read, and no document of the file is built, so that millions of elements cost
    // this thread time in proportion to them, the memory next to nothing, and the window nothing.
    switch (XmlElementStream::Parse(std::move(content), this)) {
    case XmlElementStream::LOADED: break;
    case XmlElementStream::STOPPED: outcome = full ? TOO_LARGE_FOR_LIST : CANCELLED; return;
    case XmlElementStream::BEYOND_LIMITS: outcome = BEYOND_LIMITS; return;
    default: outcome = UNREADABLE; return;
    }
    // One element at the top, as well-formed XML has it: anything after it is damage.
    if (topElements != 1)
        outcome = UNREADABLE;
    else if (!inList)
        outcome = NO_LIST;
    else if (fitting > 0)
        CDataCenter::GetInstance()->GetDeviceStore()->PrepareForDevices(fitting);
}

bool CDeviceListImport::Parsed::Element(int depth, const TiXmlElement &element)
{
    if (s_readProbe)
        s_readProbe(s_readProbeContext);
    if (depth == 0)
        inList = ++topElements == 1 && element.ValueStr() == "DeviceList";
    else if (depth == 1 && inList && element.ValueStr() == "Device")
        Take(element);
    return !full && !cancelled.load(std::memory_order_relaxed);
}

bool CDeviceListImport::Parsed::Going(qint64 offset, qint64 size)
{
    progress.store(int(PARSED_SHARE * offset / std::max<qint64>(size, 1)), std::memory_order_relaxed);
    return !cancelled.load(std::memory_order_relaxed);
}

void CDeviceListImport::Parsed::OutOfMemory()
{
    outcome = NO_MEMORY;
    std::vector<Record>().swap(records);
    std::vector<char>().swap(texts);
}

void CDeviceListImport::Parsed::Take(const TiXmlElement &e)
{
    auto number = [&e](const char *name) {
        const char *value = e.Attribute(name);
        return value ? CDeviceListFile::ReadNumber(QString::fromUtf8(value)) : -1L;
    };
    const QByteArray address = fieldText(e.Attribute("szDevIP"));
    const int adapter = int(number("devcFac"));
    // Without an address or an adapter the record names no device: added, it would be a blank
    // row put on the automatic login list.
    if (QString::fromUtf8(address).trimmed().isEmpty() || adapter < 0) {
        ++refused;
        return;
    }
    DEVICE_INFO device;
    device.Clear();
    const QByteArray name = fieldText(e.Attribute("szDevName")), mac = fieldText(e.Attribute("szMac")),
                     user = fieldText(e.Attribute("szUserName"));
    // A text longer than its field is refused, never cut into another text.
    if (name.size() >= int(sizeof device.DevName) || address.size() >= int(sizeof device.Adress)
        || mac.size() >= int(sizeof device.MAC) || user.size() >= int(sizeof device.UserName)) {
        ++tooLong;
        noteName(&tooLongNames, address);
        return;
    }
    const int model = int(number("Model"));
    int port = -1;
    const char *givenPort = e.Attribute("dwPort");
    if (givenPort && !readPort(givenPort, model, &port)) {
        ++badPorts;
        noteName(&badPortNames, address);
        return;
    }
    CopyBounded(device.UserName, sizeof device.UserName, user.constData(), size_t(user.size()));
    decipher(QString::fromUtf8(e.Attribute("szPassWord")), user, device.PassWord, sizeof device.PassWord);
    Record record{model, port, adapter, int(number("devcType")), 0, 0, 0, 0, 0, 0};
    record.name = Keep(name.constData(), size_t(name.size()));
    record.address = Keep(address.constData(), size_t(address.size()));
    record.mac = Keep(mac.constData(), size_t(mac.size()));
    record.user = Keep(device.UserName, sizeof device.UserName);
    record.password = Keep(device.PassWord, sizeof device.PassWord);
    record.givenAddress = record.address;
    // Judged as it is read: the first device the list's file cannot take ends the reading, and
    // nothing is imported.
    Build(record, texts, &device);
    if (New(device)) {
        growth->Add(device);
        if (!growth->Fits()) {
            full = true;
            beyond = address;
            return;
        }
        ++fitting;
    }
    records.push_back(record);
}

bool CDeviceListImport::Parsed::New(const DEVICE_INFO &device)
{
    if (CDataCenter::GetInstance()->HoldsDevice(device))
        return false;
    std::string addressPort = device.Adress;
    addressPort += '\n' + std::to_string(device.Port);
    const bool p2p = device.MAC[0] != '\0';
    bool held = addressPorts.count(addressPort) != 0;
    if (p2p) {
        const bool p2pHeld = p2pIds.count(device.MAC) != 0;
        held = device.bIp == 2 ? p2pHeld : (held || p2pHeld);
    }
    if (held)
        return false;
    addressPorts.insert(std::move(addressPort));
    if (p2p)
        p2pIds.insert(device.MAC);
    return true;
}

CDeviceListImport::CDeviceListImport(const QString &path) : m_path(path)
{
}

CDeviceListImport::~CDeviceListImport()
{
    // A parse still running sees the cancel before its next node: it is waited for, never left
    // to run on behind the import.
    if (m_parsed) {
        m_parsed->cancelled.store(true);
        if (m_parsed->thread.joinable())
            m_parsed->thread.join();
    }
    LetGo();
    HoldSaves(false);
}

void CDeviceListImport::SetReadProbe(void (*probe)(void *context), void *context)
{
    s_readProbe = probe;
    s_readProbeContext = context;
}

void CDeviceListImport::LetGo()
{
    if (m_parsed)
        m_parsed->LetGo();
    if (m_saving)
        m_saving->LetGo();
    m_parsed.reset();
    m_saving.reset();
}

void CDeviceListImport::HoldSaves(bool hold)
{
    if (hold == m_holdingSaves)
        return;
    m_holdingSaves = hold;
    CDataCenter::GetInstance()->GetDeviceStore()->HoldCycleSaves(hold);
}

bool CDeviceListImport::Step(const QDeadlineTimer &deadline)
{
    // Each phase does some work before it looks at the clock, so that every step moves on; one
    // that waits for its thread waits a little and returns.
    const QDeadlineTimer wait = deadline.isForever() ? deadline : std::min(deadline, QDeadlineTimer(WAIT_MS));
    do {
        switch (m_phase) {
        case READING: Read(); break;
        case PARSING:
            if (!Parse(wait))
                return true;
            break;
        case ADDING: Add(deadline); break;
        case SAVING:
            if (!Save(wait))
                return true;
            break;
        case LOGGING: Log(deadline); break;
        case REMOVING: Remove(deadline); break;
        case FINISHED: break;
        }
    } while (m_phase != FINISHED && !deadline.hasExpired());
    return m_phase != FINISHED;
}

void CDeviceListImport::Cancel()
{
    switch (m_phase) {
    case ADDING:
        if (m_addedIds.empty())
            Finish(CANCELLED);
        else
            TakeBack(CANCELLED);
        break;
    // The save runs on: its end takes the additions back.
    case SAVING: m_cancelAfterSave = true; break;
    case READING: Finish(CANCELLED); break;
    // The parse sees it before its next node; the step that finds it ended joins it and ends.
    case PARSING:
        m_parsed->cancelled.store(true);
        m_outcome = CANCELLED;
        break;
    // Saved and being logged, the import is done; taken back, it is all but done.
    case LOGGING:
    case REMOVING:
    case FINISHED: break;
    }
}

int CDeviceListImport::Progress() const
{
    const auto share = [](int from, int to, qint64 done, qint64 all) {
        return from + int((to - from) * done / std::max<qint64>(all, 1));
    };
    switch (m_phase) {
    case READING: return 0;
    case PARSING: return m_parsed ? m_parsed->progress.load() : 0;
    case ADDING: return share(PARSED_SHARE, ADDED_SHARE, qint64(m_next), qint64(m_parsed->records.size()));
    case SAVING: return ADDED_SHARE;
    case LOGGING: return share(ADDED_SHARE, PROGRESS_MAX, qint64(m_logged), qint64(m_addedAddresses.size()));
    case REMOVING: return m_toRemove == 0 ? 0 : int(qint64(PROGRESS_MAX) * qint64(m_addedIds.size()) / m_toRemove);
    case FINISHED: break;
    }
    return PROGRESS_MAX;
}

void CDeviceListImport::Finish(Outcome outcome)
{
    m_outcome = outcome;
    m_phase = FINISHED;
    m_room.Release();
    HoldSaves(false);
    const bool held = m_parsed && !m_parsed->records.empty();
    if (m_parsed)
        m_parsed->cancelled.store(true);
    LetGo();
    std::vector<quint32>().swap(m_addedAddresses);
    // Their pages lie between those the added devices keep: only a trim gives them back.
    if (held)
        StartHeapPolicy::SystemHeap().trim();
}

void CDeviceListImport::Read()
{
    try {
        auto parsed = std::make_shared<Parsed>();
        const QString path = m_path;
        parsed->thread = std::thread([parsed, path] {
            // Memory that runs out while the file is read is told, as the list being too large.
            try {
                parsed->Run(path);
            } catch (const std::bad_alloc &) {
                parsed->OutOfMemory();
            }
            // What only the reading needed goes here: its hundreds of thousands of blocks would
            // hold the window where the import lets it go.
            parsed->ForgetKeys();
            parsed->End();
        });
        m_parsed = parsed;
        m_phase = PARSING;
    } catch (const std::exception &) {
        // No memory for the work or its thread (std::bad_alloc, std::system_error).
        Finish(NO_MEMORY);
    }
}

bool CDeviceListImport::Parse(const QDeadlineTimer &deadline)
{
    if (!m_parsed->WaitUntil(deadline))
        return false;
    m_parsed->thread.join();
    if (m_outcome == CANCELLED) {
        Finish(CANCELLED);
        return true;
    }
    const Parsed &parsed = *m_parsed;
    m_refused = parsed.refused;
    m_badPorts = parsed.badPorts;
    m_tooLong = parsed.tooLong;
    m_badPortNames = parsed.badPortNames;
    m_tooLongNames = parsed.tooLongNames;
    m_fitting = parsed.fitting;
    m_beyond = parsed.beyond;
    if (parsed.outcome != IMPORTED) {
        Finish(parsed.outcome);
        return true;
    }
    // The room the devices need is set aside before the first is added: nothing else the list
    // takes meanwhile can leave the import half made.
    const qint64 needed = parsed.growth ? parsed.growth->Needed() : 0;
    if (needed > 0 && !CDataCenter::GetInstance()->GetDeviceStore()->Reserve(needed, &m_room)) {
        m_fitting = -1;
        Finish(TOO_LARGE_FOR_LIST);
        return true;
    }
    m_phase = ADDING;
    HoldSaves(true);
    return true;
}

const char *CDeviceListImport::Text(quint32 at) const
{
    return m_parsed->texts.data() + at;
}

void CDeviceListImport::Build(const Record &record, const std::vector<char> &texts, DEVICE_INFO *device)
{
    const auto text = [&texts](quint32 at) { return texts.data() + at; };
    device->Clear();
    device->bIp = record.model;
    CopyBounded(device->DevName, sizeof device->DevName, text(record.name));
    CopyBounded(device->Adress, sizeof device->Adress, text(record.address));
    CopyBounded(device->MAC, sizeof device->MAC, text(record.mac));
    device->Port = record.port;
    CopyBounded(device->UserName, sizeof device->UserName, text(record.user));
    CopyBounded(device->PassWord, sizeof device->PassWord, text(record.password));
    device->DevFac = record.adapter;
    device->DevType = record.type;
    device->OrgID = 0;
}

void CDeviceListImport::Add(const QDeadlineTimer &deadline)
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    const std::vector<Record> &records = m_parsed->records;
    try {
        std::vector<DEVICE_INFO> devices;
        std::vector<int> results;
        while (host && m_next < records.size()) {
            const size_t from = m_next, to = std::min(records.size(), from + ADD_CHUNK);
            devices.resize(to - from);
            for (size_t i = from; i < to; ++i)
                Build(records[i], m_parsed->texts, &devices[i - from]);
            // Room for them was set aside: each is added or refused as the list holds it already.
            host->AddDevices(&devices, &results, &m_room);
            m_next = to;
            bool tooLarge = false;
            for (size_t i = 0; i < results.size(); ++i) {
                if (results[i] > 0) {
                    m_addedIds.push_back(results[i]);
                    m_addedAddresses.push_back(records[from + i].givenAddress);
                    ++m_added;
                } else if (results[i] == STORE_TOO_LARGE) {
                    tooLarge = true;
                } else {
                    ++(CDeviceListFile::Held(devices[i]) ? m_known : m_failed);
                }
            }
            // The list changed beside the import past what was set aside: all of it goes back.
            if (tooLarge) {
                TakeBack(TOO_LARGE_FOR_LIST);
                m_fitting = -1;
                return;
            }
            if (deadline.hasExpired())
                return;
        }
    } catch (const std::bad_alloc &) {
        // The pass that ran out took its own additions back; the earlier ones go too.
        TakeBack(NO_MEMORY);
        return;
    }
    m_room.Release();
    if (m_added == 0) {
        Finish(IMPORTED);
        return;
    }
    // Saved at once, off the GUI thread: until the file holds them, nothing of them is logged.
    m_phase = SAVING;
    try {
        auto saving = std::make_shared<Saving>();
        saving->thread = std::thread([saving] {
            saving->result = CDataCenter::GetInstance()->SaveDevicesNow();
            saving->End();
        });
        m_saving = saving;
    } catch (const std::exception &) {
        TakeBack(NO_MEMORY);
    }
}

void CDeviceListImport::TakeBack(Outcome outcome)
{
    m_room.Release();
    m_addingRanOut = outcome == NO_MEMORY;
    m_phase = REMOVING;
    m_toRemove = int(m_addedIds.size());
    m_outcome = outcome;
}

bool CDeviceListImport::Save(const QDeadlineTimer &deadline)
{
    if (!m_saving->WaitUntil(deadline))
        return false;
    const int result = m_saving->result;
    const bool saved = result == XMLDeviceInfo::OK;
    m_saving->LetGo();
    m_saving.reset();
    if (saved && !m_cancelAfterSave) {
        m_phase = LOGGING;
        return true;
    }
    TakeBack(saved                                    ? CANCELLED
                 : result == XMLDeviceInfo::TOO_LARGE ? TOO_LARGE_FOR_LIST
                 : result == XMLDeviceInfo::NO_MEMORY ? NO_MEMORY
                                                      : NOT_SAVED);
    return true;
}

void CDeviceListImport::Log(const QDeadlineTimer &deadline)
{
    const QString logText = CInitLanguage::GetInstance()->translate(QStringLiteral("Device.Add device,CloudID:"));
    while (m_logged < m_addedAddresses.size()) {
        PushOperationLog(logText + QString::fromUtf8(Text(m_addedAddresses[m_logged++])));
        if (m_logged % LOGS_BETWEEN_CLOCK_LOOKS == 0 && deadline.hasExpired())
            return;
    }
    Finish(IMPORTED);
}

void CDeviceListImport::Remove(const QDeadlineTimer &deadline)
{
    CDevicesPageHost *host = CDevicesPageHost::Get();
    try {
        while (!m_addedIds.empty() && host) {
            // The newest first, as many as one pass takes, in one pass over what names them.
            // Never logged as added, the devices are not logged as deleted either.
            const int taken = int(std::min<size_t>(m_addedIds.size(), REMOVE_CHUNK));
            QList<int> chunk;
            chunk.reserve(taken);
            for (int k = 1; k <= taken; ++k)
                chunk << m_addedIds[m_addedIds.size() - size_t(k)];
            m_added -= host->TakeBackDevices(chunk);
            m_addedIds.resize(m_addedIds.size() - size_t(taken));
            if (deadline.hasExpired())
                return;
        }
    } catch (const std::bad_alloc &) {
        // What a pass freed makes room for the next: tried again at the next step.
        return;
    }
    Finish(m_outcome);
}

QString CDeviceListImport::Told(bool *warning) const
{
    *warning = false;
    if (m_outcome == CANCELLED)
        return QString();
    const QLatin1Char line('\n');
    const QString failed = Tr("Device.Failed to import device config filr!");
    const int refused = m_refused + m_badPorts + m_tooLong;
    QString told;
    switch (m_outcome) {
    case TOO_LARGE:
        told = failed + line
            + Tr("Device.The file is larger than %1 MB and was not read.").arg(XmlFileReader::SizeBound() >> 20);
        break;
    case BEYOND_LIMITS:
        told = failed + line
            + Tr("Device.The file nests too deep or has too many attributes: %1, %2")
                  .arg(int(XmlTextLimits::MAX_NESTING))
                  .arg(int(XmlTextLimits::MAX_ATTRIBUTES));
        break;
    case NOT_SAVED:
        told = failed + line + Tr("Device.The device list could not be saved: nothing was imported.");
        break;
    case NO_MEMORY:
        told = failed + line
            + (m_addingRanOut ? Tr("Device.The memory ran out while the devices were added: nothing was imported.")
                              : Tr("Device.The device list is too large to import: the memory ran out."));
        break;
    case TOO_LARGE_FOR_LIST:
        told = failed + line
            + (m_fitting >= 0 && !m_beyond.isEmpty()
                   ? Tr("Device.The device list has room for %1 more of the file's devices: the next one, %2, would take its file beyond %3 MB, which the program does not read back. Nothing was imported.")
                         .arg(m_fitting)
                         .arg(shownName(m_beyond))
                         .arg(XmlFileReader::SizeBound() >> 20)
                   : Tr("Device.The devices are too large for the device list: its file would grow beyond %1 MB, which the program does not read back. Nothing was imported.")
                         .arg(XmlFileReader::SizeBound() >> 20));
        break;
    case IMPORTED:
        if (m_added >= 1)
            told = Tr("Device.Successfully to import device config filr!");
        else if (m_known > 0 && m_failed == 0)
            told = Tr("Device.Every device of the file is in the list already: nothing was imported.");
        else if (refused > 0 || m_failed > 0) // the lines below say why
            told = failed;
        else
            told = failed + line + Tr("Device.Choose a device list written with Back up.");
        break;
    default: told = failed + line + Tr("Device.Choose a device list written with Back up."); break;
    }
    if (m_outcome == IMPORTED) {
        if (m_added >= 1 && m_known > 0)
            told += line + Tr("Device.Devices already in the list were left as they are: %1").arg(m_known);
        if (m_refused > 0)
            told += line + Tr("Device.Devices without an address or adapter were not imported: %1").arg(m_refused);
        if (m_badPorts > 0)
            told += line
                + Tr("Device.Devices whose port is not from 1 to 65535 were not imported: %1")
                      .arg(counted(m_badPorts, m_badPortNames));
        if (m_tooLong > 0)
            told += line
                + Tr("Device.Devices whose name, address, P2P ID or user name is too long were not imported: %1")
                      .arg(counted(m_tooLong, m_tooLongNames));
        if (m_failed > 0)
            told += line + Tr("Device.Devices the list could not take: %1").arg(m_failed);
    }
    // Nothing went wrong when every device came in or is there already: no warning then.
    *warning = !(m_outcome == IMPORTED && refused == 0 && m_failed == 0 && (m_added >= 1 || m_known > 0));
    return told;
}
