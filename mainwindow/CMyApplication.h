#pragma once

#include <singleapplication.h>

// The single-instance application class. Start-up does not use it.
// Debian builds its base with QCoreApplication as the application class, so an instance of this
// class carries no widgets; the base must be built with the same class the library was built with.
class CMyApplication : public SingleApplication
{
    Q_OBJECT
public:
    // A second instance starts as well (it can see that it is not the first) instead of ending
    // the process, which is what the base does by default.
    CMyApplication(int &argc, char **argv);
    ~CMyApplication() override;
};
