#pragma once

#include <QList>
#include <QString>

// The files of the data and program folders that could not be read at start (and those the
// first-run set-up replaced): each with the copy that keeps what it held (empty when none could be
// made). The stores note what they find; the program tells the operator once, at the start, and
// marks that done. A store read in part is then written again from what was read
// (StoresReadInPart), so that the next start reads it whole and has nothing to tell.
//
// Thread-safe: the stores note from whichever thread loads them. Its lock is taken last (the
// device store asks Told() under its document lock) and never held while calling out.
class StoreDamageReport
{
public:
    struct Entry
    {
        QString file;
        QString copy;
        bool damaged = true; // false: a sound file kept before it was replaced on purpose
        // The store could not be written again from what was read: the next start tells it again.
        bool notRewritten = false;
        // A file moved aside whose new file, made to stand in its place, could not be written.
        bool notReplaced = false;
        // A store read in part: the records it kept and uses (the rest are only in the copy); -1
        // when not known, 0 when nothing could be read.
        int kept = -1;
    };

    // Noted once per file and copy; returns the entry's number (from 1), which a store compares
    // with Told() before it writes over the damaged file.
    static int Note(const QString &file, const QString &copy, bool damaged = true);
    static QList<Entry> Entries();
    // How many notes have been taken so far, an entry's repeats included.
    static int Notes();
    // The copy of `file` noted (or noted again) after the first `since` notes; empty when none was.
    static QString CopyNotedSince(int since, const QString &file);
    // Whether the operator has been told of every entry of `file` (false when it has none).
    static bool ToldOf(const QString &file);
    // Marks the told entries of `file` as not written again from what was read.
    static void MarkNotRewritten(const QString &file);
    // Marks the latest entry of `file` as moved aside with no new file in its place.
    static void MarkNotReplaced(const QString &file);
    // The entries not yet told, marked as told.
    static QList<Entry> TakeUntold();
    // The highest entry number the operator has been told about.
    static int Told();
    static void Clear();

    // Copies the file to "<path><suffix>" (or "<path><suffix>-2", -3 ... when an earlier copy with
    // other content holds the name); a copy with the same content is reused. The copy's path,
    // empty when none could be made or the file is not a regular one.
    static QString KeepCopy(const QString &path, const QString &suffix);
    // Renames what is there (a pipe, a folder) to the first free such name; empty on failure.
    static QString MoveAside(const QString &path, const QString &suffix);
};
