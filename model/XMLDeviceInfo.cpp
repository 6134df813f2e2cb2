/*
 * Keeps the device tree file in one TinyXML document: an id counter, nested groups, device
 * elements (some kept in a compact form) and group channel entries. Lookups take the document's
 * shared lock, and changes take the exclusive one behind a turn mutex. Every change is first
 * measured as printed, so the file never grows past what the reader accepts at start, and cached
 * byte counts and reservations keep that sum. A lazily built index answers id, address, name, MAC
 * and address:port questions. The object's thread saves changed documents every few cycles,
 * rendering in steps that let changes in between, and compacts the devices read at Open in chunks.
 */
#include "model/XMLDeviceInfo.h"

#include "app/CInitLanguage.h"
#include "app/StartHeapPolicy.h"
#include "app/StoreDamageReport.h"
#include "core/ToolFunctions.h"
#include "model/CompactDevice.h"
#include "model/XmlDocumentFile.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"
#include "model/XmlStepPrinter.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <tinyxml.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// Milliseconds per cycle of the save thread; SetCycleIntervalMs keeps it at 1 or more.
std::atomic<int> s_cycleMs{1000};
// Optional callbacks, each with its context, that are called where a thread is about to take the
// document's locks, where a render step begins, and once the turn is held.
std::atomic<XMLDeviceInfo::LockProbe> s_lockProbe{nullptr};
std::atomic<void *> s_lockProbeContext{nullptr};
std::atomic<XMLDeviceInfo::LockProbe> s_renderProbe{nullptr};
std::atomic<void *> s_renderProbeContext{nullptr};
std::atomic<XMLDeviceInfo::LockProbe> s_turnProbe{nullptr};
std::atomic<void *> s_turnProbeContext{nullptr};

const char *const kGlobalId = "GlobalID";
const char *const kOrgInfo = "OrgInfo";
const char *const kDeviceInfo = "DeviceInfo";
const char *const kDevice = "Device";
const char *const kVideoInfo = "VideoChannelInfo";

// The groups below `parent`, at any depth.
int countGroups(const TiXmlElement *parent)
{
    int groups = 0;
    for (const TiXmlElement *e = parent ? parent->FirstChildElement("Org") : nullptr; e;
         e = e->NextSiblingElement("Org"))
        groups += 1 + countGroups(e);
    return groups;
}

bool readInt(const TiXmlElement *e, const char *name, int *out)
{
    return XmlDocumentFile::ReadInt(e, name, out);
}

// A port is written as its 32 bits unsigned: it reads back as the int it was, whatever that was.
bool readPort(const TiXmlElement *e, int *out)
{
    // Writing the port as unsigned and reading any 32 bits means a negative port makes the round
    // trip unchanged.
    return XmlDocumentFile::ReadInt(e, "Port", out, XmlDocumentFile::ANY_32_BITS);
}

void readText(const TiXmlElement *e, const char *name, char *dst, size_t size)
{
    const char *v = e->Attribute(name);
    // A missing attribute gives an empty string.
    CopyBounded(dst, size, v ? v : "");
}

bool textEquals(const TiXmlElement *e, const char *name, const char *text)
{
    const char *v = e->Attribute(name);
    // Either text missing counts as unequal.
    return v && text && std::strcmp(v, text) == 0;
}

bool idEquals(const TiXmlElement *e, const char *name, int id)
{
    int v = 0;
    return readInt(e, name, &v) && v == id;
}

// ---- the file's size, counted as XmlStepPrinter prints it ----

qint64 indentBytes()
{
    return qint64(std::strlen(XmlDocumentFile::Indent));
}

// A node at the top of the document.
qint64 topBytes(const TiXmlNode &n)
{
    TiXmlPrinter printer;
    printer.SetIndent(XmlDocumentFile::Indent);
    n.Accept(&printer);
    return qint64(printer.Size());
}

// A childless element one level in, counted as TiXmlPrinter prints it: '<', its name, each
// attribute as ' name="value"' (both encoded), " />" and the line's end; nothing is printed, so
// that the start's count of every device read costs no text of them.
qint64 childlessElementBytes(const TiXmlElement &e)
{
    // The buffer is reused across calls, so counting every device at start does not allocate a
    // string per attribute.
    thread_local std::string encoded;
    // Counts '<', the name, " />" and the line's end. Worked through, <Org ID="5" /> one level in
    // takes the indent plus 1 + 3 + 4 for the tags and 4 + 2 + 1 for the attribute, so 15 bytes
    // after the indent, as printed.
    qint64 bytes = indentBytes() + 1 + qint64(e.ValueStr().size()) + 4;
    for (const TiXmlAttribute *a = e.FirstAttribute(); a; a = a->Next()) {
        encoded.clear();
        TiXmlBase::EncodeString(a->NameTStr(), &encoded);
        TiXmlBase::EncodeString(a->ValueStr(), &encoded);
        bytes += 4 + qint64(encoded.size());
    }
    return bytes;
}

// A child of a top-level element: a compact device's line counted, any other node printed one
// level in. (A lone text child prints on its parent's line: counted a little over then.)
qint64 childBytes(const TiXmlNode &n)
{
    // A compact node's value holds its line's text, so it is counted without unpacking.
    if (CompactDevice::IsCompact(&n))
        return indentBytes() + qint64(n.ValueStr().size()) + 3; // '<', '>' and the line's end
    if (const TiXmlElement *e = n.ToElement(); e && !e->FirstChild())
        return childlessElementBytes(*e);
    TiXmlPrinter printer;
    printer.SetIndent(XmlDocumentFile::Indent);
    // Entering a dummy parent first puts the printer one level deep, so the node gets the indent
    // it has under DeviceInfo; only what the node adds is returned.
    const TiXmlElement parent(kDeviceInfo);
    printer.VisitEnter(parent, nullptr);
    const size_t from = printer.Size();
    n.Accept(&printer);
    return qint64(printer.Size() - from);
}

// A top-level element's own tags, as its children (or none) make them.
qint64 tagBytes(const TiXmlElement &e)
{
    TiXmlPrinter printer;
    printer.SetIndent(XmlDocumentFile::Indent);
    // Entering and leaving with no children visited prints the element as the printer does for its
    // present children: "<X />" when it has none, open and close tags otherwise.
    printer.VisitEnter(e, e.FirstAttribute());
    printer.VisitExit(e);
    return qint64(printer.Size());
}

// What a first child adds to the tags of a container (or a new container, when null).
qint64 firstChildTagBytes(const TiXmlElement *box, const char *name)
{
    // A container that already has a child pays nothing more for another one.
    if (box && box->FirstChild())
        return 0;
    TiXmlElement filled(name);
    if (box)
        filled = *box;
    filled.LinkEndChild(new TiXmlElement(name));
    // The change from "<X />" to open and close tags. With no container at all, the whole new
    // container with one child is counted.
    return tagBytes(filled) - (box ? tagBytes(*box) : 0);
}

// A device element's line, its id as written; an id of 0 counted as the widest.
qint64 deviceElementBytes(const DEVICE_INFO &info)
{
    DEVICE_INFO widest;
    widest.Clear();
    widest.Assign(info);
    // An id still to be drawn is counted at INT32_MAX, as wide as any id written, so the estimate
    // is never too small.
    if (widest.ID == 0)
        widest.ID = INT32_MAX;
    TiXmlElement e(kDevice);
    XMLDeviceInfo::WriteDevice(&e, &widest);
    return childBytes(e);
}

} // namespace

struct XMLDeviceInfo::DeviceIndex
{
    using Counts = std::unordered_map<std::string, int>;
    // What the index reads of a device, with what a deletion by group needs.
    static constexpr const char *kRead[] = {"ID", "Adress", "DevName", "MAC", "Port", "OrgID", nullptr};
    // The first node of an id and how many nodes carry that id.
    struct Ids
    {
        TiXmlNode *first = nullptr; // in document order, as a scan finds it
        int count = 0;
    };
    // Keyed by id: findDeviceNode returns the first node in document order, the one a scan of the
    // file meets first.
    std::unordered_map<int, Ids> ids;
    // How many devices carry each text, so a duplicate is found without a scan; an entry goes away
    // when its count reaches 0.
    Counts addresses, names, macs, addressPorts;

