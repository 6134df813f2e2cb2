#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The one write of the program's settings files ("Config.ini", and the settings dialog's backups
// that the restore reads the same way). A write is refused when the start would not read the file
// it makes, or when a value would not read back as it was given; then nothing is written.
//
// The file is made beside, in a temporary folder: the current file with the changes over it,
// through the settings writer with the UTF-8 codec. It is judged there by the start's own judge
// (AppStartup::JudgeConfig), read back by the start's reader and compared with every value asked
// for; only then it replaces the file in one step, owner-only. The save lock "<file>.lock" is held
// from the read of the current file to the replacement, as every save of the settings holds it.
// When the file cannot be made or judged beforehand, nothing is written either.
//
// Any thread; the write holds the caller until the file is written.
namespace ConfigWrite {

// One key set to `value`, or removed.
struct Change
{
    QString key;
    QVariant value;
    bool remove = false;
};
using Changes = QList<Change>;
inline Change Set(const QString &key, const QVariant &value)
{
    return Change{key, value, false};
}
inline Change Remove(const QString &key)
{
    return Change{key, QVariant(), true};
}

enum class Outcome {
    Written,
    NotAFile,    // what is there is no regular file
    TooLarge,    // the file would be larger than the start reads
    Unreadable,  // the file would be in a form the start does not read
    NotKept,     // a value would not read back as it was given
    CannotJudge, // the file could not be made beforehand (no temporary folder, ...)
    NotWritten,  // the current file could not be read, or the file could not be replaced
};

struct Result
{
    Outcome outcome = Outcome::NotWritten;
    QString file;                          // the file's name, as the texts name it
    QString key;                           // NotKept: the first value that does not read back
    qint64 size = 0;                       // TooLarge: the bytes the file would have
    QList<QPair<qint64, QString>> longest; // TooLarge: the longest values' bytes and keys, longest first
    // Written: false when the file's mode could not be set to the owner's rights alone afterwards.
    bool ownerOnly = true;
    bool Written() const { return outcome == Outcome::Written; }
};

// Writes `changes` into the file at `path` (made when missing).
Result Write(const QString &path, const Changes &changes);
// What Write would do, without writing anything (Written: it would be written).
Result Check(const QString &path, const Changes &changes);

// Why the file was not written, in the operator's words; empty when it was.
QString Reason(const Result &result);

} // namespace ConfigWrite
