#pragma once

#include <QString>
#include <functional>
#include <mutex>

// What the operator is to hear of one store's saves: once when they start failing, once when one
// is written again, never at every failed save. The store reports the result of each write.
//
// Thread-safe: the listener is called under the notice's lock on the thread that saved, so it only
// hands the notice on. A failure met before a listener was set is told to the next one, should
// the saves still fail.
class SaveTroubleNotice
{
public:
    enum Trouble {
        NOT_WRITTEN = 1,      // the change was not saved: the file is as it was
        NOT_WRITTEN_KEPT = 2, // the changes are kept in memory and saved again once the file can be written
        WRITTEN_AGAIN = 3,
        // As NOT_WRITTEN and NOT_WRITTEN_KEPT, because the file would be larger than the program
        // reads back at its start (XmlFileWriter::TOO_LARGE).
        TOO_LARGE = 4,
        TOO_LARGE_KEPT = 5,
    };
    using Listener = std::function<void(int trouble, const QString &path)>;

    // `keepsChanges`: the store keeps what it could not write and tries again by itself.
    explicit SaveTroubleNotice(bool keepsChanges);

    void SetListener(Listener listener);
    // The result of one write of the file at `path`; `tooLarge` when it was refused as too large.
    // A failure for another reason than the one told is told too.
    void Saved(bool written, const QString &path, bool tooLarge = false);

private:
    void tell(int trouble);
    int failing() const;

    std::mutex m_mutex;
    Listener m_listener;
    QString m_path;
    const bool m_keepsChanges;
    bool m_failing = false;
    bool m_tooLarge = false; // why the saves are failing
    bool m_toldFailing = false;
};
