#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

class FrameTarget;

// The drawing surface of one video window: paints the newest frame of its frame buffer and the
// overlays. Renderers reach it only through its handle (FrameWindowTable), never through the widget.
class FrameWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FrameWindow(QWidget *parent = nullptr);
    ~FrameWindow() override;

    intptr_t Handle() const;
    QImage CurrentFrame() const;
    // The window shows black until a renderer draws again.
    void ClearFrame();

    // The frame window of a window object: the object itself or its first frame-window child.
    static FrameWindow *FromObject(QObject *object);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PublishGeometry();

    std::shared_ptr<FrameTarget> m_target;
    QPointer<QWidget> m_watchedTop;
};
