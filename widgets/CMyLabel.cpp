/*
 * Paints the stored caption centred in the widget, in a fixed font, with a colour chosen by the
 * application style.
 */
#include "widgets/CMyLabel.h"

#include "app/CAppContext.h"

#include <QPainter>

CMyLabel::CMyLabel(QWidget *parent) : QWidget(parent)
{
}

void CMyLabel::setText(const QString &text)
{
    m_text = text;
    repaint();
}

void CMyLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font(QStringLiteral("微软雅黑"));
    painter.setFont(font);
    // Style 1 draws light grey text; any other style draws dark grey.
    painter.setPen(CAppContext::GetInstance()->m_nStyle == 1 ? QColor(220, 220, 220) : QColor(33, 33, 33));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
