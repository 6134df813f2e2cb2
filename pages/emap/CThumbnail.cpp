/*
 * Keeps a corner overview of a map: the picture squeezed to a fixed width, a green outline of the
 * part the view shows, and a red dot per spot. Scene coordinates become thumbnail pixels by
 * multiplying by m_xRatio and m_yRatio, which setPicture sets, and clicks go back by dividing.
 * scaled sizes the outline from the view's zoom and translate places it; both return early without
 * a picture, so setPicture must come first.
 */
#include "pages/emap/CThumbnail.h"

#include "pages/emap/CMapLabelItem.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

CThumbnail::CThumbnail(QWidget *parent) : QWidget(parent)
{
    reset();
}

void CThumbnail::setOutline(int w, int h)
{
    m_outline[0] = QPoint(0, 0);
    m_outline[1] = QPoint(w, 0);
    m_outline[2] = QPoint(w, h);
    m_outline[3] = QPoint(0, h);
}

void CThumbnail::reset()
{
    // Folded to the button's square; the open size is set only in showHide.
    setFixedSize(FOLDED, FOLDED);
    m_width = WIDTH;
    m_height = 150;
    m_zoom = m_xRatio = m_yRatio = 1;
    setOutline(m_width, m_height);
    m_offset = QPoint();
    m_dots.clear();
    if (!m_button) {
        m_button = new QToolButton(this);
        m_button->setCheckable(true);
        m_button->setObjectName(QStringLiteral("m_showHide"));
        m_button->setFixedSize(FOLDED, FOLDED);
        m_button->setChecked(false);
        m_button->setWindowOpacity(0.8);
        connect(m_button, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
}

void CThumbnail::setPicture(const QPixmap &picture, QSize mapSize)
{
    // An empty map size would make the ratios below divide by zero, so the thumbnail is cleared
    // instead.
    if (mapSize.width() <= 0 || mapSize.height() <= 0) {
        reset();
        return;
    }
    if (picture.isNull()) {
        m_picture = QPixmap(m_width, m_height);
        m_picture.fill(QColor(224, 224, 224));
    } else {
        m_picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // For a 1000 × 750 map in the 200 × 150 thumbnail both ratios are 0.2, so scene point (500,
    // 375) lands on (100, 75).
    m_xRatio = double(m_width) / mapSize.width();
    m_yRatio = double(m_height) / mapSize.height();
}

void CThumbnail::setAspect(double heightByWidth)
{
    // Only the height changes: it takes effect at the next setPicture or scaled, and reset puts it
    // back to 150.
    m_height = static_cast<int>(m_width * heightByWidth);
}

QPoint CThumbnail::toThumb(const QPointF &p) const
{
    return QPoint(static_cast<int>(p.x() * m_xRatio), static_cast<int>(p.y() * m_yRatio));
}

void CThumbnail::setSpots(const QMap<qint64, CMapLabelItem *> &spots)
{
    m_dots.clear();
    for (CMapLabelItem *spot : spots)
        if (spot)
            m_dots << toThumb(spot->pos().toPoint());
}

void CThumbnail::updateItems(QMap<qint64, CMapLabelItem *> &items)
{
    setSpots(items);
    update();
}

void CThumbnail::scaled(double zoom)
{
    if (m_picture.isNull())
        return;
    m_zoom = zoom;
    // Below zoom 1 the whole map fits in the view, so the outline covers the whole thumbnail; at
    // zoom 2 it is 100 × 75 for a 200 × 150 thumbnail.
    if (zoom < 1)
        setOutline(m_width, m_height);
    else
        setOutline(static_cast<int>(m_width / zoom), static_cast<int>(m_height / zoom));
}

void CThumbnail::translate(int x, int y)
{
    if (m_zoom < 1 || m_picture.isNull()) {
        m_offset = QPoint();
        return;
    }
    // Whole halves, as the outline's corners are whole pixels.
    const int halfWidth = m_outline[2].x() / 2;
    const int halfHeight = m_outline[2].y() / 2;
    // With that 100 × 75 outline, ratio 0.2 and view centre x 500, the outline's left edge is at
    // 100 − 50 = 50.
    m_offset = QPoint(static_cast<int>(x * m_xRatio) - halfWidth, static_cast<int>(y * m_yRatio) - halfHeight);
}

void CThumbnail::showHide(bool open)
{
    if (open) {
        // One pixel more each way, so the outline's far edges at m_width and m_height fall inside
        // the widget.
        setFixedSize(m_width + 1, m_height + 1);
    } else {
        setFixedSize(FOLDED, FOLDED);
        hide();
        show();
    }
    update();
}

void CThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(QRect(0, 0, m_width, m_height), m_picture);
    painter.translate(m_offset);
    painter.setPen(Qt::green);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(m_outline, 4);
    painter.translate(-m_offset);
    painter.setPen(QPen(Qt::red, 3));
    // The dots are drawn after the offset is undone: they belong to the map, not to the view.
    for (const QPoint &dot : qAsConst(m_dots))
        painter.drawEllipse(dot, 3, 3);
}

void CThumbnail::emitAt(const QPoint &pos)
{
    // The inverse of toThumb: pixel (100, 75) with ratio 0.2 asks for scene point (500, 375).
    emit translateto(QPoint(qRound(pos.x() / m_xRatio), qRound(pos.y() / m_yRatio)));
}

void CThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emitAt(event->pos());
}

void CThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        emitAt(event->pos());
}

void CThumbnail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *view = qobject_cast<QAbstractScrollArea *>(parentWidget())) {
        const QWidget *port = view->viewport();
        // Pinned to the bottom-right corner of the scroll area's viewport, so unfolding grows it
        // up and to the left.
        move(port->width() - width(), port->height() - height());
    }
}
