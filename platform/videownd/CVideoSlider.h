#pragma once

#include <QAbstractSlider>

struct VideoWndSkin;

// A thin horizontal slider drawn in the skin's colours: a click jumps to the pointer, a drag
// follows it, and the release emits sliderReleased with the final value.
class CVideoSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    explicit CVideoSlider(const VideoWndSkin *skin, QWidget *parent = nullptr);
    void SetSkin(const VideoWndSkin *skin);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int ValueAt(int x) const;

    const VideoWndSkin *m_skin;
};
