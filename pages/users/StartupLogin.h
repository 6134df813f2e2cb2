#pragma once

#include <QString>

// The part of start-up between the settings and the main window: the first-run set-up when
// "Login/First" is exactly "true", then the login dialog unless the set-up logged the
// administrator in itself. True when the main window is to open.
class StartupLogin
{
public:
    static bool Admit(bool firstRun, const QString &windowTitle);
    // Which files could not be read whole and where their copies are, each file once: the program
    // tells it before the login (the settings) and once the main window has loaded the stores, so
    // before anything saves over them.
    static void TellKeptFiles();
};
