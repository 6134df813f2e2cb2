#pragma once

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

} // namespace AppStartup
