/*
 * Draws a map spot as a translucent rounded box with an icon and a text built from its XML
 * element, at one size whatever the view's zoom. Mouse presses emit click signals in three forms
 * (no argument, the key, the item), which connectToScene routes to the CMapScene. In edit mode the
 * spot follows a left drag, writes its position back to the element on release, and shows a close
 * button that asks the scene to remove it. start and stop make the text blink and end the
 * blinking.
 */
#include "pages/emap/CMapLabelItem.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "pages/emap/CMapScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <climits>
#include <cstdlib>
#include <tinyxml.h>

namespace {

// A missing element or attribute, or text without leading digits, gives 0.
int attributeOrZero(const TiXmlElement *e, const char *name)
{
    const char *v = e ? e->Attribute(name) : nullptr;
    return v ? static_cast<int>(std::strtol(v, nullptr, 10)) : 0;
}

} // namespace

CMapLabelItem::CMapLabelItem(TiXmlElement *node, bool editable, QGraphicsItem *parent)
    : QGraphicsWidget(parent), m_node(node), m_metrics(font()), m_editable(editable)
{
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    CMapLabelItem::refreshText();
}

CMapLabelItem::~CMapLabelItem() = default;

void CMapLabelItem::refreshText()
{
    const char *channelText = m_node ? m_node->Attribute("channel") : nullptr;
    // The stored channel counts from zero and is shown from one: "3" shows as 4; with no channel
    // attribute the shown number is 0.
    const int channel = channelText ? attributeOrZero(m_node, "channel") + 1 : 0;
    const char *idText = m_node ? m_node->Attribute("id") : nullptr;
    const qint64 id = idText ? std::strtoll(idText, nullptr, 10) : 0;
    m_kind = attributeOrZero(m_node, "channelType");

    // The id itself is the name unless a device is found for it.
    QString name = QString::number(id);
    // Ids beyond int are never the data center's.
    if (DEVICE_INFO *device =
            id > 0 && id <= INT_MAX ? CDataCenter::GetInstance()->FindDevice(static_cast<int>(id)) : nullptr) {
        // A device with an empty name is shown by its address.
        name = QString::fromUtf8(device->DevName[0] ? device->DevName : device->Adress);
        device->Release();
    }
    // E.g. device "Gate" with channel "0" reads "Gate:1" as a video channel, and "Gate:" plus the
    // translated alarm text and "1" otherwise.
    if (m_kind == VIDEO_CHANNEL)
        m_text = QStringLiteral("%1:%2").arg(name).arg(channel);
    else
        m_text = QStringLiteral("%1:%2%3")
                     .arg(name, CInitLanguage::GetInstance()->translate(QStringLiteral("Emap.Alarm Channel")))
                     .arg(channel);
    // The bounding box depends on the text width, so the scene must be told before the text
    // changes size.
    prepareGeometryChange();
    update();
}

QPointF CMapLabelItem::iconPos(const QPixmap &) const
{
    // The icon sits at the same place whatever the pixmap's size.
    return QPointF(-8, -18);
}

QRectF CMapLabelItem::textRect() const
{
    return QRectF(12, -20, textWidth(), 21);
}

QRectF CMapLabelItem::closeRect() const
{
    // Empty when not editable, so no press ever hits a close button there.
    return m_editable ? QRectF(textWidth() + 10, -18, 16, 16) : QRectF();
}

QRectF CMapLabelItem::boundingRect() const
{
    // E.g. a text 60 wide gives a box from (-10, -21), 100 wide and 26 high.
    return QRectF(-10, -21, textWidth() + 40, 26);
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    // Hits count only inside the ellipse within the box, so presses near its corners miss the
    // spot.
    path.addEllipse(boundingRect());
    return path;
}

void CMapLabelItem::drawIcon(QPainter *painter)
{
    const QString file =
        m_kind == VIDEO_CHANNEL ? QStringLiteral("/Emap/map_camera.png") : QStringLiteral("/Emap/map_Alarm.png");
    const QPixmap icon(CAppContext::GetInstance()->m_strResourceDir + file);
    painter->drawPixmap(iconPos(icon), icon);
}

void CMapLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const bool sunken = option->state & QStyle::State_Sunken;
    const bool over = option->state & QStyle::State_MouseOver;
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    // The box is drawn at 60% opacity, shifted 2 down and right while pressed and 2 up and left
    // while hovered; the icon and text are drawn opaque.
    painter->setOpacity(0.6);
    if (sunken)
        painter->translate(2, 2);
    else if (over)
        painter->translate(-2, -2);
    painter->drawRoundedRect(boundingRect().adjusted(1, 1, -4, -4), 3, 3, Qt::AbsoluteSize);
    painter->setOpacity(1);
    drawIcon(painter);
    painter->setPen(m_textColor);
    painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    // The close icon shows only in edit mode, while the mouse is over the spot.
    if (m_editable && over) {
        const QPixmap close(CAppContext::GetInstance()->GetTreeIconPath(QStringLiteral("close_white")));
        painter->drawPixmap(closeRect().topLeft(), close);
    }
}

