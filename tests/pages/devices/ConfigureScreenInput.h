#pragma once

// What an operator does on the configuration screens: clicks and typed keys, nothing called.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "platform/configure/CConfigureScreen.h"

namespace ConfigureScreenInput {

// A click on a tree item, as the operator chooses it.
inline void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

// Renames a channel on the screen: a click and a double click on its name, the name typed over it
// and Return. The keys go to the focused widget; when the click gave the focus to nothing of the
// name table, they cannot reach the name and are not typed (they would land elsewhere on the page).
// Whether the channel's name now reads `name`.
inline bool TypeChannelName(CConfigureScreen *screen, int row, const QString &name)
{
    QTableWidget *names = screen->names();
    QTableWidgetItem *item = names->item(row, 1);
    if (!item)
        return false;
    names->scrollToItem(item);
    const QPoint at = names->visualItemRect(item).center();
    QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(names->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == names || names->isAncestorOf(focused))) {
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused, name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its text over in a queued call.
        QCoreApplication::processEvents();
    }
    return item->text() == name;
}

// A click on the screen's "Save names" button; the status line after it.
inline QString ClickSaveNames(CConfigureScreen *screen)
{
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("saveNames")), Qt::LeftButton);
    return screen->status()->text();
}

} // namespace ConfigureScreenInput
