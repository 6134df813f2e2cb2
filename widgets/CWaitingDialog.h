#pragma once

#include <QDialog>

// The spinning busy indicator a page places inside itself: twelve rounded black bars in a circle,
// each one twelfth more transparent than the one before; the pattern turns one bar (30 degrees)
// per tick. A child widget when given a parent. GUI thread only.
class CWaitingDialog : public QDialog
{
    Q_OBJECT
public:
    // Where the bars go for a widget of a given size (integer pixels, truncated as painted).
    struct BarGeometry
    {
        int outer = 0;
        int inner = 0;
        int length = 0;
        int width = 0;
        int radius = 0;
        int x = 0; // left edge of a bar, relative to the centre
    };
    static BarGeometry barGeometry(int width, int height);

    explicit CWaitingDialog(QWidget *parent = nullptr);
    ~CWaitingDialog() override;

    void start();
    void stop();
    void setShowWhenStopped(bool show);
    void setAnimationDelay(int delay);
    bool isAnimated() const;
    int animationDelay() const;
    bool isShowWhenStopped() const;
    // Without a parent it is a window of its own, kept above the window it belongs to (CWindowOwner).
    void setVisible(bool visible) override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int angle = 0;
    int timerId = -1;
    int delay = 40;
    bool showWhenStopped = false;
};
