/*
 * Makes the picture list a drag source: a left press records where a drag may begin, a move past
 * the platform's drag distance starts a drag carrying the current picture's element, and a right
 * press reports the current item when it is a CMyListWidgetItem.
 */
#include "pages/emap/CListWidgetWithDrag.h"

#include "pages/emap/CMyListWidgetItem.h"
#include "pages/emap/CPictureMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

CListWidgetWithDrag::CListWidgetWithDrag(QWidget *parent) : QListWidget(parent)
{
}

void CListWidgetWithDrag::mousePressEvent(QMouseEvent *event)
{
    // The base call comes first, so currentItem is already the row pressed when the right-click
    // signal goes out.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_dragStartPos = event->pos();
    else if (event->button() == Qt::RightButton)
        if (auto *item = dynamic_cast<CMyListWidgetItem *>(currentItem()))
            emit itemRclicked(item);
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent *event)
{
    // Only a move of at least the drag distance, measured as a Manhattan length, with the left
    // button held starts a drag.
    if ((event->buttons() & Qt::LeftButton)
        && (event->pos() - m_dragStartPos).manhattanLength() >= QApplication::startDragDistance())
        startPictureDrag();
    QListWidget::mouseMoveEvent(event);
}

QDrag *CListWidgetWithDrag::makePictureDrag()
{
    auto *item = dynamic_cast<CMyListWidgetItem *>(currentItem());
    // An item that is not a CMyListWidgetItem has no picture element, so it gives no drag.
    if (!item)
        return nullptr;
    auto *drag = new QDrag(this);
    drag->setMimeData(new CPictureMimeData(item->m_pImageElement));
    if (!item->icon().isNull())
        drag->setPixmap(item->icon().pixmap(25, 25));
    return drag;
}

void CListWidgetWithDrag::startPictureDrag()
{
    if (QDrag *drag = makePictureDrag())
        drag->exec(Qt::MoveAction);
}
