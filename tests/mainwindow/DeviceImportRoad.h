#pragma once
// The operator's road to a device list import in the program: the device list page's Import
// button, the file from the path field's button (the file dialog answered through the seam),
// Import in the dialog.

#include "mainwindow/ProgramFixture.h"
#include "mainwindow/TabTypes.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CFileLineEdit.h"

#include <QDialog>
#include <QPushButton>
#include <QtTest>

// The device list page as the start page's tile opens it, made the window's current tab.
inline CDevicesWidget *ShowDeviceList(FatherTabWidget &window)
{
    auto *page = qobject_cast<CDevicesWidget *>(ProgramFixture::PageOf(window, TAB_DEVICES, QStringLiteral("Device")));
    if (page)
        window.setCurrentWidget(page);
    return page;
}

// Clicks Import on `page` with the dialogs answered: `path` chosen, then each box with `boxes`
// OKs. The seam's scope is the caller's.
inline void ClickImport(CDevicesWidget *page, const QString &path, int boxes = 1)
{
    CDialogSeam::answerPath(path);
    CDialogSeam::answerWith([](QDialog *dialog) {
        dialog->show();
        auto *field = dialog->findChild<CFileLineEdit *>(QStringLiteral("lineLocalPath"));
        if (!field)
            return -1;
        QTest::mouseClick(field->browseButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
        return dialog->result();
    });
    for (int i = 0; i < boxes; ++i)
        CDialogSeam::answerResult(1);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
}