    static std::string addressPort(const char *address, int port)
    {
        return std::string(address) + '\n' + std::to_string(port);
    }
    static bool has(const Counts &counts, const char *value) { return value && counts.count(value) != 0; }
    static void count(Counts &counts, const char *value, int delta)
    {
        if (!value)
            return;
        // A new text starts at 0 and takes the delta; a count that falls to 0 or below is erased.
        auto it = counts.emplace(value, 0).first;
        if ((it->second += delta) <= 0)
            counts.erase(it);
    }
    void countTexts(const TiXmlElement &element, int delta)
    {
        const TiXmlElement *e = &element;
        const char *address = e->Attribute("Adress");
        count(addresses, address, delta);
        count(names, e->Attribute("DevName"), delta);
        count(macs, e->Attribute("MAC"), delta);
        int port = 0;
        // The address:port pair is counted only when both are present, as AddressPortExists looks
        // it up.
        if (address && readPort(e, &port))
            count(addressPorts, addressPort(address, port).c_str(), delta);
    }
    // A device node after every indexed one; e holds its attributes.
    void append(const TiXmlElement &e, TiXmlNode *n)
    {
        countTexts(e, 1);
        int id = 0;
        // A device without a readable id still has its texts counted, but it has no id entry.
        if (!readInt(&e, "ID", &id))
            return;
        Ids &entry = ids[id];
        // Later nodes of the same id only add to the count and leave first alone.
        if (!entry.first)
            entry.first = n;
        ++entry.count;
    }
    // False when the index cannot follow: a later element of the id would become the first.
    bool remove(const TiXmlElement &e, const TiXmlNode *n)
    {
        countTexts(e, -1);
        int id = 0;
        // A device whose id was never indexed leaves nothing more to undo.
        auto it = readInt(&e, "ID", &id) ? ids.find(id) : ids.end();
        if (it == ids.end())
            return true;
        --it->second.count;
        if (it->second.first != n)
            return true;
        // Id 7 in nodes A (first) and B: removing B leaves count 1 and true, while removing A with
        // B left gives false, because the index does not know B's node; the caller drops the index
        // then.
        if (it->second.count > 0)
            return false;
        ids.erase(it);
        return true;
    }
    void reserve(size_t more)
    {
        // Grows every table for the number of devices about to be added, so they are not rehashed
        // one by one.
        for (Counts *counts : {&addresses, &names, &macs, &addressPorts})
            counts->reserve(counts->size() + more);
        ids.reserve(ids.size() + more);
    }
    // The device of that id now stands in another node.
    void moved(int id, const TiXmlNode *from, TiXmlNode *to)
    {
        auto it = ids.find(id);
        // Only the first node of an id is held, so a move of any other node needs no change.
        if (it != ids.end() && it->second.first == from)
            it->second.first = to;
    }
};

XMLDeviceInfo::XMLDeviceInfo() = default;

XMLDeviceInfo::~XMLDeviceInfo()
{
    // The thread is stopped first, since its cycles read and change m_doc.
    if (isRunning())
        Stop();
    delete m_doc;
}

void XMLDeviceInfo::SetCycleIntervalMs(int ms)
{
    // Zero and negative values become 1 ms.
    s_cycleMs.store(ms > 0 ? ms : 1);
}

int XMLDeviceInfo::CycleIntervalMs()
{
    return s_cycleMs.load();
}

void XMLDeviceInfo::SetDocumentLockProbe(LockProbe probe, void *context)
{
    // The context is stored before the probe, so a thread that loads the new probe also finds its
    // context.
    s_lockProbeContext.store(context);
    s_lockProbe.store(probe);
}

void XMLDeviceInfo::SetSaveRenderProbe(LockProbe probe, void *context)
{
    s_renderProbeContext.store(context);
    s_renderProbe.store(probe);
}

void XMLDeviceInfo::SetChangeTurnProbe(LockProbe probe, void *context)
{
    s_turnProbeContext.store(context);
    s_turnProbe.store(probe);
}

std::unique_lock<std::shared_mutex> XMLDeviceInfo::lockDocument() const
{
    // The turn mutex is held while waiting for the exclusive lock. A render between its steps
    // briefly takes the turn, so a waiting change gets in before the render takes its shared lock
    // again.
    if (LockProbe probe = s_lockProbe.load())
        probe(s_lockProbeContext.load());
    std::lock_guard<std::mutex> turn(m_turnMutex);
    if (LockProbe probe = s_turnProbe.load())
        probe(s_turnProbeContext.load());
    std::unique_lock<std::shared_mutex> lock(m_docMutex);
    // Each exclusive hold is counted, so a stepped render can tell that the document may have
    // changed while it waited.
    ++m_exclusiveHolds;
    return lock;
}

std::shared_lock<std::shared_mutex> XMLDeviceInfo::readDocument() const
{
    if (LockProbe probe = s_lockProbe.load())
        probe(s_lockProbeContext.load());
    // Readers take no turn; only renders and changes go through it.
    return std::shared_lock<std::shared_mutex>(m_docMutex);
}

int XMLDeviceInfo::CreateDefaultFile(const QString &dataDir)
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto *global = new TiXmlElement(kGlobalId);
    // A new file starts its id counter at 1, with root group 0 named in the current language.
    global->SetAttribute("ID", "1");
    doc.LinkEndChild(global);
    auto *orgInfo = new TiXmlElement(kOrgInfo);
    auto *root = new TiXmlElement("Org");
    root->SetAttribute("ID", "0");
    root->SetAttribute("OrgName",
                       CInitLanguage::GetInstance()->translate(QStringLiteral("DeviceGroud")).toUtf8().constData());
    root->SetAttribute("OrgID", "0");
    root->SetAttribute("OrgType", "0");
    orgInfo->LinkEndChild(root);
    doc.LinkEndChild(orgInfo);
    doc.LinkEndChild(new TiXmlElement(kDeviceInfo));
    // Writes the file directly; no document is kept in memory.
    return XmlFileWriter::Write(dataDir + QStringLiteral("/data.xml"), XmlDocumentFile::Render(doc)) ? OK : FILE_ERROR;
}

int XMLDeviceInfo::Open(const char *path, StoresReadInPart *readInPart)
{
    if (!path)
        return NO_DOCUMENT;
    const int begun = StoresReadInPart::LoadBegins();
    int kept = 0;
    const int opened = openDocument(path, &kept);
    // Read in part, the store is written again by its own save once the copy has been told; one
    // of which nothing could be read stays as it is until the device list changes.
    m_readInPart = StoresReadInPart::RegisterIfKept(opened == OK ? readInPart : nullptr, begun, QString::fromUtf8(path),
                                                    kept, [this] { return Save() == OK; });
    return opened;
}

int XMLDeviceInfo::openDocument(const char *path, int *kept)
{
    // Every cursor, the device index and the cached sizes refer to the old nodes, so all of them
    // are reset before loading.
    auto lock = lockDocument();
    m_path = path;
    if (!m_doc)
        m_doc = new TiXmlDocument;
    m_elementCursor = nullptr;
    m_groupCursor = nullptr;
    m_compactCursor = nullptr;
    dropDeviceIndexLocked();
    forgetSizesLocked();

    QString keptAs;
    const XmlDocumentFile::LoadResult loaded = XmlDocumentFile::Load(QString::fromUtf8(path), m_doc, &keptAs);
    // What was read of a damaged file stays in memory, but the file is not written over before
    // the operator has been told where its copy is.
    const bool damaged = loaded == XmlDocumentFile::LOADED_DAMAGED || loaded == XmlDocumentFile::NOT_LOADED_DAMAGED;
    // Zero when the load was not damaged; otherwise saves stay held until StoreDamageReport::Told
    // reaches the number Note returned.
    m_heldUntilTold = damaged ? StoreDamageReport::Note(QString::fromUtf8(path), keptAs) : 0;
    // Only a clean, complete load counts as read whole.
    m_readWhole = loaded == XmlDocumentFile::LOADED;
    // A failed load keeps the cleared cursors and index but reports FILE_ERROR, and kept is not
    // counted.
    if (loaded < 0)
        return FILE_ERROR;

    // The cloud accounts' groups stay with their devices: the ids that record plans, tours, alarm
    // links and rights name survive, and the account's next sign-in updates them in place.
    m_compactCursor = CompactDevice::First(container(kDeviceInfo));
    *kept = countGroups(container(kOrgInfo));
    for (const TiXmlNode *n = m_compactCursor; n; n = CompactDevice::Next(n))
        ++*kept;
    // Counted now, on the start's road, rather than at the first change the operator makes.
    storedSizeLocked();
    return OK;
}

bool XMLDeviceInfo::SavesHeld() const
{
    // Saves stay held while the number Note returned for this file is above the count of reports
    // told.
    return m_heldUntilTold > StoreDamageReport::Told();
}

bool XMLDeviceInfo::ReadWhole() const
{
    auto lock = readDocument();
    return m_readWhole;
}

