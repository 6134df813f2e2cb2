/*
 * Draws a window's caption strip and lays its buttons out from the right edge. The constructor
 * makes one button per glyph, plus a hidden remote-control exit button, and turns each click into
 * sig_clicked with the button's type or into sig_remoteExit. SetButtonsShown, SetRemoteShown and
 * every resize call Arrange. Arrange places the visible buttons and records in m_textRight where
 * the title must stop. paintEvent then elides the title into the space left of that point.
 */
#include "platform/videownd/CVideoTitleBar.h"

#include <QPainter>
#include <QVariant>

#include "platform/videownd/CVideoWndButton.h"
#include "platform/videownd/VideoWndGlyph.h"
#include "platform/videownd/VideoWndSkin.h"
#include "platform/videownd/VideoWndText.h"
#include "platform/videownd/VideoWndTypes.h"

namespace {
constexpr int kButton = 18;

// Tool tip for a glyph; a glyph not listed gets an empty string, so no tip shows.
QString tipOf(int glyph)
{
    switch (glyph) {
    case Btn_Record: return VideoWndText::Get("Record");
    case Btn_Snapshot: return VideoWndText::Get("Snapshot");
    case Btn_Sound: return VideoWndText::Get("Sound");
    case Btn_Replay: return VideoWndText::Get("Instant replay");
    case Btn_Zoom: return VideoWndText::Get("Region zoom");
    case Btn_Close: return VideoWndText::Get("Close video");
    case VideoWndGlyph::AlarmClose: return VideoWndText::Get("Close");
    default: return QString();
    }
}
}

CVideoTitleBar::CVideoTitleBar(const QList<int> &buttons, const VideoWndSkin *skin, QWidget *parent)
    : QWidget(parent), m_skin(skin)
{
    for (int glyph : buttons) {
        auto *b = new CVideoWndButton(glyph, skin, kButton, this);
        // The alarm grid's close button is button 0.
        const int type = glyph == VideoWndGlyph::AlarmClose ? Btn_Stop : glyph;
        b->setObjectName(QStringLiteral("wndBtn_%1").arg(type));
        // Button() searches on this property, so Button(Btn_Stop) finds the alarm close button.
        b->setProperty("btnType", type);
        b->setToolTip(tipOf(glyph));
        connect(b, &QAbstractButton::clicked, this, [this, type] { emit sig_clicked(type); });
        m_buttons.append(b);
    }
    m_remote = new CVideoWndButton(VideoWndGlyph::RemoteControl, skin, kButton, this);
    m_remote->setObjectName(QStringLiteral("wndBtnRemoteExit"));
    m_remote->setToolTip(VideoWndText::Get("Exit remote control"));
    m_remote->hide();
    connect(m_remote, &QAbstractButton::clicked, this, &CVideoTitleBar::sig_remoteExit);
    // Hides every button that is not on; Arrange runs again from resizeEvent once the bar is
    // sized.
    SetButtonsShown(false);
}

void CVideoTitleBar::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    for (CVideoWndButton *b : m_buttons)
        b->SetSkin(skin);
    m_remote->SetSkin(skin);
    update();
}

void CVideoTitleBar::SetTitle(const QString &title)
{
    m_title = title;
    update();
}

void CVideoTitleBar::SetButtonsShown(bool shown)
{
    m_buttonsShown = shown;
    Arrange();
}

void CVideoTitleBar::SetRemoteShown(bool shown)
{
    m_remoteShown = shown;
    Arrange();
}

// Linear search by the btnType property; null when no button has that type.
CVideoWndButton *CVideoTitleBar::Button(int type) const
{
    for (CVideoWndButton *b : m_buttons)
        if (b->property("btnType").toInt() == type)
            return b;
    return nullptr;
}

void CVideoTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void CVideoTitleBar::Arrange()
{
    // Right to left; a button that would leave the title less than 30 pixels stays hidden.
    int x = width() - 2;
    const int y = (height() - kButton) / 2;
    auto place = [&](CVideoWndButton *b, bool wanted) {
        // x only moves when a button is placed, so the first button that does not fit hides every
        // button left of it. With a width of 100 and every button wanted, the remote button goes
        // at 80, then the others at 61 and 42. The next would leave 23, so it and the rest stay
        // hidden and m_textRight is 41.
        const bool fits = x - kButton >= 30;
        b->setVisible(wanted && fits);
        if (wanted && fits) {
            x -= kButton;
            b->move(x, y);
            x -= 1;
        }
    };
    place(m_remote, m_remoteShown);
    for (int i = m_buttons.size() - 1; i >= 0; --i)
        place(m_buttons[i], m_buttonsShown || m_buttons[i]->State() == 1);
    m_textRight = x;
    update();
}

void CVideoTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_skin->titleBackground);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(m_skin->titleText);
    // The title starts 5 pixels in and stops 2 pixels before the leftmost button; max keeps the
    // width from going negative on a very narrow bar.
    const QRect text(5, 0, std::max(0, m_textRight - 7), height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, text.width()));
}
