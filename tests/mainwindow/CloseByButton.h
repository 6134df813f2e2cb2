#pragma once
// The operator's close of the main window: the close button of its title strip, and the question
// it asks answered yes.

#include "WindowFixture.h"
#include "widgets/CDialogSeam.h"

#include <QTimer>
#include <QtTest>

// The click, its question answered through the caller's CDialogSeam::Scope.
inline void ClickCloseButton(FatherTabWidget &window)
{
    CDialogSeam::answerResult(1);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::CLOSE));
}

// The click inside the application's own loop, as main() runs it: the close ends the loop, whose end
// (the saves at aboutToQuit) runs as in the program. The loop's exit code, -1 when the close did not
// end it within `boundMs`.
inline int QuitByCloseButton(FatherTabWidget &window, int boundMs)
{
    QTimer::singleShot(0, &window, [&window] { ClickCloseButton(window); });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    bound.start(boundMs);
    return QApplication::exec();
}
