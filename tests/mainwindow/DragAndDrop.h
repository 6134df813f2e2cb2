#pragma once
// A drag as the operator makes it: started from the item by a press and a move, caught as the
// widget makes it, and let go over a point, where the platform hands it to the widget that takes
// drops.
#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QDropEvent>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

// The drags a widget starts: each drag object is made as the widget's child. The parent hears of a
// child still being made, so what it is is only asked afterwards.
class DragCatcher : public QObject
{
public:
    explicit DragCatcher(QObject *source) { source->installEventFilter(this); }
    QDrag *drag() const
    {
        for (const QPointer<QObject> &child : m_children)
            if (auto *drag = qobject_cast<QDrag *>(child.data()))
                return drag;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_children << QPointer<QObject>(static_cast<QChildEvent *>(event)->child());
        return false;
    }

private:
    QList<QPointer<QObject>> m_children;
};

// What the platform does where the operator lets a drag go: the payload enters, moves over and is
// dropped on the first widget under the point that takes drops. True when the drop was taken.
inline bool DropAt(QWidget *window, const QPoint &global, const QMimeData *data)
{
    QWidget *target = window->childAt(window->mapFromGlobal(global));
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        return false;
    const QPoint at = target->mapFromGlobal(global);
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

// The operator presses on an item of a tree and moves past the drag distance: the drag the tree
// starts, null when it starts none.
inline QDrag *DragFromItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QWidget *port = tree->viewport();
    const QPoint from = tree->visualItemRect(item).center();
    DragCatcher catcher(tree);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint away = from + QPoint(QApplication::startDragDistance() + 4, 2);
    QMouseEvent move(QEvent::MouseMove, away, port->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    return catcher.drag();
}
