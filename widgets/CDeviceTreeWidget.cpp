/*
 * Runs the device tree's own drag and drop: a left press records the start point, a move past the
 * platform drag distance drags the current item in a MyMimeData tagged dragTag, and a drop becomes
 * a sig_drop of the dragged item and the target's group, which the owner acts on. Entering, moving
 * and dropping all go through acceptsDrag, so hovering and dropping follow one rule. Right presses
 * report the item, or ask for a new group when they land on empty space.
 */
#include "widgets/CDeviceTreeWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/MyMimeData.h"

CDeviceTreeWidget::CDeviceTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(false);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    // The base class's own drags stay off; startItemDrag starts every drag, and a drop is always a
    // move.
    setDragDropMode(QAbstractItemView::InternalMove);
}

CDeviceTreeWidget::~CDeviceTreeWidget() = default;

void CDeviceTreeWidget::disableDrop()
{
    m_dropDisabled = true;
    setDragEnabled(false);
}

int CDeviceTreeWidget::NodeKind(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    // A missing or zero value in NodeRole reads as a null record and gives -1.
    const auto *record = reinterpret_cast<const int *>(item->data(0, NodeRole).toLongLong());
    return record ? *record : -1;
}

void CDeviceTreeWidget::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    QTreeWidgetItem *item = itemAt(event->pos());
    if (event->buttons() == Qt::LeftButton && item) {
        setCurrentItem(item, 0);
        setDragEnabled(false);
        // Only a press on a real index sets the start point that mouseMoveEvent measures the drag
        // distance from.
        if (indexAt(event->pos()).isValid())
            m_pressPos = event->pos();
    } else if (event->buttons() == Qt::RightButton) {
        if (item) {
            setCurrentItem(item, 0);
            if (currentIndex().isValid())
                emit rightClicked(currentIndex());
        } else {
            emit sig_RclickAddGroup();
        }
    }
}

void CDeviceTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Example: with a start drag distance of 10, a move 6 right and 5 down from the press
    // (Manhattan length 11) starts the drag.
    if ((event->buttons() & Qt::LeftButton) && m_dragAllowed
        && (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        startItemDrag();
    QTreeView::mouseMoveEvent(event);
}

MyMimeData *CDeviceTreeWidget::createDragPayload() const
{
    QTreeWidgetItem *item = currentItem();
    // An item without an icon starts no drag.
    if (!item || item->icon(0).isNull())
        return nullptr;
    auto *data = new MyMimeData;
    data->setText(dragTag);
    data->setItem(item);
    return data;
}

QPixmap CDeviceTreeWidget::dragImage(const QTreeWidgetItem *item)
{
    QPixmap image(116, 16);
    image.fill(Qt::transparent);
    if (!item)
        return image;
    QPainter painter(&image);
    painter.drawPixmap(QRect(0, 0, 16, 16), item->icon(0).pixmap(16, 16, QIcon::Normal, QIcon::On));
    QFont font(QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(QRect(16, 0, 100, 16), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    return image;
}

void CDeviceTreeWidget::startItemDrag()
{
    MyMimeData *data = createDragPayload();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    const QPixmap image = dragImage(data->getItem());
    drag->setPixmap(image);
    drag->setMimeData(data);
    drag->setHotSpot(QPoint(12, image.height() / 2));
    // exec runs its own loop until the drop or a cancel; setMimeData hands the payload to the
    // drag, which then owns it.
    drag->exec(Qt::MoveAction);
}

// The tree a drag came from: the drag's source, or where the platform gives none (a drop handed on
// without its drag) the tree of the payload's item.
static QObject *DragSource(const QMimeData *data, QObject *source)
{
    if (source)
        return source;
    const auto *payload = qobject_cast<const MyMimeData *>(data);
    return payload && payload->getItem() ? payload->getItem()->treeWidget() : nullptr;
}

bool CDeviceTreeWidget::acceptsDrag(const QMimeData *data, QObject *source, const QPoint &pos) const
{
    // A drop needs all of these: drops not disabled, the rule (if one is set) allowing it, a
    // source that is a CDeviceTreeWidget, an item under the cursor, and payload text equal to this
    // tree's dragTag.
    return !m_dropDisabled && (!m_dropRule || m_dropRule()) && data
        && qobject_cast<CDeviceTreeWidget *>(DragSource(data, source)) && itemAt(pos) && data->text() == dragTag;
}

void CDeviceTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event); // one rule for entering and moving
}

void CDeviceTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(event->mimeData(), event->source(), event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CDeviceTreeWidget::dropEvent(QDropEvent *event)
{
    if (!acceptsDrag(event->mimeData(), event->source(), event->pos())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dropPayload(event->mimeData(), event->source(), event->pos());
}

void CDeviceTreeWidget::dropPayload(const QMimeData *data, QObject *source, const QPoint &pos)
{
    if (!acceptsDrag(data, source, pos))
        return;
    const auto *payload = qobject_cast<const MyMimeData *>(data);
    QTreeWidgetItem *dragged = payload ? payload->getItem() : nullptr;
    // Channel nodes (kind 2) are never moved.
    if (!dragged || NodeKind(dragged) == 2)
        return;
    QTreeWidgetItem *target = itemAt(pos);
    if (!target)
        return;
    QTreeWidgetItem *group = target;
    // The group comes from the target: a channel's grandparent, a device's parent, or the target
    // itself when it is a group or carries no record.
    switch (NodeKind(target)) {
    case 2: group = target->parent() ? target->parent()->parent() : nullptr; break;
    case 1: group = target->parent(); break;
    default: break;
    }
    // A drop onto the dragged item itself, or onto a channel with no grandparent, emits nothing.
    if (group && group != dragged)
        emit sig_drop(dragged, group);
}
