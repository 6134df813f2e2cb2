#pragma once

#include <QList>
#include <QString>

// The files of the data and program folders that could not be read at start (and those the
// first-run set-up replaced): each with the copy that keeps what it held (empty when none could be
// made). The stores note what they find; the program tells the operator once, at the start, and
// marks that done.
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
    };

    // Noted once per file and copy; returns the entry's number (from 1), which a store compares
    // with Told() before it writes over the damaged file.
    static int Note(const QString &file, const QString &copy, bool damaged = true);
    static QList<Entry> Entries();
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
