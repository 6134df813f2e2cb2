/*
 * Gives the day bars their shared behaviour: slots of equal width right of a left margin, edited
 * by dragging. A press chooses paint or erase for the whole drag from whether the pressed point is
 * covered, stores the clamped press x, and applies the span at once. A move or release applies it
 * again only once the pointer is at least one slot from the press point. Without a press, moving
 * swaps the pencil and eraser cursors. Subclasses answer IsCovered and ApplySpan and call
 * RefuseSpan to end a drag with the six-period message.
 */
#include "pages/events/CScheduleBar.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "widgets/CInformation.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// The hotspot is the picture's centre; a picture that fails to load gives the arrow cursor.
QCursor PictureCursor(const QString &path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}
} // namespace

CScheduleBar::CScheduleBar(int slotCount, QWidget *parent) : QWidget(parent), m_nSlots(slotCount)
{
    setMouseTracking(true);
}

// Integer division: a width of 490 with the left margin of 10 and 48 slots gives 10 pixels a slot.
// A width at or below the margin gives 0.
int CScheduleBar::SlotWidth() const
{
    return std::max(0, (width() - m_nLeft) / m_nSlots);
}

void CScheduleBar::RefuseSpan()
{
    // Cleared first, so the moves and the release that follow apply no more spans.
    m_bPressed = false;
    CInformation box;
    box.setText(CInitLanguage::GetInstance()->translate(
        QStringLiteral("RecordPlan.The Period amount shall not be more than 6!")));
    box.exec();
}

QVector<QPair<int, QRect>> CScheduleBar::RulerLabels(const QFontMetrics &metrics, int left, int halfHour, int height)
{
    // Two-digit numbers with a few pixels between neighbours.
    const int width = metrics.horizontalAdvance(QStringLiteral("24")) + 2;
    const int gap = 4;
    int step = 1;
    // Takes the first step whose spacing fits a label plus the gap; with no fit it ends at 12. For
    // a label 16 pixels wide, 5 pixels a half hour gives 10 pixels for step 1 and 20 for step 2,
    // so step 2 is used. Each step divides 24, so 0 and 24 are always labelled.
    for (int candidate : {1, 2, 3, 4, 6, 12}) {
        step = candidate;
        if (2 * halfHour * step >= width + gap)
            break;
    }
    QVector<QPair<int, QRect>> labels;
    for (int hour = 0; hour <= 24; hour += step)
        labels.append({hour, QRect(left + 2 * halfHour * hour - width / 2, 0, width, height)});
    return labels;
}

void CScheduleBar::DrawRuler(QPainter &painter, int halfHour, int baseY) const
{
    const QColor text = CAppContext::GetInstance()->m_nStyle == 1 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    painter.setPen(QColor(0, 0, 0));
    // Draws 49 ticks: 10 pixels high on the hour and 5 on the half hour.
    for (int i = 0; i <= 48; ++i) {
        const int x = m_nLeft + halfHour * i;
        painter.drawLine(x, baseY - (i % 2 == 0 ? 10 : 5), x, baseY);
    }
    painter.setPen(text);
    for (const auto &label : RulerLabels(painter.fontMetrics(), m_nLeft, halfHour, baseY - 10))
        painter.drawText(label.second, Qt::AlignCenter, QString::number(label.first));
}

void CScheduleBar::Fill(QPainter &painter, const QRect &rect, const QPixmap &picture, const QColor &fallback)
{
    if (picture.isNull())
        painter.fillRect(rect, fallback);
    else
        painter.drawPixmap(rect, picture);
}

QColor CScheduleBar::GridColour() const
{
    return CAppContext::GetInstance()->m_nStyle == 1 ? QColor(157, 156, 155) : QColor(57, 56, 55);
}

void CScheduleBar::mousePressEvent(QMouseEvent *event)
{
    const int s = SlotWidth();
    // Only a left press on a bound bar with room for slots starts a drag.
    if (event->button() != Qt::LeftButton || !IsBound() || s == 0)
        return;
    const int x = event->pos().x();
    m_bPressed = true;
    // Fixed for the whole drag, so one drag either paints or erases.
    m_bAddMode = !IsCovered(x);
    m_nPressX = std::min(std::max(x, m_nLeft), m_nLeft + m_nSlots * s);
    ApplySpan(x);
}

void CScheduleBar::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->pos().x();
    const int s = SlotWidth();
    if (m_bPressed) {
        // Nothing is applied until the pointer has moved a full slot away from the press point.
        if (s > 0 && std::abs(m_nPressX - x) >= s)
            ApplySpan(x);
        return;
    }
    const QString dir = CAppContext::GetInstance()->m_strResourceDir;
    setCursor(PictureCursor(
        dir + (IsCovered(x) ? QStringLiteral("/RecordPlan/erase.ico") : QStringLiteral("/RecordPlan/draw.png"))));
}

void CScheduleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_bPressed)
        return;
    const int x = event->pos().x();
    const int s = SlotWidth();
    if (s > 0 && std::abs(m_nPressX - x) >= s)
        ApplySpan(x);
    m_bPressed = false;
}

void CScheduleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}
