#pragma once

#include <QList>
#include <QMap>
#include <QWidget>

#include "platform/videownd/VideoWndTypes.h"

class CVideoSlider;
class CVideoWndButton;
class QHBoxLayout;
class QLabel;
struct VideoWndSkin;

// The strip under the windows: layout choice, the widgets the page hands over, and the buttons
// that act on the active window (playback controls, save view, volume, full screen).
class CVideoToolStrip : public QWidget
{
    Q_OBJECT
public:
    CVideoToolStrip(_WND_TYPE type, int windowCount, const VideoWndSkin *skin, QWidget *parent);

    static constexpr int kHeight = 30;

    void SetSkin(const VideoWndSkin *skin);
    void SetLayoutChecked(int count);
    // Buttons of the strip that stand for a window button (playback controls); -1 disables.
    void SetButtonState(int type, int state);
    int ButtonState(int type) const;
    CVideoWndButton *Button(int type) const { return m_buttons.value(type); }
    CVideoWndButton *LayoutButton(int count) const { return m_layouts.value(count); }
    void SetVolume(int volume);
    int Volume() const;
    void SetVolumeEnabled(bool enabled);
    void SetSpeedText(const QString &text);
    void SetFullScreen(bool full);

    // The page's widgets sit right-aligned; each added one goes in front of the earlier ones, so
    // a label handed over after its field stands before it. insertWidget counts from the left.
    void AddPageWidget(QWidget *widget);
    void InsertPageWidget(int position, QWidget *widget);

signals:
    void sig_layout(int count);
    void sig_button(int type);
    void sig_volume(int volume);
    void sig_fullScreen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CVideoWndButton *AddButton(QHBoxLayout *layout, int glyph, int type, const QString &tip);
    void AddLayouts(QHBoxLayout *layout, _WND_TYPE type, int windowCount);
    void AddVolume(QHBoxLayout *layout);
    void AddSeparator(QHBoxLayout *layout);

    const VideoWndSkin *m_skin;
    QMap<int, CVideoWndButton *> m_buttons;
    QMap<int, CVideoWndButton *> m_layouts;
    QList<QWidget *> m_separators;
    QHBoxLayout *m_pageLayout = nullptr;
    CVideoSlider *m_volume = nullptr;
    CVideoWndButton *m_volumeIcon = nullptr;
    CVideoWndButton *m_full = nullptr;
    QLabel *m_speed = nullptr;
};