void CMapLabelItem::connectToScene()
{
    auto *map = qobject_cast<CMapScene *>(scene());
    // Does nothing before the spot is placed on a CMapScene, so it must be called after the spot
    // is added.
    if (!map)
        return;
    connect(this, qOverload<>(&CMapLabelItem::Clicked), map, qOverload<>(&CMapScene::itemClicked));
    connect(this, qOverload<qint64>(&CMapLabelItem::Clicked), map, qOverload<qint64>(&CMapScene::itemClicked));
    connect(this, qOverload<void *>(&CMapLabelItem::Clicked), map, qOverload<void *>(&CMapScene::itemClicked));
    connect(this, qOverload<>(&CMapLabelItem::DoubleClicked), map, qOverload<>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<qint64>(&CMapLabelItem::DoubleClicked), map,
            qOverload<qint64>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<void *>(&CMapLabelItem::DoubleClicked), map,
            qOverload<void *>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<>(&CMapLabelItem::RClicked), map, qOverload<>(&CMapScene::itemRClicked));
    connect(this, qOverload<qint64>(&CMapLabelItem::RClicked), map, qOverload<qint64>(&CMapScene::itemRClicked));
    connect(this, qOverload<void *>(&CMapLabelItem::RClicked), map, qOverload<void *>(&CMapScene::itemRClicked));
    // Queued: the close button is pressed inside this spot's own event, which must end before
    // the scene deletes the spot.
    connect(this, &CMapLabelItem::itemRmoved, map, qOverload<qint64>(&CMapScene::removeItem), Qt::QueuedConnection);
    connect(this, &CMapLabelItem::itemMoved, map, &CMapScene::itemChanged);
}

void CMapLabelItem::removeNode()
{
    if (!m_node)
        return;
    // A detached element is deleted directly; RemoveChild deletes one that has a parent.
    // Afterwards the element is null, so a second call does nothing and a release writes no
    // position.
    if (TiXmlNode *parent = m_node->Parent())
        parent->RemoveChild(m_node);
    else
        delete m_node;
    m_node = nullptr;
}

void CMapLabelItem::start(int)
{
    // A second start keeps the one timer already running; the argument is not used.
    if (m_blinkTimer == 0)
        m_blinkTimer = startTimer(BLINK_INTERVAL_MS);
}

void CMapLabelItem::stop(int)
{
    if (m_blinkTimer != 0)
        killTimer(m_blinkTimer);
    m_blinkTimer = 0;
    // Stopping always leaves the text white.
    m_textColor = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent *event)
{
    // Timers other than the blink timer go to the base class.
    if (event->timerId() != m_blinkTimer) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    // The colour alternates yellow and green on each tick; from any other colour the first tick
    // gives yellow.
    m_textColor = m_textColor == Qt::yellow ? Qt::green : Qt::yellow;
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The close button is checked first, so a press on it neither drags nor emits Clicked.
        if (closeRect().contains(event->pos().toPoint())) {
            // The release that follows is no move.
            m_closing = true;
            emit itemRmoved(m_key);
            return;
        }
        // Only in edit mode does a press arm the drag.
        m_pressed = m_editable;
        m_pressPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked();
        emit Clicked(m_key);
        emit Clicked(static_cast<void *>(this));
    } else if (event->button() == Qt::RightButton) {
        emit RClicked();
        emit RClicked(m_key);
        emit RClicked(static_cast<void *>(this));
    }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editable && m_pressed)
        moveTo(m_pressPos + event->scenePos() - m_pressScenePos);
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressed = false;
    // The closing flag is cleared here, so the next release acts normally.
    const bool closing = m_closing;
    m_closing = false;
    // The position is written, rounded to whole pixels, only after a left release in edit mode
    // while the element still exists.
    if (m_editable && event->button() == Qt::LeftButton && m_node && !closing) {
        const QPoint p = pos().toPoint();
        m_node->SetAttribute("posx", p.x());
        m_node->SetAttribute("posy", p.y());
        emit itemMoved();
    }
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Only a left double click is reported, though every double click repaints.
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
        emit DoubleClicked(m_key);
        emit DoubleClicked(static_cast<void *>(this));
    }
    update();
}
