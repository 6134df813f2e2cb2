/*
 * Builds the strip under the grid for one kind of grid and relays its clicks as signals. The
 * constructor adds widgets left to right in a fixed order. A playback strip gets transport and
 * window buttons, the speed label, sound and volume, then the page's widget area, then the split
 * buttons and full screen. A live strip gets layout buttons, the page area, save view, volume and
 * full screen. Other kinds get only layout buttons and the page area. Buttons that stand for a
 * window button are kept in m_buttons by type, so CVideoWnd can mirror the active window through
 * SetButtonState and SetVolume.
 */
#include "platform/videownd/CVideoToolStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariant>

#include "platform/videownd/CVideoSlider.h"
#include "platform/videownd/CVideoWndButton.h"
#include "platform/videownd/VideoWndGlyph.h"
#include "platform/videownd/VideoWndLayout.h"
#include "platform/videownd/VideoWndSkin.h"
#include "platform/videownd/VideoWndText.h"

namespace {
constexpr int kStripButton = 22;

// Playback layouts are the page's business: their buttons are window buttons.
const QMap<int, int> &playbackSplits()
{
    static const QMap<int, int> splits = {
        {1, Btn_Split1}, {4, Btn_Split4}, {6, Btn_Split6}, {8, Btn_Split8}, {9, Btn_Split9}};
    return splits;
}
}

CVideoToolStrip::CVideoToolStrip(_WND_TYPE type, int windowCount, const VideoWndSkin *skin, QWidget *parent)
    : QWidget(parent), m_skin(skin)
{
    setObjectName(QStringLiteral("videoToolStrip"));
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(2);

    if (type == WND_TYPE_PLAYBACK) {
        AddButton(layout, Btn_Stop, Btn_Stop, VideoWndText::Get("Stop"));
        AddButton(layout, Btn_Pause, Btn_Pause, VideoWndText::Get("Pause"));
        AddButton(layout, Btn_Slow, Btn_Slow, VideoWndText::Get("Slower"));
        AddButton(layout, Btn_Fast, Btn_Fast, VideoWndText::Get("Faster"));
        m_speed = new QLabel(this);
        m_speed->setObjectName(QStringLiteral("videoSpeed"));
        m_speed->setMinimumWidth(34);
        m_speed->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_speed);
        AddSeparator(layout);
        AddButton(layout, Btn_Snapshot, Btn_Snapshot, VideoWndText::Get("Snapshot"));
        AddButton(layout, Btn_Clip, Btn_Clip, VideoWndText::Get("Clip"));
        AddButton(layout, Btn_Zoom, Btn_Zoom, VideoWndText::Get("Region zoom"));
        AddButton(layout, Btn_Download, Btn_Download, VideoWndText::Get("Download"));
        AddButton(layout, Btn_OpenFile, Btn_OpenFile, VideoWndText::Get("Open file"));
        AddButton(layout, Btn_Close, Btn_Close, VideoWndText::Get("Close video"));
        AddSeparator(layout);
        AddButton(layout, Btn_Sound, Btn_Sound, VideoWndText::Get("Sound"));
        AddVolume(layout);
        // The stretch pushes the page area and everything after it to the right edge.
        layout->addStretch(1);
    } else {
        AddLayouts(layout, type, windowCount);
        layout->addStretch(1);
    }

    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("videoPageWidgets"));
    m_pageLayout = new QHBoxLayout(page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(6);
    layout->addWidget(page);

    if (type == WND_TYPE_PLAYBACK) {
        AddSeparator(layout);
        AddLayouts(layout, type, windowCount);
    }
    if (type == WND_TYPE_LIVE) {
        AddSeparator(layout);
        AddButton(layout, Btn_SaveView, Btn_SaveView, VideoWndText::Get("Save view"));
        // Type -1 keeps this icon out of m_buttons and sig_button; it only marks the volume slider
        // and is disabled so it takes no clicks.
        m_volumeIcon = AddButton(layout, VideoWndGlyph::Volume, -1, VideoWndText::Get("Volume"));
        m_volumeIcon->setEnabled(false);
        AddVolume(layout);
    }
    if (type == WND_TYPE_LIVE || type == WND_TYPE_PLAYBACK) {
        // Also type -1, so its click is wired by hand to sig_fullScreen instead of sig_button.
        m_full = AddButton(layout, VideoWndGlyph::FullScreen, -1, VideoWndText::Get("Full screen"));
        m_full->setObjectName(QStringLiteral("stripFullScreen"));
        connect(m_full, &QAbstractButton::clicked, this, &CVideoToolStrip::sig_fullScreen);
    }
    // Applied last because the separators and the speed label take their colours only in SetSkin.
    SetSkin(skin);
}

CVideoWndButton *CVideoToolStrip::AddButton(QHBoxLayout *layout, int glyph, int type, const QString &tip)
{
    auto *b = new CVideoWndButton(glyph, m_skin, kStripButton, this);
    b->setToolTip(tip);
    layout->addWidget(b);
    // Only typed buttons are registered and emit sig_button; a second button of the same type
    // replaces the first in m_buttons.
    if (type >= 0) {
        b->setObjectName(QStringLiteral("stripBtn_%1").arg(type));
        b->setProperty("btnType", type);
        m_buttons.insert(type, b);
        connect(b, &QAbstractButton::clicked, this, [this, type] { emit sig_button(type); });
    }
    return b;
}

