#pragma once
// The operator's roads around the LAN search: a device deleted from its row (to be found again), and
// what the search found added.

#include "pages/devices/CDeviceSearchDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Every row ticked by the header's box, "Are you sure" answered with OK, the search login filled in
// and confirmed (the caller's seam scope takes the answers); the caller then clicks Add.
inline void AnswerAddingEveryRow(CDeviceSearchDialog *dialog, const QString &user, const QString &password)
{
    emit dialog->checkHeader()->sig_HeardCheck(true);
    CDialogSeam::answerResult(1);
    CDialogSeam::answerWith([user, password](QDialog *login) {
        login->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(user);
        login->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(password);
        login->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return login->result();
    });
}

// The row's delete button clicked and its question answered with OK (the caller's seam scope).
inline void DeleteRow(CDeviceTableView *table, int row)
{
    CDialogSeam::answerResult(1);
    QTest::mouseClick(
        table->cellWidget(row, CDevicesWidget::COL_OPERATION)->findChild<QPushButton *>(QStringLiteral("btndelete")),
        Qt::LeftButton);
}
