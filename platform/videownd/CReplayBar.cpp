/*
 * A replay control strip with a pause toggle, a seek slider in per mille and a close button. When
 * the bar is wide enough, a clock reading is drawn between the slider and the close button.
 * Playback pushes its position in through SetPosition, and the operator's actions go out through
 * sig_pause, sig_seek and sig_close. resizeEvent and paintEvent use the same width threshold, so
 * the time column is reserved exactly when it is drawn.
 */
#include "platform/videownd/CReplayBar.h"

#include <QDateTime>
#include <QPainter>

#include "platform/videownd/CVideoSlider.h"
#include "platform/videownd/CVideoWndButton.h"
#include "platform/videownd/VideoWndGlyph.h"
#include "platform/videownd/VideoWndSkin.h"
#include "platform/videownd/VideoWndText.h"
#include "platform/videownd/VideoWndTypes.h"

namespace {
constexpr int kReplayButton = 18;
constexpr int kTimeWidth = 58;
}

CReplayBar::CReplayBar(const VideoWndSkin *skin, QWidget *parent) : QWidget(parent), m_skin(skin)
{
    m_pause = new CVideoWndButton(Btn_Pause, skin, kReplayButton, this);
    m_pause->setObjectName(QStringLiteral("replayPause"));
    m_pause->setToolTip(VideoWndText::Get("Pause"));
    m_slider = new CVideoSlider(skin, this);
    m_slider->setObjectName(QStringLiteral("replaySlider"));
    // The slider works in per mille of the replayed span: 0..1000.
    m_slider->setRange(0, 1000);
    m_close = new CVideoWndButton(VideoWndGlyph::AlarmClose, skin, kReplayButton, this);
    m_close->setObjectName(QStringLiteral("replayClose"));
    m_close->setToolTip(VideoWndText::Get("Close instant replay"));

    // The tooltip names the action a click will take next. The signal carries the new paused
    // state.
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        m_paused = !m_paused;
        m_pause->SetState(m_paused ? 1 : 0);
        m_pause->setToolTip(VideoWndText::Get(m_paused ? "Resume" : "Pause"));
        emit sig_pause(m_paused);
    });
    connect(m_close, &QAbstractButton::clicked, this, &CReplayBar::sig_close);
    // A seek is reported only when the slider is let go, not for each value during a drag.
    connect(m_slider, &QAbstractSlider::sliderReleased, this, [this] { emit sig_seek(m_slider->value()); });
}

void CReplayBar::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    m_pause->SetSkin(skin);
    m_slider->SetSkin(skin);
    m_close->SetSkin(skin);
    update();
}

// Returns to the unpaused, start-of-span state without emitting sig_pause or sig_seek.
void CReplayBar::Reset()
{
    m_paused = false;
    m_pause->SetState(0);
    m_pause->setToolTip(VideoWndText::Get("Pause"));
    m_slider->setValue(0);
    m_time.clear();
    update();
}

void CReplayBar::SetPosition(int permille, long time)
{
    // While the operator holds the slider, playback updates are dropped so they cannot pull the
    // handle away from the drag; the time text is not updated either.
    if (m_slider->isSliderDown())
        return;
    m_slider->setValue(permille);
    // `time` is in seconds since 1970 and is shown as local hh:mm:ss. Zero or less clears the
    // text.
    m_time = time > 0 ? QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("hh:mm:ss")) : QString();
    update();
}

int CReplayBar::Position() const
{
    return m_slider->value();
}

void CReplayBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int y = (height() - kReplayButton) / 2;
    m_pause->move(2, y);
    m_close->move(width() - kReplayButton - 2, y);
    // The time column is reserved only above 174 pixels. For example, at 400 pixels the slider
    // starts at 22 and ends at 400 - 18 - 4 - 58 = 320, so it is 298 wide.
    const bool roomForTime = width() > 3 * kTimeWidth;
    const int sliderRight = width() - kReplayButton - 4 - (roomForTime ? kTimeWidth : 0);
    // The width is clamped to 0 so a very narrow bar gives no negative geometry.
    m_slider->setGeometry(kReplayButton + 4, (height() - 16) / 2, std::max(0, sliderRight - kReplayButton - 4), 16);
}

void CReplayBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_skin->titleBackground);
    // This is the same threshold as resizeEvent. Below it the slider reaches the close button and
    // there is no gap for the text.
    if (width() <= 3 * kTimeWidth || m_time.isEmpty())
        return;
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(m_skin->titleText);
    // The text box starts where resizeEvent ends the slider and is kTimeWidth wide.
    p.drawText(QRect(width() - kReplayButton - 4 - kTimeWidth, 0, kTimeWidth, height()), Qt::AlignCenter, m_time);
}
