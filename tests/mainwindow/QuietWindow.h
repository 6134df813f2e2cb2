#pragma once

#include "WindowFixture.h"
#include "widgets/CPUandRAM.h"

#include <QGuiApplication>

// The program's start for tests of the main window's own controls: closing a window does not end
// the test's event loops, and the resource gauge refreshes only when a test asks it to.
inline void PrepareQuietWindows()
{
    PrepareProgram();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    CPUandRAM::SetIntervals(3600 * 1000, 1000);
}
