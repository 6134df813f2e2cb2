/*
 * Square flat button painted from its glyph id, the skin's colours, the state from SetState and a
 * hover flag kept by the enter and leave events. Every setter stores its value and calls update,
 * so the next paint uses it.
 */
#include "platform/videownd/CVideoWndButton.h"

#include <QPainter>

#include "platform/videownd/VideoWndGlyph.h"
#include "platform/videownd/VideoWndSkin.h"
#include "platform/videownd/VideoWndTypes.h"

CVideoWndButton::CVideoWndButton(int glyph, const VideoWndSkin *skin, int side, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_skin(skin), m_side(side)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void CVideoWndButton::SetGlyph(int glyph)
{
    m_glyph = glyph;
    update();
}

void CVideoWndButton::SetState(int state)
{
    m_state = state;
    // State -1 disables the button so it takes no clicks; 0 and 1 both leave it enabled.
    setEnabled(state != -1);
    update();
}

void CVideoWndButton::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    update();
}

QSize CVideoWndButton::sizeHint() const
{
    return QSize(m_side, m_side);
}

void CVideoWndButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = m_state == 1 || isChecked();
    // Layout glyphs also keep the hover fill while on, which marks the current layout.
    if (isEnabled() && (m_hover || isDown() || (on && m_glyph >= VideoWndGlyph::LayoutBase)))
        p.fillRect(rect(), m_skin->buttonHover);
    QColor colour = m_skin->buttonGlyph;
    if (!isEnabled())
        colour = m_skin->buttonGlyphDisabled;
    else if (on)
        colour = m_glyph == Btn_Record ? m_skin->recording : m_skin->buttonChecked;
    // Side 24 gives pad 4 and a 16 x 16 glyph box; below side 12 the pad stays at 2.
    const int pad = std::max(2, m_side / 6);
    VideoWndGlyph::Paint(p, QRectF(rect().adjusted(pad, pad, -pad, -pad)), m_glyph, colour, on);
}

void CVideoWndButton::enterEvent(QEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CVideoWndButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
