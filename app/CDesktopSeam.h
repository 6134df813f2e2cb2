#pragma once

#include <QList>
#include <QUrl>

// The one road by which the program asks the desktop to open a file or folder with its viewer, so
// that tests can see what would have been opened without a viewer starting.
//
// Program side: openUrl may be called from any thread (a download ends in the playback module's
// thread); the desktop is asked from the GUI thread. Test side: while a CDesktopSeam::Scope lives,
// nothing is opened and every URL is recorded in opened(), from whichever thread it came.
class CDesktopSeam
{
public:
    static void openUrl(const QUrl &url);

    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
    static QList<QUrl> opened();
    static QList<QUrl> takeOpened();
};
