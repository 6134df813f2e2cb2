#pragma once

#include <QWidget>

class CVideoSlider;
class CVideoWndButton;
struct VideoWndSkin;

// The instant-replay bar over the bottom of a live window: pause or resume, the position in the
// replayed span (per mille), the picture time, and close.
class CReplayBar : public QWidget
{
    Q_OBJECT
public:
    CReplayBar(const VideoWndSkin *skin, QWidget *parent);

    static constexpr int kHeight = 22;

    void SetSkin(const VideoWndSkin *skin);
    // Back to playing at the start, without a time.
    void Reset();
    // Ignored while the operator holds the slider.
    void SetPosition(int permille, long time);
    int Position() const;
    bool Paused() const { return m_paused; }

signals:
    void sig_pause(bool paused);
    void sig_close();
    void sig_seek(int permille);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const VideoWndSkin *m_skin;
    CVideoWndButton *m_pause;
    CVideoSlider *m_slider;
    CVideoWndButton *m_close;
    QString m_time;
    bool m_paused = false;
};