int XMLDeviceInfo::Save()
{
    // One save at a time: two would each write the file, and the older render could land last.
    std::unique_lock saveLock(m_saveMutex);
    QString path;
    uint64_t snapshot = 0;
    XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
    bool written = false, noMemory = false;
    try {
        QByteArrayList texts;
        {
            // Shared: lookups go on beside the render, changes between its steps.
            auto lock = readDocument();
            path = QString::fromStdString(m_path);
            int result = OK;
            // False gives the reason in result: no document, or saves held.
            if (!renderLocked(lock, &texts, &result))
                return result;
            // The change count taken under the same hold as the render marks what this text
            // contains.
            snapshot = m_changeCount;
        }
        written = XmlFileWriter::Write(path, texts.join(), &why);
    } catch (const std::bad_alloc &) {
        // The render and its text take twice the file: a save the memory cannot hold writes
        // nothing and is told as a failed one, on the writer's thread as on any other.
        noMemory = true;
    }
    // The trouble notice is told with no document lock held.
    m_saveTrouble.Saved(written, path, why == XmlFileWriter::TOO_LARGE);
    auto lock = lockDocument();
    if (!written) {
        // A failed save clears the save-now request, so later cycles retry only at the normal
        // interval. m_changed stays set, so the changes are not dropped.
        m_saveNow = false;
        return noMemory ? NO_MEMORY : why == XmlFileWriter::TOO_LARGE ? TOO_LARGE : FILE_ERROR;
    }
    // Changes made while the file was being written keep m_changed set, so they are saved by a
    // later cycle.
    if (m_changeCount == snapshot) {
        m_changed = false;
        m_saveNow = false;
    }
    return OK;
}

void XMLDeviceInfo::SetSaveListener(SaveTroubleNotice::Listener listener)
{
    m_saveTrouble.SetListener(std::move(listener));
}

bool XMLDeviceInfo::renderLocked(std::shared_lock<std::shared_mutex> &lock, QByteArrayList *texts, int *result)
{
    // Each pass renders the whole document again. After RENDER_TRIES passes the step becomes
    // INT_MAX, so the render finishes under a single shared hold even under constant changes.
    for (int tries = 1;; ++tries) {
        if (m_path.empty() || !m_doc) {
            *result = NO_DOCUMENT;
            return false;
        }
        if (SavesHeld()) {
            *result = HELD;
            return false;
        }
        // The count of exclusive holds before the pass; any change during the pass makes the pass
        // start over.
        const uint64_t holds = m_exclusiveHolds;
        const int step = tries > RENDER_TRIES ? INT_MAX : RENDER_STEP;
        XmlStepPrinter printer(*m_doc, XmlDocumentFile::Indent);
        bool broken = false;
        while (!broken) {
            if (LockProbe probe = s_renderProbe.load())
                probe(s_renderProbeContext.load());
            if (printer.Print(step))
                break;
            // The shared lock is released between steps, so changes can take the document.
            lock.unlock();
            {
                // A change waiting for the document holds the turn until it has it.
                std::lock_guard<std::mutex> turn(m_turnMutex);
            }
            if (LockProbe probe = s_lockProbe.load())
                probe(s_lockProbeContext.load());
            lock.lock();
            // A change took the document while the lock was released: the printed text may mix old
            // and new, so it is thrown away.
            broken = m_exclusiveHolds != holds;
        }
        if (!broken) {
            *texts = printer.TakeTexts();
            return true;
        }
    }
}

int XMLDeviceInfo::SaveCycle()
{
    {
        auto lock = lockDocument();
        // Returns 1, "nothing saved", when there are no changes or while a caller holds cycle
        // saves.
        if (!m_changed || m_cycleHolds > 0)
            return 1;
        // An immediate save restarts the cycle count; its result is not returned, so its failure
        // never makes run skip its wait.
        if (m_saveNow) {
            m_cycles = 0;
            lock.unlock();
            Save();
            return 1;
        }
        // Otherwise the file is saved once every SAVE_CYCLES cycles with changes.
        if (++m_cycles < SAVE_CYCLES)
            return 1;
        m_cycles = 0;
    }
    return Save();
}

void XMLDeviceInfo::run()
{
    bool first = true;
    // Each cycle: save if due, then compact devices until the cycle's end, then wait for the rest
    // of the interval.
    while (!m_stop.load()) {
        if (SaveCycle() == 0)
            continue;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_cycleMs.load());
        // The start goes on after its stores are read: the compaction waits for its end and for
        // the next cycle. Between holds of the document a short pause lets waiting lookups in.
        bool more = !first && !StartHeapPolicy::StartGoingOn() && Compacting();
        // Records whether a compaction pass ran this cycle, so the heap is trimmed only in the
        // cycle where the pass ended.
        const bool passing = more;
        // Compacts one chunk per exclusive hold, with about 1 ms between chunks, until the cycle
        // ends, a stop is asked or no device is left.
        while (more && !m_stop.load() && std::chrono::steady_clock::now() < end && (more = compactSomeDevices()))
            waitUntil(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
        // The freed elements lie among lasting blocks: at the pass's end the heap gives back what
        // it can (about 15 MiB of 47,000 devices, in a few ms).
        if (passing && !more)
            StartHeapPolicy::SystemHeap().trim();
        // The first cycle never compacts.
        first = false;
        waitUntil(end);
    }
    // Hands the thread's last steps to Stop through a lock that race checkers can see.
    std::lock_guard<std::mutex> lock(m_wakeMutex);
}

void XMLDeviceInfo::waitUntil(std::chrono::steady_clock::time_point end)
{
    std::unique_lock lock(m_wakeMutex);
    // Waking on m_stop lets Stop end the wait early instead of at the cycle's end.
    m_wake.wait_until(lock, end, [this] { return m_stop.load(); });
}

// Compacts the next devices read at Open; false when every one has been passed.
bool XMLDeviceInfo::compactSomeDevices()
{
    auto lock = lockDocument();
    // The cursor moves on before the node is settled, since settling can replace the node.
    for (int i = 0; i < COMPACT_CHUNK && m_compactCursor; ++i) {
        TiXmlNode *n = m_compactCursor;
        m_compactCursor = CompactDevice::Next(n);
        if (const TiXmlElement *e = n->ToElement())
            settleDeviceLocked(n, *e);
    }
    // True while devices remain, so run keeps compacting.
    return m_compactCursor != nullptr;
}

bool XMLDeviceInfo::Compacting() const
{
    auto lock = readDocument();
    return m_compactCursor != nullptr;
}

int XMLDeviceInfo::DeviceElements() const
{
    auto lock = readDocument();
    int elements = 0;
    // Counts the device nodes not in compact form.
    for (const TiXmlNode *n = CompactDevice::First(container(kDeviceInfo)); n; n = CompactDevice::Next(n))
        elements += CompactDevice::IsCompact(n) ? 0 : 1;
    return elements;
}

