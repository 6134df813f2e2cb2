#include "pages/events/CScheduleBar.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "widgets/CInformation.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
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

int CScheduleBar::SlotWidth() const
{
    return std::max(0, (width() - m_nLeft) / m_nSlots);
}

void CScheduleBar::RefuseSpan()
{
    m_bPressed = false;
    CInformation box;
    box.setText(CInitLanguage::GetInstance()->translate(
        QStringLiteral("RecordPlan.The Period amount shall not be more than 6!")));
    box.exec();
}

void CScheduleBar::DrawRuler(QPainter &painter, int halfHour, int baseY) const
{
    const QColor text = CAppContext::GetInstance()->m_nStyle == 1 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    for (int i = 0; i <= 48; ++i) {
        const int x = m_nLeft + halfHour * i;
        painter.setPen(QColor(0, 0, 0));
        painter.drawLine(x, baseY - (i % 2 == 0 ? 10 : 5), x, baseY);
        if (i % 2 == 0) {
            painter.setPen(text);
            painter.drawText(QRect(x - 10, 0, 20, baseY - 10), Qt::AlignCenter, QString::number(i / 2));
        }
    }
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
    if (event->button() != Qt::LeftButton || !IsBound() || s == 0)
        return;
    const int x = event->pos().x();
    m_bPressed = true;
    m_bAddMode = !IsCovered(x);
    m_nPressX = std::min(std::max(x, m_nLeft), m_nLeft + m_nSlots * s);
    ApplySpan(x);
}

void CScheduleBar::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->pos().x();
    const int s = SlotWidth();
    if (m_bPressed) {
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
