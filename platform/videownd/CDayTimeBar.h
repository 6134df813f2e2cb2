#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

struct VideoWndSkin;

// One day from 00:00:00 to 24:00:00 with the recorded seconds in their colours, hour marks and a
// cursor. A click or drag moves the cursor; the release and a double click are reported.
class CDayTimeBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSeconds = 86400;

    explicit CDayTimeBar(const VideoWndSkin *skin, QWidget *parent = nullptr);

    void SetSkin(const VideoWndSkin *skin);
    // 86400 colours (QRgb); a colour that is not opaque marks a second without recording.
    // Copied, so the caller may reuse its array.
    void SetColours(const unsigned int *colours);
    // Ignored while the operator drags the cursor.
    void SetCursorTime(int hour, int minute, int second);
    int SelectedSecond() const { return m_selected; }

    QSize sizeHint() const override;

signals:
    void sig_released();
    void sig_doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect Track() const;
    int SecondAt(int x) const;
    void RebuildStrip();

    const VideoWndSkin *m_skin;
    std::vector<unsigned int> m_colours;
    QImage m_strip; // one pixel per column of the track
    int m_selected = 0;
    bool m_dragging = false;
};
