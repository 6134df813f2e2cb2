#pragma once

#include "app/StoreDamageReport.h"

#include <QString>

// Steps of the program's start-up that do not need the dialogs.
namespace AppStartup {

// The executable's file name without its extension; the whole rest after the last "/" when no
// "." follows it.
QString WindowTitleFromPath(const QString &filePath);

// A style sheet of the style-sheet folder, `name` beginning with "/" (for example "/dialogsheet.qss"),
// read whole with every ".*?" replaced by the resource folder; empty when the file cannot be read.
QString LoadSheet(const QString &qssDir, const QString &name, const QString &resourceDir);

// The application's sheet "mystylesheet.qss", read as LoadSheet does.
QString LoadStyleSheet(const QString &qssDir, const QString &resourceDir);

// Login/First of "Config.ini" in the data folder is exactly "true".
bool IsFirstRun(const QString &dataDir);

// Every save of the settings (ConfigWrite) is guarded by "<file>.lock", its holder's id written in it. A program killed
// between making that file and writing the id leaves a lock without holder, and every later save
// of the file (the login's, the settings dialog's) then waits 30 s on the GUI thread. At start
// nothing else saves the program's settings: such a lock is removed; one that names its holder
// is left to the save, which takes it over when the holder is gone.
void ClearDeadSaveLock(const QString &settingsPath);

// The largest "Config.ini" the start reads; a larger one is moved aside. Every write of the file
// (ConfigWrite) refuses to make a larger one.
constexpr qint64 kMaxConfigBytes = 1 << 20;

// What the start makes of a settings file: read, or not read because it is no regular file, is
// larger than kMaxConfigBytes, or is more than the settings reader takes whole (a format error, a
// NUL byte, text that is not UTF-8). A missing or unreadable file reads as empty settings.
enum class ConfigVerdict { Read, NotAFile, TooLarge, Damaged };
ConfigVerdict JudgeConfig(const QString &path);

// The language and skin the installation's "Config.ini" names (resources/Organization/Config.ini).
const char *const kInstalledLanguage = "English";
constexpr int kInstalledSkin = 1;

// Looks at "Config.ini" of the data folder before anything reads it (a lock without holder goes
// first, see above). A file JudgeConfig finds no regular file (a pipe would block every reader) or
// too large is moved aside to "Config.ini.damaged" (-2 ...) and a new one names the installation's
// language and skin: without them the start's report and every window after it would show bare
// keys without a skin, this start and every later one. A damaged one is copied there, since the
// next write of the settings drops what was not understood. Either is noted for the start-up
// report, and so is a new file that could not be written. False when the file is not read.
bool CheckConfig(const QString &dataDir);

// What the operator is told of the files noted in the start-up report, one line each; empty
// when there is nothing to tell.
QString DamageReportText(const QList<StoreDamageReport::Entry> &entries);

} // namespace AppStartup
