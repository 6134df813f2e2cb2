/*
 * Turns a left-button drag of a user item into a move request. The press position is kept, and a
 * move past the start-drag distance builds a payload for the current item and runs a QDrag. A drop
 * onto an item then emits sig_drop with the dragged item and the role under the cursor. Enter,
 * move and drop take only payloads whose text is kTag and whose source is a CUsertreewidget. The
 * tree itself never moves the item; the receiver of sig_drop does.
 */
#include "widgets/CUsertreewidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include "app/BuiltInAdmin.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/MyMimeData.h"

namespace {
const QString kTag = QStringLiteral("1");
}

CUsertreewidget::CUsertreewidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::InternalMove);
}

CUsertreewidget::~CUsertreewidget() = default;

void CUsertreewidget::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, so that currentItem is already the pressed item when the
    // right-click signal reports it.
    QTreeView::mousePressEvent(event);
    if (event->buttons() == Qt::LeftButton)
        m_pressPos = event->pos();
    else if (event->buttons() == Qt::RightButton && currentItem())
        emit RclickDeviceTree(currentItem(), 0);
}

void CUsertreewidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && dragEnabled()
        && (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        startItemDrag();
    QTreeView::mouseMoveEvent(event);
}

MyMimeData *CUsertreewidget::createDragPayload() const
{
    QTreeWidgetItem *item = currentItem();
    // Roles stay where they are, and the administrator stays in its role.
    if (!item || !item->parent() || item->text(0) == QLatin1String(kBuiltInAdminName) || item->icon(0).isNull())
        return nullptr;
    auto *data = new MyMimeData;
    data->setText(kTag);
    data->setItem(item);
    return data;
}

void CUsertreewidget::startItemDrag()
{
    MyMimeData *data = createDragPayload();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    const QPixmap image = CDeviceTreeWidget::dragImage(data->getItem());
    drag->setPixmap(image);
    drag->setMimeData(data);
    // The hot spot sits 12 px in and half the picture down, so the cursor holds the picture by its
    // left end.
    drag->setHotSpot(QPoint(12, image.height() / 2));
    // QDrag owns the payload from setMimeData on, and exec blocks until the drag ends.
    drag->exec(Qt::MoveAction);
}

bool CUsertreewidget::fromUserTree(const QMimeData *data, QObject *source)
{
    return data && data->text() == kTag && qobject_cast<CUsertreewidget *>(source);
}

bool CUsertreewidget::acceptsEnter(const QMimeData *data, QObject *source, const QPoint &pos) const
{
    // Entering is allowed only over an item, not over the empty area of the tree.
    return fromUserTree(data, source) && itemAt(pos);
}

void CUsertreewidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsEnter(event->mimeData(), event->source(), event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CUsertreewidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (fromUserTree(event->mimeData(), event->source()) && event->source() != this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CUsertreewidget::dropEvent(QDropEvent *event)
{
    if (!fromUserTree(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    // The page moves the item; the view must not.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    dropPayload(event->mimeData(), event->source(), event->pos());
}

void CUsertreewidget::dropPayload(const QMimeData *data, QObject *source, const QPoint &pos)
{
    if (!fromUserTree(data, source))
        return;
    const auto *payload = qobject_cast<const MyMimeData *>(data);
    QTreeWidgetItem *dragged = payload ? payload->getItem() : nullptr;
    QTreeWidgetItem *target = itemAt(pos);
    if (!dragged || !target)
        return;
    // A drop onto a user reports that user's role; a drop onto a role reports the role itself.
    emit sig_drop(dragged, target->parent() ? target->parent() : target);
}
