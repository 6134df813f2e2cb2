#pragma once

#include <QApplication>

// The application object the widgets of a target need, made once for the whole run: libFuzzer
// and the replay program call the target many times in one process.
inline QApplication *FuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        QApplication::setQuitOnLastWindowClosed(false);
        return new QApplication(argc, argv);
    }();
    return app;
}
