/*
 * Keeps one report per process of files that could not be read, in shared lists guarded by a
 * single mutex, and offers the file moves that make the copies named in it. Note appends an entry
 * or renews a repeat, and each call takes the next note number. TakeUntold moves the told boundary
 * past every entry; ToldOf and MarkNotRewritten look only at entries before that boundary.
 * CopyNotedSince compares the note numbers kept beside each entry. KeepCopy and MoveAside only
 * touch the file system and never lock.
 */
#include "app/StoreDamageReport.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {
// Guards the four values below; every member that reads or writes them takes it.
std::mutex s_mutex;
QList<StoreDamageReport::Entry> s_entries;
// Kept the same length as s_entries and at the same indexes.
QList<int> s_lastNoted; // by entry: the number of the note that last named it
// Counts every Note call, repeats included, so the first note is number 1.
int s_notes = 0;
// Entries at indexes below this one have been handed out by TakeUntold.
int s_told = 0;

// For example, n = 1 gives "<path><suffix>" and n = 3 gives "<path><suffix>-3".
QString copyName(const QString &path, const QString &suffix, int n)
{
    return path + suffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
}

bool taken(const QString &name)
{
    // exists() follows links, so a dangling link also counts as taken.
    return QFileInfo::exists(name) || QFileInfo(name).isSymLink();
}

// A folder, pipe or unopenable file gives ok = false and empty data.
QByteArray readRegular(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}
} // namespace

QString StoreDamageReport::KeepCopy(const QString &path, const QString &suffix)
{
    bool opened = false;
    const QByteArray data = readRegular(path, &opened);
    if (!opened)
        return QString();
    // Up to 999 names are tried; if all of them hold other content, no copy is made.
    for (int n = 1; n < 1000; ++n) {
        QString copy = copyName(path, suffix, n);
        if (taken(copy)) {
            bool same = false;
            // Checking `same` keeps an unreadable copy, which reads as empty, from matching an
            // empty original.
            if (readRegular(copy, &same) == data && same)
                return copy;
            continue;
        }
        // The first free name ends the search, whether or not the copy succeeds.
        return QFile::copy(path, copy) ? copy : QString();
    }
    return QString();
}

QString StoreDamageReport::MoveAside(const QString &path, const QString &suffix)
{
    // Contents are not compared here; the first free name is taken.
    for (int n = 1; n < 1000; ++n) {
        const QString aside = copyName(path, suffix, n);
        if (!taken(aside))
            return QFile::rename(path, aside) ? aside : QString();
    }
    return QString();
}

int StoreDamageReport::Note(const QString &file, const QString &copy, bool damaged)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // The count is raised before the search, so a repeat also gets a fresh note number.
    ++s_notes;
    for (int i = 0; i < s_entries.size(); ++i) {
        // A repeat matches on both file and copy; its `damaged` argument is ignored, and the
        // existing number is returned.
        if (s_entries.at(i).file == file && s_entries.at(i).copy == copy) {
            s_lastNoted[i] = s_notes;
            return i + 1;
        }
    }
    s_entries.append({file, copy, damaged});
    s_lastNoted.append(s_notes);
    // The new entry's number is its index plus one.
    return s_entries.size();
}

QList<StoreDamageReport::Entry> StoreDamageReport::Entries()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_entries;
}

int StoreDamageReport::Notes()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_notes;
}

QString StoreDamageReport::CopyNotedSince(int since, const QString &file)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    int latest = since;
    QString copy;
    for (int i = 0; i < s_entries.size(); ++i) {
        const Entry &entry = s_entries.at(i);
        // This picks the entry of `file` with a copy that was noted most recently after `since`.
        // With since = 3 and entries noted at 4 and at 5, the one noted at 5 wins.
        if (entry.file == file && !entry.copy.isEmpty() && s_lastNoted.at(i) > latest) {
            latest = s_lastNoted.at(i);
            copy = entry.copy;
        }
    }
    return copy;
}

bool StoreDamageReport::ToldOf(const QString &file)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    bool told = false;
    for (int i = 0; i < s_entries.size(); ++i) {
        if (s_entries.at(i).file != file)
            continue;
        // One entry of the file at or past the boundary is enough to answer false.
        if (i >= s_told)
            return false;
        told = true;
    }
    return told;
}

void StoreDamageReport::MarkNotRewritten(const QString &file)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    for (int i = 0; i < s_told; ++i) {
        if (s_entries.at(i).file == file)
            s_entries[i].notRewritten = true;
    }
}

void StoreDamageReport::MarkNotReplaced(const QString &file)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // The search runs from the end, so only the latest entry is marked.
    for (int i = s_entries.size() - 1; i >= 0; --i) {
        if (s_entries.at(i).file == file) {
            s_entries[i].notReplaced = true;
            return;
        }
    }
}

QList<StoreDamageReport::Entry> StoreDamageReport::TakeUntold()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    const QList<Entry> untold = s_entries.mid(s_told);
    // Everything now in the report counts as told.
    s_told = s_entries.size();
    return untold;
}

int StoreDamageReport::Told()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_told;
}

void StoreDamageReport::Clear()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Note numbers and Told() values taken before this call no longer match the report.
    s_entries.clear();
    s_lastNoted.clear();
    s_notes = 0;
    s_told = 0;
}