int XMLDeviceInfo::Stop()
{
    {
        // m_stop is set under the wake mutex, so a waitUntil checking its predicate cannot miss
        // the notification.
        std::unique_lock lock(m_wakeMutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
    // The thread is joined before the final save, so no cycle save runs beside it.
    wait();
    {
        std::lock_guard<std::mutex> handOver(m_wakeMutex);
    }
    // Changes still waiting for their deferred save are written now, not lost.
    const int saved = IsChanged() ? Save() : OK;
    // Only a failed write or a file too large is returned as failure. Any other result of the
    // final save, held or out of memory, returns OK.
    if (saved == FILE_ERROR || saved == TOO_LARGE) {
        qWarning("%s could not be written as the store closed: the changes since its last save are lost",
                 m_path.c_str());
        return saved;
    }
    return OK;
}

void XMLDeviceInfo::RequestSave()
{
    auto lock = lockDocument();
    // Marks the document changed as well, so SaveCycle does not skip the save.
    m_changed = true;
    m_saveNow = true;
}

void XMLDeviceInfo::HoldCycleSaves(bool hold)
{
    auto lock = lockDocument();
    // Holds nest: each true needs a matching false.
    m_cycleHolds += hold ? 1 : -1;
    // When the last hold ends with changes pending, they are saved at the next cycle instead of
    // after SAVE_CYCLES more cycles.
    if (m_cycleHolds == 0 && m_changed)
        m_saveNow = true;
}

void XMLDeviceInfo::Clear()
{
    auto lock = lockDocument();
    // Clear empties the document but keeps the path, the change flags and the id counter.
    if (m_doc)
        m_doc->Clear();
    m_elementCursor = nullptr;
    m_groupCursor = nullptr;
    m_compactCursor = nullptr;
    dropDeviceIndexLocked();
    forgetSizesLocked();
}

bool XMLDeviceInfo::IsChanged() const
{
    auto lock = readDocument();
    return m_changed;
}

int XMLDeviceInfo::CycleCount() const
{
    auto lock = readDocument();
    return m_cycles;
}

void XMLDeviceInfo::markChanged()
{
    m_changed = true;
    ++m_changeCount;
}

// ---- the file's size ----

void XMLDeviceInfo::Reservation::Release()
{
    // A second Release, or one of a room never reserved, does nothing.
    if (!m_store)
        return;
    auto lock = m_store->lockDocument();
    // The bytes the room did not use go back to the free space.
    m_store->m_reserved -= m_left;
    m_left = 0;
    m_store = nullptr;
}

void XMLDeviceInfo::forgetSizesLocked()
{
    // -1 means "not counted": storedSizeLocked counts the part again when next asked.
    m_deviceBytes = -1;
    m_otherBytes = -1;
}

qint64 XMLDeviceInfo::storedSizeLocked() const
{
    if (!m_doc)
        return 0;
    const TiXmlElement *devices = container(kDeviceInfo);
    const TiXmlElement *global = m_doc->FirstChildElement(kGlobalId);
    // The top-level nodes other than DeviceInfo and GlobalID, printed once and cached.
    if (m_otherBytes < 0) {
        qint64 bytes = 0;
        for (const TiXmlNode *n = m_doc->FirstChild(); n; n = n->NextSibling())
            if (n != devices && n != global)
                bytes += topBytes(*n);
        m_otherBytes = bytes;
    }
    // Every child of DeviceInfo, counted once and cached; changes then adjust the count by their
    // growth.
    if (m_deviceBytes < 0) {
        qint64 bytes = 0;
        for (const TiXmlNode *n = devices ? devices->FirstChild() : nullptr; n; n = n->NextSibling())
            bytes += childBytes(*n);
        m_deviceBytes = bytes;
    }
    // DeviceInfo's tags and the counter change with the first device and with the counter's
    // digits, so they are measured each call.
    return m_otherBytes + m_deviceBytes + (devices ? tagBytes(*devices) : 0) + (global ? topBytes(*global) : 0);
}

bool XMLDeviceInfo::takeGrowthLocked(qint64 growth, Reservation *room)
{
    // A change that shrinks the file or keeps its size always fits.
    if (growth <= 0)
        return true;
    // The growth comes first from the room's reserved bytes, and only the rest needs free space.
    const qint64 fromRoom = room && room->m_store == this ? std::min(growth, room->m_left) : 0;
    const qint64 beyond = growth - fromRoom;
    // Growth 300 with 200 left in the room: 100 more must fit beside the stored size and every
    // reservation. The room's own 200 are already inside m_reserved.
    if (beyond > 0 && storedSizeLocked() + m_reserved + beyond > XmlFileReader::SizeBound())
        return false;
    // Only a room that paid something is charged; its bytes move from reserved to used.
    room = fromRoom > 0 ? room : nullptr;
    if (room) {
        room->m_left -= fromRoom;
        m_reserved -= fromRoom;
    }
    return true;
}

qint64 XMLDeviceInfo::StoredSize() const
{
    auto lock = lockDocument();
    return storedSizeLocked();
}

qint64 XMLDeviceInfo::FreeBytes() const
{
    auto lock = lockDocument();
    return XmlFileReader::SizeBound() - storedSizeLocked() - m_reserved;
}

qint64 XMLDeviceInfo::DeviceBytes(const DEVICE_INFO &info)
{
    return deviceElementBytes(info);
}

XMLDeviceInfo::AdditionTerms XMLDeviceInfo::TermsOfAdditions()
{
    auto lock = lockDocument();
    AdditionTerms terms;
    // Free bytes left, net of every reservation.
    terms.free = XmlFileReader::SizeBound() - storedSizeLocked() - m_reserved;
    // The id the next addition would get; peeking does not draw it.
    terms.nextId = peekIdLocked(nullptr);
    // Ids already in use above the next one, which the counter will skip.
    if (terms.nextId != NO_ID)
        terms.idsAhead = idsInUseAboveLocked(terms.nextId);
    // What the first device adds to DeviceInfo's tags; 0 once it has a child.
    terms.firstDeviceTags = firstChildTagBytes(container(kDeviceInfo), kDeviceInfo);
    // The change in the counter's size when it is written as 1.
    terms.oneDigitCounter = globalGrowthLocked(1);
    return terms;
}

std::vector<int> XMLDeviceInfo::idsInUseAboveLocked(int id) const
{
    std::vector<int> ids;
    // Building the device index when it is missing needs the exclusive lock that TermsOfAdditions
    // holds.
    for (const auto &entry : deviceIndexLocked().ids)
        if (entry.first > id)
            ids.push_back(entry.first);
    // Group ids come from a walk of every group; unreadable groups and what lies inside them are
    // left out.
    if (TiXmlElement *groups = orgInfo()) {
        QList<GroupOrgRecord> all;
        collectChildOrgsLocked(groups, &all, true);
        for (const GroupOrgRecord &group : all)
            if (group.nId > id)
                ids.push_back(group.nId);
    }
    // Sorted and without duplicates, since a device and a group may share an id.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void XMLDeviceInfo::PrepareForDevices(int devices)
{
    auto lock = lockDocument();
    // A negative count reserves nothing.
    deviceIndexLocked().reserve(size_t(std::max(devices, 0)));
}

bool XMLDeviceInfo::Reserve(qint64 bytes, Reservation *room)
{
    // Any earlier reservation of the room is given back first, so a room holds a single
    // reservation.
    room->Release();
    auto lock = lockDocument();
    bytes = std::max<qint64>(bytes, 0);
    // Refused when the bytes would take the file past the size the start reads back; the room then
    // stays empty.
    if (storedSizeLocked() + m_reserved + bytes > XmlFileReader::SizeBound())
        return false;
    m_reserved += bytes;
    room->m_store = this;
    room->m_left = bytes;
    return true;
}

// ---- one element ----

int XMLDeviceInfo::ReadDevice(const TiXmlElement *e, DEVICE_INFO *info)
{
    // The first missing or unreadable number stops the read with ATTRIBUTE_MISSING; the fields
    // read before it keep their values.
    if (!readInt(e, "ID", &info->ID) || !readInt(e, "bIp", &info->bIp))
        return ATTRIBUTE_MISSING;
    // Missing text attributes read as empty strings, not as errors.
    readText(e, "MAC", info->MAC, sizeof(info->MAC));
    readText(e, "DevName", info->DevName, sizeof(info->DevName));
    readText(e, "Adress", info->Adress, sizeof(info->Adress));
    if (!readPort(e, &info->Port))
        return ATTRIBUTE_MISSING;
    readText(e, "UserName", info->UserName, sizeof(info->UserName));
    readText(e, "PassWord", info->PassWord, sizeof(info->PassWord));
    if (!readInt(e, "TotalChannel", &info->TotalChannel) || !readInt(e, "DigitChannel", &info->DigitChannel)
        || !readInt(e, "AlarmChannel", &info->AlarmChannel) || !readInt(e, "DevFac", &info->DevFac)
        || !readInt(e, "DevType", &info->DevType) || !readInt(e, "OrgID", &info->OrgID))
        return ATTRIBUTE_MISSING;
    return OK;
}

int XMLDeviceInfo::WriteDevice(TiXmlElement *e, const DEVICE_INFO *info)
{
    // Ids are written as unsigned 32-bit numbers, like the port.
    XmlDocumentFile::WriteNumber(e, "ID", uint32_t(info->ID));
    XmlDocumentFile::WriteNumber(e, "bIp", info->bIp);
    e->SetAttribute("MAC", info->MAC);
    e->SetAttribute("DevName", info->DevName);
    e->SetAttribute("Adress", info->Adress);
    XmlDocumentFile::WriteNumber(e, "Port", uint32_t(info->Port));
    e->SetAttribute("UserName", info->UserName);
    e->SetAttribute("PassWord", info->PassWord);
    XmlDocumentFile::WriteNumber(e, "TotalChannel", info->TotalChannel);
    XmlDocumentFile::WriteNumber(e, "DigitChannel", info->DigitChannel);
    XmlDocumentFile::WriteNumber(e, "AlarmChannel", info->AlarmChannel);
    XmlDocumentFile::WriteNumber(e, "DevFac", info->DevFac);
    XmlDocumentFile::WriteNumber(e, "DevType", info->DevType);
    XmlDocumentFile::WriteNumber(e, "OrgID", uint32_t(info->OrgID));
    return OK;
}

int XMLDeviceInfo::ReadOrg(const TiXmlElement *e, GroupOrgRecord *org)
{
    // A group needs its id and its parent's id; OrgType and Cloud are optional.
    if (!readInt(e, "ID", &org->nId) || !readInt(e, "OrgID", &org->nParentId))
        return ATTRIBUTE_MISSING;
    readText(e, "OrgName", org->szName, sizeof(org->szName));
    // OrgType and Cloud are reset to 0 first, so a missing attribute reads as 0.
    org->nType = 0;
    readInt(e, "OrgType", &org->nType);
    org->nCloud = 0;
    readInt(e, "Cloud", &org->nCloud);
    return OK;
}

int XMLDeviceInfo::WriteOrg(TiXmlElement *e, const GroupOrgRecord *org)
{
    XmlDocumentFile::WriteNumber(e, "ID", uint32_t(org->nId));
    XmlDocumentFile::WriteNumber(e, "OrgID", uint32_t(org->nParentId));
    e->SetAttribute("OrgName", org->szName);
    XmlDocumentFile::WriteNumber(e, "OrgType", org->nType);
    // Only a cloud account's group carries the mark.
    if (org->nCloud != 0)
        XmlDocumentFile::WriteNumber(e, "Cloud", org->nCloud);
    else
        e->RemoveAttribute("Cloud");
    return OK;
}

int XMLDeviceInfo::ReadVideoChannel(const TiXmlElement *e, GroupChannelEntry *entry)
{
    // An entry needs all three numbers.
    if (!readInt(e, "ID", &entry->nDeviceId) || !readInt(e, "ChannelNo", &entry->nChannel)
        || !readInt(e, "OrgID", &entry->nGroupId))
        return ATTRIBUTE_MISSING;
    return OK;
}

int XMLDeviceInfo::WriteVideoChannel(TiXmlElement *e, const GroupChannelEntry *entry)
{
    XmlDocumentFile::WriteNumber(e, "ID", uint32_t(entry->nDeviceId));
    XmlDocumentFile::WriteNumber(e, "ChannelNo", entry->nChannel);
    XmlDocumentFile::WriteNumber(e, "OrgID", uint32_t(entry->nGroupId));
    return OK;
}

// ---- walks ----

namespace {
// One step of an element walk: reads the element under the cursor and moves the cursor on.
template <typename Record>
int walkStep(TiXmlNode *&cursor, const char *name, int (*read)(const TiXmlElement *, Record *), Record *out)
{
    // An empty cursor ends the walk with NOT_FOUND.
    TiXmlNode *n = cursor;
    if (!n)
        return XMLDeviceInfo::NOT_FOUND;
    // The cursor moves on before reading, so an unreadable element gives ATTRIBUTE_MISSING and the
    // next call goes on past it.
    cursor = n->NextSiblingElement(name);
    TiXmlElement scratch("");
    // A compact node is unpacked into scratch; a plain element is read where it stands.
    const TiXmlElement *e = CompactDevice::Element(n, &scratch);
    return e ? read(e, out) : XMLDeviceInfo::ATTRIBUTE_MISSING;
}
} // namespace

int XMLDeviceInfo::GetFirstOrg(GroupOrgRecord *org)
{
    auto lock = readDocument();
    // The cursors change under the shared lock, so their own mutex keeps two walkers from
    // clashing.
    std::lock_guard<std::mutex> cursors(m_cursorMutex);
    TiXmlElement *info = orgInfo();
    // A missing OrgInfo gives an empty walk, which ends at once with NOT_FOUND.
    m_groupCursor = info ? info->FirstChildElement("Org") : nullptr;
    return walkStep(m_groupCursor, "Org", &ReadOrg, org);
}

int XMLDeviceInfo::GetNextOrg(GroupOrgRecord *org)
{
    auto lock = readDocument();
    std::lock_guard<std::mutex> cursors(m_cursorMutex);
    return walkStep(m_groupCursor, "Org", &ReadOrg, org);
}

int XMLDeviceInfo::firstOfLocked(const char *containerName, const char *elementName)
{
    TiXmlElement *c = container(containerName);
    // m_elementCursor also serves the device walk, so starting one walk ends the other.
    m_elementCursor = c ? c->FirstChildElement(elementName) : nullptr;
    return m_elementCursor ? OK : NOT_FOUND;
}

int XMLDeviceInfo::deviceStepLocked(DEVICE_INFO *info)
{
    TiXmlNode *n = m_elementCursor;
    if (!n)
        return NOT_FOUND;
    // CompactDevice::Next steps over compact and plain device nodes alike.
    m_elementCursor = CompactDevice::Next(n);
    TiXmlElement scratch("");
    const TiXmlElement *e = CompactDevice::Element(n, &scratch);
    return e ? ReadDevice(e, info) : ATTRIBUTE_MISSING;
}

TiXmlNode *XMLDeviceInfo::settleDeviceLocked(TiXmlNode *n, const TiXmlElement &e)
{
    int id = 0;
    const bool hasId = readInt(&e, "ID", &id);
    // Rewrite may give back another node, the compact one; then every pointer to the old node has
    // to follow.
    TiXmlNode *now = CompactDevice::Rewrite(n, e);
    // The element cursor, the compaction cursor and the index's first node are the only places
    // kept here that can hold the old node.
    if (now != n) {
        if (m_elementCursor == n)
            m_elementCursor = now;
        if (m_compactCursor == n)
            m_compactCursor = now;
        if (m_deviceIndex && hasId)
            m_deviceIndex->moved(id, n, now);
    }
    return now;
}

int XMLDeviceInfo::GetFirstDevice(DEVICE_INFO *info)
{
    auto lock = readDocument();
    std::lock_guard<std::mutex> cursors(m_cursorMutex);
    // A missing DeviceInfo makes the first call return NOT_FOUND.
    m_elementCursor = CompactDevice::First(container(kDeviceInfo));
    return deviceStepLocked(info);
}

int XMLDeviceInfo::GetNextDevice(DEVICE_INFO *info)
{
    auto lock = readDocument();
    std::lock_guard<std::mutex> cursors(m_cursorMutex);
    return deviceStepLocked(info);
}

int XMLDeviceInfo::GetFirstVideoChannel(GroupChannelEntry *entry)
{
    auto lock = readDocument();
    std::lock_guard<std::mutex> cursors(m_cursorMutex);
    // The video walk shares m_elementCursor with the device walk.
    firstOfLocked(kVideoInfo, "Video");
    return walkStep(m_elementCursor, "Video", &ReadVideoChannel, entry);
}

int XMLDeviceInfo::GetNextVideoChannel(GroupChannelEntry *entry)
{
    auto lock = readDocument();
    std::lock_guard<std::mutex> cursors(m_cursorMutex);
    return walkStep(m_elementCursor, "Video", &ReadVideoChannel, entry);
}

// ---- id counter ----

int XMLDeviceInfo::ReadGlobalId(int *id)
{
    auto lock = lockDocument();
    TiXmlElement *global = m_doc ? m_doc->FirstChildElement(kGlobalId) : nullptr;
    // Without a readable counter the value starts at 1, so the highest id decides.
    int value = 1;
    int result = OK;
    if (!global)
        result = NOT_FOUND;
    else if (!XmlDocumentFile::ReadInt(global, "ID", &value, XmlDocumentFile::COUNTER))
        result = ATTRIBUTE_MISSING;
    // Whatever "GlobalID" holds, a counter behind the ids in use would hand out an id twice.
    value = std::max(value, highestIdLocked() + 1);
    // GlobalID holds 5 but device 9 exists: the counter becomes 10, and the returned code still
    // tells whether the attribute was read.
    m_nextId = value;
    if (id)
        *id = value;
    return result;
}

int XMLDeviceInfo::highestIdLocked() const
{
    int highest = 0;
    // Searches groups and devices at any depth, without recursion, using a stack.
    for (const char *c : {kOrgInfo, kDeviceInfo}) {
        TiXmlElement *box = container(c);
        if (!box)
            continue;
        QList<TiXmlElement *> stack{box};
        while (!stack.isEmpty()) {
            TiXmlElement *cur = stack.takeLast();
            for (TiXmlNode *n = cur->FirstChild(); n; n = n->NextSibling()) {
                TiXmlElement scratch("");
                static constexpr const char *kId[] = {"ID", nullptr};
                // Only the ID is read from a compact node.
                const TiXmlElement *e = CompactDevice::Element(n, &scratch, kId);
                if (!e)
                    continue;
                int v = 0;
                // INT32_MAX is ignored, so highest + 1 can never overflow.
                if (readInt(e, "ID", &v) && v > highest && v < INT32_MAX)
                    highest = v;
                // Only a plain element can have children; a compact node is not searched inside.
                if (e == n)
                    stack.append(n->ToElement());
            }
        }
    }
    return highest;
}

bool XMLDeviceInfo::idInUseLocked(int id) const
{
    // Ids are shared by devices and groups, so either one makes the id taken.
    return findDeviceNode(id) || findOrgNode(id);
}

int XMLDeviceInfo::peekIdLocked(const std::function<bool(int)> &taken)
{
    ensureDocument(false);
    // Below 1 means the counter was never read: it starts after the highest id in use.
    if (m_nextId < 1)
        m_nextId = highestIdLocked() + 1;
    // The counter stops below INT_MAX: past it the next id would wrap to a negative one.
    while (m_nextId < INT32_MAX && (idInUseLocked(m_nextId) || (taken && taken(m_nextId))))
        ++m_nextId;
    // Counter 5 with device 5 in use and 6 refused by taken gives 7. Reaching INT32_MAX gives
    // NO_ID.
    return m_nextId >= INT32_MAX ? int(NO_ID) : m_nextId;
}

int XMLDeviceInfo::drawIdLocked(const std::function<bool(int)> &taken)
{
    const int id = peekIdLocked(taken);
    if (id == NO_ID)
        return NO_ID;
    // Drawing moves the counter past the id and writes it to GlobalID, so the id is never given
    // out twice.
    m_nextId = id + 1;
    setGlobalIdLocked(m_nextId);
    markChanged();
    return id;
}

qint64 XMLDeviceInfo::globalGrowthLocked(int value) const
{
    const TiXmlElement *global = m_doc ? m_doc->FirstChildElement(kGlobalId) : nullptr;
    TiXmlElement after(kGlobalId);
    if (global)
        after = *global;
    XmlDocumentFile::WriteNumber(&after, "ID", value);
    // Counter 9 written as 10 grows the file by one byte; without a counter element the whole new
    // element is counted.
    return topBytes(after) - (global ? topBytes(*global) : 0);
}

int XMLDeviceInfo::DrawId(const std::function<bool(int)> &taken)
{
    auto lock = lockDocument();
    return drawIdLocked(taken);
}

void XMLDeviceInfo::SetGlobalId(int id)
{
    auto lock = lockDocument();
    ensureDocument(false);
    setGlobalIdLocked(id);
}

void XMLDeviceInfo::setGlobalIdLocked(int id)
{
    // Creates the counter element at the document's end when it is missing.
    TiXmlElement *global = m_doc->FirstChildElement(kGlobalId);
    if (!global) {
        global = new TiXmlElement(kGlobalId);
        m_doc->LinkEndChild(global);
    }
    XmlDocumentFile::WriteNumber(global, "ID", id);
}

int XMLDeviceInfo::NextFreeId() const
{
    auto lock = readDocument();
    return m_nextId;
}

void XMLDeviceInfo::ensureDocument(bool withGlobalId)
{
    if (!m_doc)
        m_doc = new TiXmlDocument;
    // A new document only gets its declaration and, when asked, the counter; containers are added
    // as needed.
    if (!m_doc->FirstChild()) {
        otherNodesChangedLocked();
        m_doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
        if (withGlobalId)
            setGlobalIdLocked(m_nextId);
    }
}

// ---- lookups ----

TiXmlElement *XMLDeviceInfo::container(const char *name) const
{
    // The first top-level element of that name, or null without a document.
    return m_doc ? m_doc->FirstChildElement(name) : nullptr;
}

TiXmlElement *XMLDeviceInfo::ensureContainer(const char *name)
{
    TiXmlElement *c = container(name);
    // A missing container is added at the document's end.
    if (!c) {
        otherNodesChangedLocked();
        c = new TiXmlElement(name);
        m_doc->LinkEndChild(c);
    }
    return c;
}

TiXmlElement *XMLDeviceInfo::orgInfo() const
{
    return container(kOrgInfo);
}

TiXmlElement *XMLDeviceInfo::findOrgNodeUnder(TiXmlElement *parent, int groupId)
{
    if (!parent)
        return nullptr;
    // Depth-first, each group before its children, so the first match in document order wins.
    for (TiXmlElement *e = parent->FirstChildElement("Org"); e; e = e->NextSiblingElement("Org")) {
        GroupOrgRecord org;
        // A group without its ids is skipped along with its subtree.
        if (ReadOrg(e, &org) != OK)
            continue; // unreadable: skipped with its descendants
        if (org.nId == groupId)
            return e;
        if (TiXmlElement *found = findOrgNodeUnder(e, groupId))
            return found;
    }
    return nullptr;
}

TiXmlElement *XMLDeviceInfo::findOrgNode(int groupId) const
{
    return findOrgNodeUnder(orgInfo(), groupId);
}

TiXmlElement *XMLDeviceInfo::findOrgNodeByNameUnder(TiXmlElement *parent, const char *name)
{
    if (!parent || !name)
        return nullptr;
    for (TiXmlElement *e = parent->FirstChildElement("Org"); e; e = e->NextSiblingElement("Org")) {
        GroupOrgRecord org;
        if (ReadOrg(e, &org) != OK)
            continue;
        // Names are compared byte for byte; the first match in document order wins.
        if (textEquals(e, "OrgName", name))
            return e;
        if (TiXmlElement *found = findOrgNodeByNameUnder(e, name))
            return found;
    }
    return nullptr;
}

bool XMLDeviceInfo::HasOrgNode(int groupId) const
{
    auto lock = readDocument();
    return findOrgNode(groupId) != nullptr;
}

int XMLDeviceInfo::FindOrgIdByName(const char *name) const
{
    auto lock = readDocument();
    GroupOrgRecord org;
    const TiXmlElement *e = findOrgNodeByNameUnder(orgInfo(), name);
    // Without a match, NOT_FOUND is returned in place of an id.
    return e && ReadOrg(e, &org) == OK ? org.nId : NOT_FOUND;
}

XMLDeviceInfo::DeviceIndex &XMLDeviceInfo::deviceIndexLocked() const
{
    if (!m_deviceIndex) {
        // Kept only once whole: memory that runs out on the way leaves no index half made.
        auto index = std::make_unique<DeviceIndex>();
        for (TiXmlNode *n = CompactDevice::First(container(kDeviceInfo)); n; n = CompactDevice::Next(n)) {
            TiXmlElement scratch("");
            if (const TiXmlElement *e = CompactDevice::Element(n, &scratch, DeviceIndex::kRead))
                index->append(*e, n);
        }
        // Built under the exclusive lock; a caller holding only the shared one reads an index that
        // already exists.
        m_deviceIndex = std::move(index);
    }
    return *m_deviceIndex;
}

void XMLDeviceInfo::dropDeviceIndexLocked()
{
    m_deviceIndex.reset();
}

void XMLDeviceInfo::unindexDeviceLocked(const TiXmlElement &e, const TiXmlNode *n)
{
    // When the index cannot follow the removal it is dropped and built again when next asked.
    if (m_deviceIndex && !m_deviceIndex->remove(e, n))
        dropDeviceIndexLocked();
}

TiXmlNode *XMLDeviceInfo::findDeviceNode(int deviceId) const
{
    const DeviceIndex &index = deviceIndexLocked();
    auto it = index.ids.find(deviceId);
    // Returns null for an unknown id.
    return it == index.ids.end() ? nullptr : it->second.first;
}

bool XMLDeviceInfo::askDeviceIndex(const std::function<bool(const DeviceIndex &)> &ask) const
{
    {
        auto lock = readDocument();
        // An existing index is asked under the shared lock.
        if (m_deviceIndex)
            return ask(*m_deviceIndex);
    }
    // Building it changes the object, so that needs the exclusive lock; another thread may build
    // it first, and then it is reused.
    auto lock = lockDocument();
    return ask(deviceIndexLocked());
}

bool XMLDeviceInfo::HasDeviceNode(int deviceId) const
{
    return askDeviceIndex([deviceId](const DeviceIndex &index) {
        auto it = index.ids.find(deviceId);
        // An entry's first node is set when the entry is made; the check keeps an empty one from
        // counting.
        return it != index.ids.end() && it->second.first;
    });
}

TiXmlElement *XMLDeviceInfo::findVideoChannelNode(int deviceId, int groupId, int channel) const
{
    TiXmlElement *box = container(kVideoInfo);
    // A linear search: the first Video with all three numbers matching.
    for (TiXmlElement *e = box ? box->FirstChildElement("Video") : nullptr; e; e = e->NextSiblingElement("Video")) {
        GroupChannelEntry entry;
        if (ReadVideoChannel(e, &entry) == OK && entry.nDeviceId == deviceId && entry.nGroupId == groupId
            && entry.nChannel == channel)
            return e;
    }
    return nullptr;
}

bool XMLDeviceInfo::HasVideoChannelNode(int deviceId, int groupId, int channel) const
{
    return VideoChannelExists(deviceId, groupId, channel);
}

bool XMLDeviceInfo::VideoChannelExists(int deviceId, int groupId, int channel) const
{
    auto lock = readDocument();
    return findVideoChannelNode(deviceId, groupId, channel) != nullptr;
}

bool XMLDeviceInfo::HasDeviceNodeByAddress(const char *address) const
{
    return askDeviceIndex([address](const DeviceIndex &index) { return DeviceIndex::has(index.addresses, address); });
}

bool XMLDeviceInfo::DeviceNameExists(const char *name) const
{
    return askDeviceIndex([name](const DeviceIndex &index) { return DeviceIndex::has(index.names, name); });
}

bool XMLDeviceInfo::AddressPortExists(const char *address, int port) const
{
    // A null address is never found.
    return address && askDeviceIndex([address, port](const DeviceIndex &index) {
               return DeviceIndex::has(index.addressPorts, DeviceIndex::addressPort(address, port).c_str());
           });
}

bool XMLDeviceInfo::P2PIdExists(const char *p2pId) const
{
    return askDeviceIndex([p2pId](const DeviceIndex &index) { return DeviceIndex::has(index.macs, p2pId); });
}

void XMLDeviceInfo::collectChildOrgsLocked(TiXmlElement *parent, QList<GroupOrgRecord> *out, bool all) const
{
    for (TiXmlElement *e = parent->FirstChildElement("Org"); e; e = e->NextSiblingElement("Org")) {
        GroupOrgRecord org;
        if (ReadOrg(e, &org) != OK)
            continue; // a group without its ids cannot be placed: skipped with what is inside
        // Groups are appended each before its children; out is not cleared first.
        out->append(org);
        if (all)
            collectChildOrgsLocked(e, out, all);
    }
}

int XMLDeviceInfo::CollectChildOrgs(int parentId, QList<GroupOrgRecord> *out, bool allDescendants) const
{
    auto lock = readDocument();
    // An unknown parent adds nothing and still returns OK.
    if (TiXmlElement *parent = findOrgNode(parentId))
        collectChildOrgsLocked(parent, out, allDescendants);
    return OK;
}

// ---- changes ----

qint64 XMLDeviceInfo::orgAdditionBytesLocked(const GroupOrgRecord &stored, const std::function<bool(qint64)> &keep)
{
    TiXmlElement *info = orgInfo();
    // Without OrgInfo, a detached new container is measured instead.
    std::unique_ptr<TiXmlElement> newInfo(info ? nullptr : new TiXmlElement(kOrgInfo));
    TiXmlElement *box = info ? info : newInfo.get();
    // An unknown parent puts the group at the top level.
    TiXmlElement *parent = findOrgNodeUnder(box, stored.nParentId);
    if (!parent)
        parent = box;
    // Measured as printed: the parent's tags change with its first child, at any depth.
    const qint64 before = info ? topBytes(*info) : 0;
    auto *e = new TiXmlElement("Org");
    WriteOrg(e, &stored);
    // The group is linked for real and OrgInfo printed again, so a parent's first child changing
    // its tags is counted at any depth.
    parent->LinkEndChild(e);
    const qint64 groups = topBytes(*box) - before;
    // Without keep, or when keep refuses, the element is removed again and the document is as
    // before; RemoveChild deletes it.
    if (!keep || !keep(groups))
        parent->RemoveChild(e);
    else if (newInfo)
        m_doc->LinkEndChild(newInfo.release());
    return groups;
}

qint64 XMLDeviceInfo::orgChangeBytes(const TiXmlElement &e, const GroupOrgRecord &org)
{
    // Only the element's attributes change: their growth is the change's, whatever it holds.
    TiXmlElement before(e.Value());
    // Only the attributes are copied: child groups do not change the element's own line.
    for (const TiXmlAttribute *a = e.FirstAttribute(); a; a = a->Next())
        before.SetAttribute(a->Name(), a->Value());
    TiXmlElement after(before);
    WriteOrg(&after, &org);
    // A name going from "A" to "AB" gives a growth of 1.
    return childlessElementBytes(after) - childlessElementBytes(before);
}

qint64 XMLDeviceInfo::OrgBytes(const GroupOrgRecord &org)
{
    auto lock = lockDocument();
    ensureDocument(false);
    // An existing id measures a change; id 0 or an unknown id measures an addition, which is
    // removed again after it is measured.
    if (const TiXmlElement *e = org.nId != 0 ? findOrgNode(org.nId) : nullptr)
        return orgChangeBytes(*e, org);
    return orgAdditionBytesLocked(org, nullptr);
}

bool XMLDeviceInfo::AddOrgNode(GroupOrgRecord *org, int *why, const std::function<bool(int)> &taken)
{
    auto lock = lockDocument();
    ensureDocument(false);
    int result = OK;
    int id = org->nId;
    // Id 0 asks for the next free id; a given id is kept as it is.
    if (id == 0 && (id = peekIdLocked(taken)) == NO_ID)
        result = NO_ID_LEFT;
    else if (org->nId != 0 && findOrgNode(id))
        result = ID_TAKEN; // a second element of that id would take the first one's place at the next start
    if (result == OK) {
        // A drawn id moves the counter past it; a given id leaves the counter alone.
        const int nextId = org->nId == 0 ? id + 1 : m_nextId;
        GroupOrgRecord stored = *org;
        stored.nId = id;
        // The counter's growth is part of the same check, so a new digit in GlobalID cannot take
        // the file past the bound.
        const qint64 counter = globalGrowthLocked(nextId);
        bool fits = false;
        // The group is linked only if the whole growth fits; keep stores whether it fitted.
        const qint64 groups = orgAdditionBytesLocked(
            stored, [&](qint64 bytes) { return fits = takeGrowthLocked(bytes + counter, nullptr); });
        if (!fits) {
            result = TOO_LARGE;
        } else {
            // The cached count grows only when it is already counted; otherwise it will be counted
            // whole when next asked.
            if (m_otherBytes >= 0)
                m_otherBytes += groups;
            org->nId = id;
            m_nextId = nextId;
            setGlobalIdLocked(m_nextId);
            markChanged();
        }
    }
    if (why)
        *why = result;
    return result == OK;
}

bool XMLDeviceInfo::ModifyOrgNode(const GroupOrgRecord *org, int *why)
{
    auto lock = lockDocument();
    int result = OK;
    TiXmlElement *e = findOrgNode(org->nId);
    if (!e) {
        result = NOT_FOUND;
    } else {
        // Only the group's own line is measured; the groups inside it stay as they are.
        const qint64 growth = orgChangeBytes(*e, *org);
        if (!takeGrowthLocked(growth, nullptr)) {
            result = TOO_LARGE;
        } else {
            WriteOrg(e, org);
            if (m_otherBytes >= 0)
                m_otherBytes += growth;
            markChanged();
        }
    }
    if (why)
        *why = result;
    return result == OK;
}

bool XMLDeviceInfo::AddDeviceNode(DEVICE_INFO *info, int *why, Reservation *room, const std::function<bool(int)> &taken)
{
    auto lock = lockDocument();
    // A new document also gets the counter, since a device addition always sets it.
    ensureDocument(true);
    int result = OK;
    int id = info->ID;
    // As with groups, only another device's id makes a given id taken.
    if (id == 0 && (id = peekIdLocked(taken)) == NO_ID)
        result = NO_ID_LEFT;
    else if (info->ID != 0 && findDeviceNode(id))
        result = ID_TAKEN;
    if (result == OK) {
        TiXmlElement e(kDevice);
        {
            DEVICE_INFO stored;
            stored.Clear();
            stored.Assign(*info);
            stored.ID = id;
            WriteDevice(&e, &stored);
        }
        // With a given id the counter stays as it is.
        const int nextId = info->ID == 0 ? id + 1 : m_nextId;
        // The whole growth of the file is judged before anything changes: the line, the
        // container's closing tag with its first device, the counter's digits.
        const qint64 line = childBytes(e);
        const qint64 growth =
            line + firstChildTagBytes(container(kDeviceInfo), kDeviceInfo) + globalGrowthLocked(nextId);
        // A room from Reserve pays first; without one the growth must fit beside every
        // reservation.
        if (!takeGrowthLocked(growth, room)) {
            result = TOO_LARGE;
        } else {
            TiXmlElement *box = ensureContainer(kDeviceInfo);
            // LinkEnd may store the device in compact form; n is the node that stands in the
            // document.
            TiXmlNode *n = CompactDevice::LinkEnd(box, e);
            try {
                deviceIndexLocked().append(e, n);
            } catch (const std::bad_alloc &) {
                // Memory that runs out leaves the store as it was, the index made again when asked.
                dropDeviceIndexLocked();
                box->RemoveChild(n);
                throw;
            }
            // m_deviceBytes grows by the line alone; the container's tags and the counter are
            // measured on each call.
            if (m_deviceBytes >= 0)
                m_deviceBytes += line;
            // The caller learns the id only once the device is in.
            info->ID = id;
            m_nextId = nextId;
            setGlobalIdLocked(m_nextId);
            markChanged();
        }
    }
    if (why)
        *why = result;
    return result == OK;
}

bool XMLDeviceInfo::ModifyDeviceNode(int deviceId, const DEVICE_INFO *info, SaveWhen when, int *why)
{
    int result = OK;
    {
        auto lock = lockDocument();
        // A device is found by its id's first node.
        TiXmlNode *n = findDeviceNode(deviceId);
        TiXmlElement scratch("");
        const TiXmlElement *read = n ? CompactDevice::Element(n, &scratch) : nullptr;
        if (!read) {
            result = NOT_FOUND;
        } else {
            // The element as it is to be, judged before it replaces the one there.
            TiXmlElement changed(*read);
            WriteDevice(&changed, info);
            // The growth of the printed line, compact or not, judged before anything is replaced.
            const qint64 growth = childBytes(changed) - childBytes(*n);
            if (!takeGrowthLocked(growth, nullptr)) {
                result = TOO_LARGE;
            } else {
                int before = 0;
                // The index can only follow when the id is unchanged.
                const bool sameId = readInt(read, "ID", &before) && before == info->ID;
                try {
                    // The old texts leave the index before the new ones come in; a dropped index
                    // is built again when asked.
                    unindexDeviceLocked(*read, n);
                    // Under another id the element may come before the id's first one.
                    if (m_deviceIndex && sameId)
                        m_deviceIndex->append(changed, n);
                    else
                        dropDeviceIndexLocked();
                } catch (const std::bad_alloc &) {
                    dropDeviceIndexLocked();
                    throw;
                }
                // The element is written in place, possibly in compact form; cursors and index
                // follow a replaced node.
                settleDeviceLocked(n, changed);
                if (m_deviceBytes >= 0)
                    m_deviceBytes += growth;
                markChanged();
            }
        }
        if (why)
            *why = result;
        if (result != OK)
            return false;
        // SAVE_NEXT_CYCLE only marks the change for the next cycle's save.
        if (when == SAVE_NEXT_CYCLE) {
            m_saveNow = true;
            return true;
        }
    }
    // Saving now happens after the document lock is released, since Save takes its own locks; its
    // result is not returned.
    Save();
    return true;
}

void XMLDeviceInfo::removeDeviceNodeLocked(TiXmlNode *n, const TiXmlElement &e)
{
    TiXmlNode *parent = n->Parent();
    // Cursors on the node move to the next device before it goes.
    forgetDeviceNodeLocked(n, CompactDevice::Next(n));
    unindexDeviceLocked(e, n);
    // Subtracted before RemoveChild, which deletes the node.
    if (m_deviceBytes >= 0)
        m_deviceBytes -= childBytes(*n);
    parent->RemoveChild(n);
}

int XMLDeviceInfo::DeleteDeviceNode(int deviceId)
{
    // OK when at least one element was removed.
    return DeleteDeviceNodes({deviceId}) > 0 ? OK : NOT_FOUND;
}

int XMLDeviceInfo::DeleteDeviceNodes(const std::vector<int> &deviceIds)
{
    auto lock = lockDocument();
    int removed = 0;
    // Each entry removes one element, its id's first; an id listed twice removes two elements of
    // that id, since the index is rebuilt after the first.
    for (int deviceId : deviceIds) {
        // Without DeviceInfo, no lookup is made.
        TiXmlNode *n = container(kDeviceInfo) ? findDeviceNode(deviceId) : nullptr;
        TiXmlElement scratch("");
        const TiXmlElement *e = n ? CompactDevice::Element(n, &scratch, DeviceIndex::kRead) : nullptr;
        if (!e)
            continue;
        removeDeviceNodeLocked(n, *e);
        ++removed;
    }
    if (removed > 0)
        markChanged();
    return removed;
}

// A device node about to be removed: the walks' cursors on it move to the next device.
void XMLDeviceInfo::forgetDeviceNodeLocked(const TiXmlNode *n, TiXmlNode *next)
{
    if (m_elementCursor == n)
        m_elementCursor = next;
    if (m_compactCursor == n)
        m_compactCursor = next;
}

bool XMLDeviceInfo::deleteGroupDeviceNodesLocked(int groupId)
{
    bool removed = false;
    TiXmlElement *box = container(kDeviceInfo);
    TiXmlNode *n = CompactDevice::First(box);
    while (n) {
        // The next node is taken before n may be deleted.
        TiXmlNode *next = CompactDevice::Next(n);
        TiXmlElement scratch("");
        const TiXmlElement *e = CompactDevice::Element(n, &scratch, DeviceIndex::kRead);
        if (e && idEquals(e, "OrgID", groupId)) {
            removeDeviceNodeLocked(n, *e);
            removed = true;
        }
        n = next;
    }
    return removed;
}

void XMLDeviceInfo::DeleteGroupDeviceNodes(int groupId)
{
    auto lock = lockDocument();
    deleteGroupDeviceNodesLocked(groupId);
}

int XMLDeviceInfo::deleteOrgNodeLocked(int groupId, bool wholeNode)
{
    TiXmlElement *info = orgInfo();
    if (!info)
        return OK;
    QList<GroupOrgRecord> descendants;
    // The devices of the group are removed even when the group itself is not found.
    TiXmlElement *e = findOrgNodeUnder(info, groupId);
    if (e) {
        // The descendants are collected first, since removing them deletes their elements.
        collectChildOrgsLocked(e, &descendants, true);
        // The group cursor may point into the removed nodes, so it is reset.
        m_groupCursor = nullptr;
        // wholeNode removes the group with its subtree; otherwise only its child groups go and the
        // group itself stays.
        if (wholeNode) {
            e->Parent()->RemoveChild(e);
        } else {
            TiXmlElement *child = e->FirstChildElement("Org");
            while (child) {
                TiXmlElement *next = child->NextSiblingElement("Org");
                e->RemoveChild(child);
                child = next;
            }
        }
    }
    bool removed = e != nullptr;
    if (removed)
        otherNodesChangedLocked();
    // Devices of the group and of every descendant are removed in either case.
    removed = deleteGroupDeviceNodesLocked(groupId) || removed;
    for (const GroupOrgRecord &org : descendants)
        removed = deleteGroupDeviceNodesLocked(org.nId) || removed;
    if (removed)
        markChanged();
    // Always OK, even when nothing was found.
    return OK;
}

int XMLDeviceInfo::DeleteOrgNode(int groupId, bool wholeNode)
{
    auto lock = lockDocument();
    return deleteOrgNodeLocked(groupId, wholeNode);
}

bool XMLDeviceInfo::AddVideoChannelNode(const GroupChannelEntry *entry, const GroupChannelEntry *anchor,
                                        bool afterAnchor, int *why)
{
    auto lock = lockDocument();
    ensureDocument(true);
    TiXmlElement e("Video");
    WriteVideoChannel(&e, entry);
    // The line, and the container's tags with its first channel.
    const qint64 growth = childBytes(e) + firstChildTagBytes(container(kVideoInfo), kVideoInfo);
    // Refused before the document changes.
    if (!takeGrowthLocked(growth, nullptr)) {
        if (why)
            *why = TOO_LARGE;
        return false;
    }
    TiXmlElement *box = container(kVideoInfo);
    // A new container is added through ensureContainer; an existing one grows by the measured
    // amount.
    if (!box) {
        box = ensureContainer(kVideoInfo);
    } else if (m_otherBytes >= 0) {
        m_otherBytes += growth;
    }
    // Entries go in after their anchor. An anchor of device -1, or one not found, puts the entry
    // before the first Video, or at the end of an empty list.
    if (afterAnchor && anchor) {
        // InsertAfterChild, InsertBeforeChild and InsertEndChild link copies of e, so the local
        // element is never placed itself.
        TiXmlElement *at = anchor->nDeviceId == -1
            ? nullptr
            : findVideoChannelNode(anchor->nDeviceId, anchor->nGroupId, anchor->nChannel);
        if (at)
            box->InsertAfterChild(at, e);
        else if (TiXmlElement *first = box->FirstChildElement("Video"))
            box->InsertBeforeChild(first, e);
        else
            box->InsertEndChild(e);
    } else {
        box->InsertEndChild(e);
    }
    markChanged();
    if (why)
        *why = OK;
    return true;
}

int XMLDeviceInfo::DeleteVideoChannelNode(int deviceId, int groupId, int channel)
{
    auto lock = lockDocument();
    TiXmlElement *box = container(kVideoInfo);
    TiXmlElement *e = box ? findVideoChannelNode(deviceId, groupId, channel) : nullptr;
    if (!e)
        return NOT_FOUND;
    // A video walk standing on the entry moves on to the next one.
    if (m_elementCursor == e)
        m_elementCursor = e->NextSiblingElement("Video");
    box->RemoveChild(e);
    // Removing an entry changes the size of the other nodes, so they are marked before the change
    // is saved.
    otherNodesChangedLocked();
    markChanged();
    return OK;
}
