#pragma once

#include "mainwindow/TabTypes.h"

#include <QString>

// What the current user's menu rights guard, and the refusals: each is said on screen (a toast on
// the main window) and goes to the operation log beside the login record, so that an administrator
// sees who tried what.
class CRefusalLog
{
public:
    // "[user] Refused: <what>" as an operation record, through the GUI inbox. Any thread.
    static void Write(const QString &what);
    // Written, and said on screen. GUI thread.
    static void Refuse(const QString &what);
    // Whether the current user holds the menu right `right` (0: always); a refusal of `what` is
    // written and said. GUI thread.
    static bool Allow(int right, const QString &what);
    // The same for a page of that kind.
    static bool AllowPage(tab_type type);
};
