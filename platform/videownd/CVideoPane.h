#pragma once

#include <QString>
#include <memory>

#include "platform/ddraw/FrameWindow.h"

class FrameTarget;
struct VideoWndSkin;

// The video surface of one grid window: a frame window that the renderers find by its handle.
// It paints, in the GUI thread, the newest frame (or the empty look while the grid refreshes the
// window itself), then the window's message, speed, tour mark and the rubber band.
class CVideoPane : public FrameWindow
{
    Q_OBJECT
public:
    explicit CVideoPane(const VideoWndSkin *skin, QWidget *parent = nullptr);

    void SetSkin(const VideoWndSkin *skin);
    // True: the window shows its own empty look; false: the renderers' frames (video shown).
    void SetRefreshEnabled(bool enabled);
    bool RefreshEnabled() const { return m_refresh; }
    void SetMessage(const QString &text);
    QString Message() const { return m_message; }
    void SetSpeedText(const QString &text);
    void SetTourCount(int count);
    int TourCount() const { return m_tourCount; }
    // Rubber band of a region selection, in pane coordinates; `show` false hides it.
    void SetBand(bool show, QPoint from, QPoint to);
    // Room kept free at the top and bottom for the title and replay bars, so texts are not hidden.
    void SetReservedMargins(int top, int bottom);

    // Size of the picture part behind the newest frame; empty before the first frame.
    QSize SourceSize() const;

signals:
    // The picture size changed: a window keeping the picture's proportions lays itself out again.
    void sig_sourceSizeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintIdle(QPainter &painter);
    void PaintOverlays(QPainter &painter);

    const VideoWndSkin *m_skin;
    std::shared_ptr<FrameTarget> m_target;
    bool m_refresh = true;
    QString m_message;
    QString m_speed;
    int m_tourCount = 0;
    bool m_band = false;
    QPoint m_bandFrom;
    QPoint m_bandTo;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    QSize m_lastSource;
};
