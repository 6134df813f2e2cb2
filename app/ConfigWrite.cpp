#include "app/ConfigWrite.h"

#include "app/AppStartup.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace ConfigWrite {

namespace {
// The longest values named when the file would be too large.
const int kNamedValues = 5;

Result Ended(Result result, Outcome outcome)
{
    result.outcome = outcome;
    return result;
}

// The changes as they end: the last of each key, in the order the keys first come.
Changes LastOfEachKey(const Changes &changes)
{
    Changes last;
    QHash<QString, int> at;
    for (const Change &change : changes) {
        const auto found = at.constFind(change.key);
        if (found == at.constEnd()) {
            at.insert(change.key, last.size());
            last.append(change);
        } else {
            last[*found] = change;
        }
    }
    return last;
}

QList<QPair<qint64, QString>> LongestValues(const QSettings &written)
{
    QList<QPair<qint64, QString>> sizes;
    for (const QString &key : written.allKeys())
        sizes.append(qMakePair(qint64(written.value(key).toString().toUtf8().size()), key));
    std::sort(sizes.begin(), sizes.end(), [](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    return sizes.mid(0, kNamedValues);
}

// The file made and judged in `dir`; on Written, *bytes holds it.
Result Made(const QString &path, const Changes &changes, const QTemporaryDir &dir, QByteArray *bytes)
{
    Result result;
    result.file = QFileInfo(path).fileName();
    const QFileInfo current(path);
    if (current.exists() && !current.isFile())
        return Ended(result, Outcome::NotAFile);
    // Larger than the start reads already: not copied, which would cost as much again.
    if (current.size() > AppStartup::kMaxConfigBytes) {
        result.size = current.size();
        return Ended(result, Outcome::TooLarge);
    }
    if (current.exists() && !current.isReadable())
        return Ended(result, Outcome::NotWritten);
    if (!dir.isValid())
        return Ended(result, Outcome::CannotJudge);
    const QString build = dir.filePath(QStringLiteral("build.ini"));
    if (current.exists() && !QFile::copy(path, build))
        return Ended(result, Outcome::CannotJudge);
    {
        QSettings settings(build, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (const Change &change : changes) {
            if (change.remove)
                settings.remove(change.key);
            else
                settings.setValue(change.key, change.value);
        }
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return Ended(result, Outcome::CannotJudge);
    }
    // Judged and read back under a name no settings object of this process has seen: one that has
    // would answer from what it was given, not from what the file holds.
    const QString made = dir.filePath(QStringLiteral("judged.ini"));
    if (!QFile::rename(build, made))
        return Ended(result, Outcome::CannotJudge);
    switch (AppStartup::JudgeConfig(made)) {
    case AppStartup::ConfigVerdict::Read: break;
    case AppStartup::ConfigVerdict::TooLarge: {
        result.size = QFileInfo(made).size();
        QSettings written(made, QSettings::IniFormat);
        written.setIniCodec("UTF-8");
        result.longest = LongestValues(written);
        return Ended(result, Outcome::TooLarge);
    }
    case AppStartup::ConfigVerdict::NotAFile:
    case AppStartup::ConfigVerdict::Damaged: return Ended(result, Outcome::Unreadable);
    }
    {
        QSettings read(made, QSettings::IniFormat);
        read.setIniCodec("UTF-8");
        for (const Change &change : LastOfEachKey(changes)) {
            const bool kept = change.remove
                ? !read.contains(change.key)
                : read.contains(change.key) && read.value(change.key).toString() == change.value.toString();
            if (!kept) {
                result.key = change.key;
                return Ended(result, Outcome::NotKept);
            }
        }
    }
    QFile file(made);
    if (!file.open(QIODevice::ReadOnly))
        return Ended(result, Outcome::CannotJudge);
    *bytes = file.readAll();
    return Ended(result, Outcome::Written);
}
} // namespace

Result Check(const QString &path, const Changes &changes)
{
    const QTemporaryDir dir;
    QByteArray bytes;
    return Made(path, changes, dir, &bytes);
}

Result Write(const QString &path, const Changes &changes)
{
    // The lock every save of the file takes (the settings writer takes the same), held until the
    // file is replaced: no other save slips in between the read of the current file and the write.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock()) {
        Result result;
        result.file = QFileInfo(path).fileName();
        return Ended(result, Outcome::NotWritten);
    }
    const QTemporaryDir dir;
    QByteArray bytes;
    Result result = Made(path, changes, dir, &bytes);
    if (!result.Written())
        return result;
    // The file replaced in one step, with the owner's rights only (it holds enciphered passwords).
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(bytes) != bytes.size() || !out.commit())
        return Ended(result, Outcome::NotWritten);
    // Committed, the file holds the changes whatever its mode: it is written.
    result.ownerOnly = KeepOwnerOnly(path);
    if (!result.ownerOnly)
        qWarning("%s was written, but its mode could not be set to its owner's rights alone", qUtf8Printable(path));
    return result;
}

QString Reason(const Result &result)
{
    switch (result.outcome) {
    case Outcome::Written: return QString();
    case Outcome::NotAFile: return Tr("Main.%1 is not a regular file; nothing was saved.").arg(result.file);
    case Outcome::TooLarge: {
        QStringList lines{
            Tr("Main.%1 would be %2 bytes long, more than the %3 bytes the program reads at its start; nothing was saved.")
                .arg(result.file)
                .arg(result.size)
                .arg(AppStartup::kMaxConfigBytes)};
        if (!result.longest.isEmpty())
            lines << Tr("Main.Its longest values:");
        for (const auto &value : result.longest)
            lines << Tr("Main.%1: %2 bytes").arg(value.second).arg(value.first);
        return lines.join(QLatin1Char('\n'));
    }
    case Outcome::Unreadable:
        return Tr("Main.%1 would be written in a form the program cannot read at its start; nothing was saved.")
            .arg(result.file);
    case Outcome::NotKept:
        return Tr("Main.%1 cannot keep the value of %2 as it is: it holds characters the file cannot keep (emoji, for example); nothing was saved.")
            .arg(result.file, result.key);
    case Outcome::CannotJudge:
        return Tr("Main.%1 could not be checked before it was written (no temporary copy of it could be made); nothing was saved.")
            .arg(result.file);
    case Outcome::NotWritten: return Tr("Main.%1 could not be written; nothing was saved.").arg(result.file);
    }
    return QString();
}

} // namespace ConfigWrite
