/*
 * Runs the start-up steps that need no dialog: the window title taken from the executable path,
 * style sheets with their resource folder filled in, the first-run flag, and the check of
 * Config.ini. CheckConfig first clears a save lock that names no holder, then has JudgeConfig
 * classify the file, and moves aside or copies a bad one, noting each case with StoreDamageReport.
 * DamageReportText later turns those notes into the lines shown to the operator.
 */
#include "app/AppStartup.h"

#include "app/CInitLanguage.h"
#include "app/ConfigWrite.h"
#include "app/StoreDamageReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTextCodec>
#include <QTextStream>

namespace AppStartup {

QString WindowTitleFromPath(const QString &filePath)
{
    // Only the last "/" and the last "." count: "/opt/app/viewer.exe" gives slash 8, dot 15,
    // length 6, so "viewer"; "/a.d/run" gives a negative length, so the whole "run" follows; with
    // no "/" at all, slash is -1 and the name starts at 0.
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    const int length = dot - slash - 1;
    return length < 0 ? filePath.mid(slash + 1) : filePath.mid(slash + 1, length);
}

QString LoadSheet(const QString &qssDir, const QString &name, const QString &resourceDir)
{
    QFile file(qssDir + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream in(&file);
    in.setCodec("utf-8");
    QString sheet = in.readAll();
    // A plain text replace, not a pattern: only the three characters ".*?" are swapped for the
    // resource folder.
    sheet.replace(QStringLiteral(".*?"), resourceDir, Qt::CaseSensitive);
    return sheet;
}

QString LoadStyleSheet(const QString &qssDir, const QString &resourceDir)
{
    return LoadSheet(qssDir, QStringLiteral("/mystylesheet.qss"), resourceDir);
}

bool IsFirstRun(const QString &dataDir)
{
    QSettings config(dataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    // Only the exact text "true" counts; "True", "1" or a missing key all read as not first.
    return config.value(QStringLiteral("Login/First")).toString() == QLatin1String("true");
}

namespace {
bool readableText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable is missing to the settings reader, not damaged
    const QByteArray bytes = file.readAll();
    // A NUL byte is checked on the raw bytes, before any decoding.
    if (bytes.contains('\0'))
        return false;
    QTextCodec::ConverterState state;
    // Every byte sequence that is not valid UTF-8 raises invalidChars, so a single bad sequence
    // marks the file damaged.
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return false;
    QSettings config(path, QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    // Asking for all keys makes the settings reader parse the whole file, so status() below
    // reflects a format error.
    config.allKeys();
    return config.status() != QSettings::FormatError;
}
} // namespace

ConfigVerdict JudgeConfig(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ConfigVerdict::Read;
    // A pipe would block every reader; a file far larger than any settings would slow every one
    // (each reads it whole).
    if (!info.isFile())
        return ConfigVerdict::NotAFile;
    // The limit is 1 MiB; a file of exactly that size still passes.
    if (info.size() > kMaxConfigBytes)
        return ConfigVerdict::TooLarge;
    return readableText(path) ? ConfigVerdict::Read : ConfigVerdict::Damaged;
}

void ClearDeadSaveLock(const QString &settingsPath)
{
    const QString lockPath = settingsPath + QStringLiteral(".lock");
    if (!QFileInfo::exists(lockPath))
        return;
    qint64 pid = 0;
    QString host;
    QString app;
    // A lock that names its holder is judged by the settings' own save (a holder that is gone is
    // taken over at once); only the nameless one waits out its age.
    if (QLockFile(lockPath).getLockInfo(&pid, &host, &app))
        return;
    QFile::remove(lockPath);
}

bool CheckConfig(const QString &dataDir)
{
    const QString path = dataDir + QStringLiteral("/Config.ini");
    // Cleared before anything else, so the ConfigWrite::Write below does not wait on a lock left
    // by a killed program.
    ClearDeadSaveLock(path);
    const QString suffix = QStringLiteral(".damaged");
    switch (JudgeConfig(path)) {
    case ConfigVerdict::Read: return true;
    case ConfigVerdict::NotAFile:
    case ConfigVerdict::TooLarge: {
        // Copying it would cost as much again (or block, for a pipe): it is moved.
        const QString copy = StoreDamageReport::MoveAside(path, suffix);
        StoreDamageReport::Note(path, copy);
        if (copy.isEmpty())
            return false;
        // The new file holds only the installation's language and skin; every other setting falls
        // back to the readers' defaults.
        const ConfigWrite::Result written =
            ConfigWrite::Write(path,
                               {ConfigWrite::Set(QStringLiteral("System/Language"), QLatin1String(kInstalledLanguage)),
                                ConfigWrite::Set(QStringLiteral("style/style"), kInstalledSkin)});
        if (!written.Written()) {
            qWarning("%s was moved aside, and no new one could be written in its place: %s", qUtf8Printable(path),
                     qUtf8Printable(ConfigWrite::Reason(written)));
            StoreDamageReport::MarkNotReplaced(path);
        }
        // False even when the new file was written, so the caller knows the original was not read.
        return false;
    }
    case ConfigVerdict::Damaged: break;
    }
    // A damaged file stays in place and is only copied; the next settings write drops what it did
    // not understand.
    StoreDamageReport::Note(path, StoreDamageReport::KeepCopy(path, suffix));
    return false;
}

QString DamageReportText(const QList<StoreDamageReport::Entry> &entries)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    QStringList lines;
    // Each entry gives one main line, plus up to two more for a missing replacement and a failed
    // rewrite.
    for (const StoreDamageReport::Entry &entry : entries) {
        const QString file = QDir::toNativeSeparators(entry.file);
        const QString copy = QDir::toNativeSeparators(entry.copy);
        // An entry not marked damaged was replaced by the set-up; its old file is the copy.
        if (!entry.damaged)
            lines << language
                         ->translate(QStringLiteral("Main.%1 was replaced by the set-up; the old file was kept as %2"))
                         .arg(file, copy);
        else if (copy.isEmpty())
            lines << language->translate(QStringLiteral("Main.%1 could not be read, and no copy of it could be kept"))
                         .arg(file);
        else if (entry.kept == 1)
            lines << language
                         ->translate(QStringLiteral("Main.%1 was read in part: 1 record was kept; the rest are in %2"))
                         .arg(file, copy);
        else if (entry.kept > 1)
            lines << language
                         ->translate(
                             QStringLiteral("Main.%1 was read in part: %2 records were kept; the rest are in %3"))
                         .arg(file, QString::number(entry.kept), copy);
        else
            lines << language->translate(QStringLiteral("Main.%1 could not be read; what it held was kept as %2"))
                         .arg(file, copy);
        if (entry.notReplaced)
            lines << language
                         ->translate(
                             QStringLiteral("Main.%1 was moved aside, and no new one could be written in its place"))
                         .arg(file);
        if (entry.notRewritten)
            lines << language
                         ->translate(QStringLiteral(
                             "Main.%1 could not be written again from what was read: the next start tells it again"))
                         .arg(file);
    }
    // Lines are joined with "\n"; an empty list gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace AppStartup
