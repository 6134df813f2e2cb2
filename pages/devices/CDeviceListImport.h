#pragma once

#include "model/DEVICE_INFO.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QDeadlineTimer;
class QXmlStreamReader;

// One import of a device list file, done in steps so that the window can answer between them: the
// file read once through the guarded reader (bounded in size), parsed once and checked whole
// before any device is added, then each device added through the main window's device operations
// (duplicates are refused there) and logged. Cancelled before the first addition it changes
// nothing; cancelled later it deletes the devices it added, in the reverse order, each logged.
// GUI thread only, as the device operations.
class CDeviceListImport
{
public:
    enum Phase { READING, PARSING, ADDING, REMOVING, FINISHED };
    enum Outcome { IMPORTED = 0, UNREADABLE = -1, NO_LIST = -2, TOO_LARGE = -3, CANCELLED = -4 };
    enum { PROGRESS_MAX = 1000 };

    explicit CDeviceListImport(const QString &path);
    ~CDeviceListImport();
    CDeviceListImport(const CDeviceListImport &) = delete;
    CDeviceListImport &operator=(const CDeviceListImport &) = delete;

    // Works until the deadline has passed or the import has ended; false once it has ended.
    bool Step(const QDeadlineTimer &deadline);
    void Cancel();

    Phase phase() const { return m_phase; }
    Outcome outcome() const { return m_outcome; }
    // 0 .. PROGRESS_MAX: reading and parsing the first fifth, adding the rest; removing counts down.
    int Progress() const;
    int Added() const { return m_added; }
    // Records without an address or an adapter, which are not added.
    int Refused() const { return m_refused; }
    // Records of devices the list holds already, and of those it could not take (full, or not saved).
    int Known() const { return m_known; }
    int Failed() const { return m_failed; }
    // Devices this import added that are still there.
    int Kept() const { return int(m_addedIds.size()); }

private:
    // A parsed device in a few numbers; its texts, each ended by a zero, lie in m_texts.
    struct Record
    {
        int model, port, adapter, type;
        quint32 name, address, mac, user, password;
        quint32 givenAddress; // as the file gives it, for the log
    };
    void Read();
    void Parse(const QDeadlineTimer &deadline);
    // The reader is given the file a block at a time: handed it whole, its first token would
    // decode all of it at once.
    void Feed();
    void TakeRecord();
    quint32 KeepText(const char *text, size_t size);
    const char *Text(quint32 at) const { return m_texts.data() + at; }
    void Build(const Record &record, DEVICE_INFO *device) const;
    void Add(const QDeadlineTimer &deadline);
    void Remove(const QDeadlineTimer &deadline);
    void Finish(Outcome outcome);
    // The store's cycle saves held while devices are added or removed, saved once at the end.
    void HoldSaves(bool hold);

    QString m_path;
    Phase m_phase = READING;
    Outcome m_outcome = IMPORTED;
    QByteArray m_content;
    std::unique_ptr<QXmlStreamReader> m_xml;
    int m_fed = 0; // bytes of m_content given to m_xml
    int m_depth = 0;
    bool m_anyElement = false, m_listSeen = false, m_inList = false;
    // Kept apart from the lasting memory each addition takes: in two blocks given back whole.
    std::vector<Record> m_records;
    std::vector<char> m_texts;
    size_t m_next = 0;
    std::vector<int> m_addedIds;
    int m_toRemove = 0;
    int m_added = 0, m_refused = 0, m_known = 0, m_failed = 0;
    bool m_holdingSaves = false;
};
