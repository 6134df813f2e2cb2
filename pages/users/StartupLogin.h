#pragma once

#include <QString>

class StoresReadInPart;

// The part of start-up between the settings and the main window: the first-run set-up when
// "Login/First" is exactly "true", then the login dialog unless the set-up logged the
// administrator in itself. True when the main window is to open. The stores the login loads
// register with `readInPart`, the start's registry, when read in part.
class StartupLogin
{
public:
    static bool Admit(bool firstRun, const QString &windowTitle, StoresReadInPart *readInPart = nullptr);
    // Which files could not be read whole and where their copies are, each file once: the program
    // tells it before the login (the settings) and once the main window has loaded the stores, so
    // before anything saves over them. The stores of `readInPart` read in part are written again
    // from what was read first, and the box says how many records each kept.
    static void TellKeptFiles(StoresReadInPart *readInPart = nullptr);
};
