#pragma once

#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QDeadlineTimer;

// One import of a device list file, done in steps so that the window can answer between them: the
// file read off the GUI thread by the guarded reader (bounded in size, nesting and attributes) and
// parsed there element by element, without a document of it, and checked whole before any device
// is added (a cancel stops the parse at its next node, and the thread is joined before the import
// ends; memory that runs out there is told). The parse counts what each new device adds to the
// device list's file and stops at the first that the file could not take: then nothing is
// imported. Otherwise the room is set aside in the store and the devices are added through the
// main window's device operations, many in one pass (duplicates are refused there); then the store
// saved off the GUI thread, and only once that save has landed each addition logged, so that the
// log names no device the store does not hold. A save that fails, or memory that runs out while the
// devices are added or saved, takes the additions back. Cancelled before the first addition it
// changes nothing; cancelled later it deletes the devices it added, newest first, many in one
// pass; either way it logs nothing. GUI thread only, as the device operations.
class CDeviceListImport
{
public:
    enum Phase { READING, PARSING, ADDING, SAVING, LOGGING, REMOVING, FINISHED };
    enum Outcome {
        IMPORTED = 0,
        UNREADABLE = -1,
        NO_LIST = -2,
        TOO_LARGE = -3,
        CANCELLED = -4,
        BEYOND_LIMITS = -5,     // nested deeper, or an element with more attributes, than the reader takes
        NOT_SAVED = -6,         // the store could not be saved: the additions were taken back
        NO_MEMORY = -7,         // the memory ran out: nothing was added, or the additions were taken back
        TOO_LARGE_FOR_LIST = -8 // the store's file would be larger than the start reads: nothing added
    };
    enum { PROGRESS_MAX = 1000 };
    // Devices a refusal names by address; the rest are counted.
    enum { NAMED_MAX = 5 };

    explicit CDeviceListImport(const QString &path);
    ~CDeviceListImport();
    CDeviceListImport(const CDeviceListImport &) = delete;
    CDeviceListImport &operator=(const CDeviceListImport &) = delete;

    // Works until the deadline has passed, the import has ended, or it waits for its thread (for
    // ever only with a deadline that never passes); false once it has ended.
    bool Step(const QDeadlineTimer &deadline);
    void Cancel();

    Phase phase() const { return m_phase; }
    Outcome outcome() const { return m_outcome; }
    // 0 .. PROGRESS_MAX: reading and parsing the first fifth, adding most of the rest, saving and
    // logging the end; removing counts down.
    int Progress() const;
    int Added() const { return m_added; }
    // Records without an address or an adapter, which are not added.
    int Refused() const { return m_refused; }
    // Records whose port is no number a device is reached on: from 1 to 65535 (0 too where the
    // device is reached by a cloud or P2P id); never wrapped into one.
    int BadPorts() const { return m_badPorts; }
    // Records with a name, address, P2P id or user name longer than its field: never cut.
    int TooLong() const { return m_tooLong; }
    // Records of devices the list holds already, and of those it could not take (full, or not saved).
    int Known() const { return m_known; }
    int Failed() const { return m_failed; }
    // Devices this import added that are still there.
    int Kept() const { return int(m_addedIds.size()); }
    // Of a list too large for the device list: how many of its new devices fit (-1 when not
    // known), and the address of the first that did not.
    int Fitting() const { return m_fitting; }

    // What the operator is told at the end, empty for a cancelled import; `warning` when something
    // was refused or failed.
    QString Told(bool *warning) const;

    // Tests: called on the import's thread before it reads each element, where the reading
    // allocates; a probe that throws std::bad_alloc stands for the memory running out there. Set
    // while no import runs; null takes it away.
    static void SetReadProbe(void (*probe)(void *context), void *context);

    // A parsed device in a few numbers; its texts, each ended by a zero, lie in a block beside.
    struct Record
    {
        int model, port, adapter, type;
        quint32 name, address, mac, user, password;
        quint32 givenAddress; // as the file gives it, for the log
    };
    struct Parsed;
    struct Saving;

private:
    void Read();
    // False while the thread works on past the deadline.
    bool Parse(const QDeadlineTimer &deadline);
    const char *Text(quint32 at) const;
    static void Build(const Record &record, const std::vector<char> &texts, DEVICE_INFO *device);
    void Add(const QDeadlineTimer &deadline);
    // The additions go back, newest first; the import ends with `outcome`.
    void TakeBack(Outcome outcome);
    bool Save(const QDeadlineTimer &deadline);
    void Log(const QDeadlineTimer &deadline);
    void Remove(const QDeadlineTimer &deadline);
    void Finish(Outcome outcome);
    // Lets the threads' work go: joined when ended, else (only a save) left to end by itself.
    void LetGo();
    // The store's cycle saves held while devices are added, saved or removed.
    void HoldSaves(bool hold);

    QString m_path;
    Phase m_phase = READING;
    Outcome m_outcome = IMPORTED;
    // Shared with the thread that parses the file, which is joined once it has ended.
    std::shared_ptr<Parsed> m_parsed;
    std::shared_ptr<Saving> m_saving;
    size_t m_next = 0;
    std::vector<int> m_addedIds;
    // The given addresses (in the parsed texts) of the devices added, logged once they are saved.
    std::vector<quint32> m_addedAddresses;
    size_t m_logged = 0;
    int m_toRemove = 0;
    int m_added = 0, m_refused = 0, m_badPorts = 0, m_tooLong = 0, m_known = 0, m_failed = 0;
    QStringList m_badPortNames, m_tooLongNames;
    int m_fitting = -1;
    QByteArray m_beyond;
    // Set aside in the store for the devices to add, from their parse to the end of the additions.
    XMLDeviceInfo::Reservation m_room;
    bool m_addingRanOut = false; // the memory ran out after the file was read
    bool m_holdingSaves = false;
    bool m_cancelAfterSave = false;
};