void CVideoToolStrip::AddLayouts(QHBoxLayout *layout, _WND_TYPE type, int windowCount)
{
    const bool playback = type == WND_TYPE_PLAYBACK;
    const QList<int> counts = playback ? playbackSplits().keys() : VideoWndLayout::StandardCounts().toList();
    for (int count : counts) {
        // Skips layouts that need more windows than the grid has; a playback grid of 4 windows
        // gets only the 1 and 4 buttons.
        if (count > windowCount)
            continue;
        auto *b = new CVideoWndButton(VideoWndGlyph::LayoutBase + count, m_skin, kStripButton, this);
        b->setObjectName(QStringLiteral("stripLayout_%1").arg(count));
        b->setToolTip(VideoWndText::Get("%1 windows").arg(count));
        layout->addWidget(b);
        m_layouts.insert(count, b);
        // Playback layout buttons emit sig_button with the split type, which CVideoWnd passes on
        // as a window button click for the page to act on. Other grids emit sig_layout, which the
        // grid applies itself through SetShowWndNo.
        if (playback) {
            const int split = playbackSplits().value(count);
            connect(b, &QAbstractButton::clicked, this, [this, split] { emit sig_button(split); });
        } else {
            connect(b, &QAbstractButton::clicked, this, [this, count] { emit sig_layout(count); });
        }
    }
}

void CVideoToolStrip::AddVolume(QHBoxLayout *layout)
{
    m_volume = new CVideoSlider(m_skin, this);
    m_volume->setObjectName(QStringLiteral("stripVolume"));
    // Range 0 to 10, the same range CVideoWnd::SetVoiceValue clamps to.
    m_volume->setRange(0, 10);
    m_volume->setFixedWidth(80);
    m_volume->setToolTip(VideoWndText::Get("Volume"));
    layout->addWidget(m_volume);
    // sliderMoved fires only on a user drag, so values set through SetVolume do not echo back as
    // sig_volume.
    connect(m_volume, &QAbstractSlider::sliderMoved, this, &CVideoToolStrip::sig_volume);
}

void CVideoToolStrip::AddSeparator(QHBoxLayout *layout)
{
    auto *line = new QWidget(this);
    line->setFixedSize(1, 16);
    // Needed so the line paints its palette's Window colour, which SetSkin sets to the strip
    // border colour.
    line->setAutoFillBackground(true);
    layout->addSpacing(4);
    layout->addWidget(line);
    layout->addSpacing(4);
    m_separators.append(line);
}

void CVideoToolStrip::SetSkin(const VideoWndSkin *skin)
{
    m_skin = skin;
    // findChildren also reaches the layout buttons and the untyped buttons, which m_buttons does
    // not hold.
    for (CVideoWndButton *b : findChildren<CVideoWndButton *>())
        b->SetSkin(skin);
    if (m_volume)
        m_volume->SetSkin(skin);
    for (QWidget *line : m_separators) {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, skin->stripBorder);
        line->setPalette(pal);
    }
    if (m_speed)
        m_speed->setStyleSheet(
            QStringLiteral("QLabel{color:%1;background:transparent;font-weight:bold;font-size:12px;}")
                .arg(skin->stripText.name()));
    update();
}

void CVideoToolStrip::SetLayoutChecked(int count)
{
    for (auto it = m_layouts.begin(); it != m_layouts.end(); ++it)
        it.value()->SetState(it.key() == count ? 1 : 0);
}

void CVideoToolStrip::SetButtonState(int type, int state)
{
    // Unknown types give null from value() and are ignored; ButtonState likewise reports 0 for
    // them.
    if (CVideoWndButton *b = m_buttons.value(type))
        b->SetState(state);
}

int CVideoToolStrip::ButtonState(int type) const
{
    const CVideoWndButton *b = m_buttons.value(type);
    return b ? b->State() : 0;
}

void CVideoToolStrip::SetVolume(int volume)
{
    // Skipped while the user holds the slider, so the thumb is not pulled back mid-drag.
    if (m_volume && !m_volume->isSliderDown())
        m_volume->setValue(volume);
}

int CVideoToolStrip::Volume() const
{
    return m_volume ? m_volume->value() : 0;
}

void CVideoToolStrip::SetVolumeEnabled(bool enabled)
{
    if (m_volume)
        m_volume->setEnabled(enabled);
}

void CVideoToolStrip::SetSpeedText(const QString &text)
{
    // Only a playback strip has the speed label.
    if (m_speed)
        m_speed->setText(text);
}

void CVideoToolStrip::SetFullScreen(bool full)
{
    // Only live and playback strips have this button.
    if (!m_full)
        return;
    m_full->SetGlyph(full ? VideoWndGlyph::ExitFullScreen : VideoWndGlyph::FullScreen);
    m_full->setToolTip(VideoWndText::Get(full ? "Exit full screen" : "Full screen"));
}

void CVideoToolStrip::AddPageWidget(QWidget *widget)
{
    // Index 0 puts each new widget in front of those added before it.
    if (widget)
        m_pageLayout->insertWidget(0, widget);
}

void CVideoToolStrip::InsertPageWidget(int position, QWidget *widget)
{
    if (widget)
        m_pageLayout->insertWidget(std::min(std::max(0, position), m_pageLayout->count()), widget);
}

void CVideoToolStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Background first, then a one-pixel border line along the top edge.
    p.fillRect(rect(), m_skin->stripBackground);
    p.setPen(m_skin->stripBorder);
    p.drawLine(0, 0, width(), 0);
}
