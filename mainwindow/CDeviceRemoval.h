#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

class FatherTabWidget;
struct DEVICE_INFO;

// The one road by which devices leave the device list, whoever removes them: the operator's delete
// (one, the checked ones, a group's), a cloud account that no longer holds them or had them deleted,
// an import taken back. Devices are named by id and read as they go, never by a row read before a
// question: one gone meanwhile is passed over. Each device's windows close and it is logged out, the
// pages drop it and the data center forgets it; at the end of a pass what names the devices goes in
// one pass over the stores, and one toast says how many went and which stores could not be written.
// Each device removed gets its operation-log row. GUI thread.
class CDeviceRemoval
{
public:
    enum Reason {
        DELETED,              // the operator's delete
        NO_LONGER_IN_ACCOUNT, // a cloud sign-in's list no longer names it
        DELETED_FROM_ACCOUNT, // deleted from the cloud account on the operator's word
        IMPORT_TAKEN_BACK,    // an import that did not land: never logged as added, so no row
    };

    // One removal, told once, that may be made in several slices (a cloud sweep).
    class Pass
    {
    public:
        Pass(CDeviceRemoval &removal, Reason reason) : m_removal(removal), m_reason(reason) {}
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
        // Removes those of the devices the data center still holds; how many went.
        int Remove(const QList<int> &deviceIds);
        // What names the removed devices goes, and the operator is told (unless `tell` is false: the
        // program ends). Called once (or by the destructor).
        void End(bool tell = true);
        int Removed() const { return m_removedIds.size(); }
        // The files that could not be written at the end: what names the devices stays in them.
        QStringList NotWritten() const { return m_notWritten; }

    private:
        CDeviceRemoval &m_removal;
        Reason m_reason;
        QSet<int> m_removedIds;
        QStringList m_named; // "name (address)" of the first few, for the toast
        QStringList m_notWritten;
        bool m_ended = false;
    };

    // The devices a toast names; the log names each.
    enum { NAMED = 3 };

    explicit CDeviceRemoval(FatherTabWidget *window) : m_window(window) {}

    // One pass over the devices, told at once; how many went.
    int Remove(const QList<int> &deviceIds, Reason reason);

    // A copy of the stored device, its texts ended; false when the data center no longer holds it.
    static bool CopyOfDevice(int deviceId, DEVICE_INFO *out);

private:
    void Tell(Reason reason, int removed, const QStringList &named, const QStringList &notWritten);

    FatherTabWidget *m_window;
};
