#pragma once
// The operator's right click on an item of a device tree and click on an entry of the menu that
// opens: for the program tests and the screenshots.

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "widgets/CDeviceTreeWidget.h"

// Right-clicks `item` (null: the tree's empty area), the pointer moved there first so that the menu
// opens beside it where a display shows it; `whileOpen` runs with the menu drawn; then the entry
// whose data is `action` is clicked, or the menu closed when it has none. `entries` gets the menu's
// entries; the result is the chosen entry's text, empty when none was.
inline QString ChooseInTreeMenu(CDeviceTreeWidget *tree, QTreeWidgetItem *item, int action,
                                QStringList *entries = nullptr, const std::function<void(QMenu *)> &whileOpen = nullptr)
{
    QPoint at(4, tree->viewport()->height() - 4);
    if (item) {
        tree->scrollToItem(item);
        at = tree->visualItemRect(item).center();
    }
    QCursor::setPos(tree->viewport()->mapToGlobal(at));
    QString chosen;
    if (entries)
        entries->clear();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        for (QAction *entry : menu->actions())
            if (entries)
                *entries << entry->text();
        if (whileOpen) {
            // Shown on the screen and painted there.
            if (!QTest::qWaitForWindowExposed(menu))
                qWarning("the menu is not shown on the screen");
            QCoreApplication::processEvents();
            whileOpen(menu);
        }
        for (QAction *entry : menu->actions())
            if (entry->data().toInt() == action) {
                chosen = entry->text();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
                return;
            }
        menu->close();
    });
    poll.start();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
    poll.stop();
    return chosen;
}
