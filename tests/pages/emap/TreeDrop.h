#pragma once
// A drag out of a device tree as the tree itself starts it (its own payload of the current item),
// entering the map view and dropped at a point of the map on show.
#include "pages/emap/CMapView.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/MyMimeData.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTreeWidgetItem>
#include <memory>

// True when the view took the drag and the drop; whether a spot came of it is the view's affair.
inline bool DropFromDeviceTree(CLoginDeviceTree *tree, QTreeWidgetItem *item, CMapView *view, QPoint scenePoint)
{
    tree->Tree()->setCurrentItem(item);
    std::unique_ptr<MyMimeData> payload(tree->Tree()->createDragPayload());
    if (!payload)
        return false;
    QWidget *port = view->viewport();
    const QPoint pos = view->mapFromScene(QPointF(scenePoint));
    QDragEnterEvent enter(pos, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QApplication::sendEvent(port, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QDropEvent drop(pos, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QApplication::sendEvent(port, &drop);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}
