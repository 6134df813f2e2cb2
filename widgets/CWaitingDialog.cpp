/*
 * Animates the busy indicator from one timer: start and stop own that timer, each tick turns the
 * pattern 30 degrees and repaints, and paintEvent draws the bars from barGeometry while the timer
 * runs or showWhenStopped is set.
 */
#include "widgets/CWaitingDialog.h"

#include "widgets/CWindowOwner.h"

#include <QPainter>
#include <QTimerEvent>

// Sizes follow the smaller side; for 100 x 60, side 60 gives outer 29, inner 11, length 18, width
// 5 (18 x 0.3), radius 2 and x -2, truncation going toward zero.
CWaitingDialog::BarGeometry CWaitingDialog::barGeometry(int width, int height)
{
    const int side = qMin(width, height);
    BarGeometry g;
    g.outer = static_cast<int>((side - 1) * 0.5);
    g.inner = static_cast<int>((side - 1) * 0.5 * 0.4);
    g.length = g.outer - g.inner;
    g.width = static_cast<int>(g.length * (side > 32 ? 0.3 : 0.35));
    g.radius = g.width / 2;
    g.x = static_cast<int>(-g.width * 0.5);
    return g;
}

CWaitingDialog::CWaitingDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

CWaitingDialog::~CWaitingDialog() = default;

void CWaitingDialog::setVisible(bool visible)
{
    // False means the window waits for its owner to show, so the dialog's own show is skipped.
    if (CWindowOwner::Prepare(this, visible))
        QDialog::setVisible(visible);
}

void CWaitingDialog::start()
{
    angle = 0;
    // A running timer is kept, so a second start only rewinds the angle.
    if (timerId == -1)
        timerId = startTimer(delay);
}

void CWaitingDialog::stop()
{
    if (timerId != -1)
        killTimer(timerId);
    timerId = -1;
    // Repaints so the bars vanish unless showWhenStopped keeps them.
    update();
}

void CWaitingDialog::setShowWhenStopped(bool show)
{
    showWhenStopped = show;
    update();
}

void CWaitingDialog::setAnimationDelay(int newDelay)
{
    const bool running = timerId != -1;
    if (running)
        killTimer(timerId);
    delay = newDelay;
    // A stopped indicator only stores the interval; a running one restarts with it.
    timerId = running ? startTimer(delay) : -1;
}

bool CWaitingDialog::isAnimated() const
{
    return timerId != -1;
}

int CWaitingDialog::animationDelay() const
{
    return delay;
}

bool CWaitingDialog::isShowWhenStopped() const
{
    return showWhenStopped;
}

void CWaitingDialog::timerEvent(QTimerEvent *)
{
    // Twelve steps of 30 degrees bring the pattern back to 0.
    angle = (angle + 30) % 360;
    update();
}

void CWaitingDialog::paintEvent(QPaintEvent *event)
{
    if (isAnimated() || showWhenStopped) {
        const BarGeometry g = barGeometry(width(), height());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            QColor color(Qt::black);
            color.setAlphaF(1.0 - i / 12.0);
            painter.setBrush(color);
            painter.save();
            painter.translate(rect().center());
            // Bar i trails the lead bar by 30 i degrees; before rotation its rectangle spans from
            // -outer up to -inner above the centre.
            painter.rotate(angle - 30 * i);
            painter.drawRoundedRect(QRect(g.x, -(g.inner + g.length), g.width, g.length), g.radius, g.radius,
                                    Qt::AbsoluteSize);
            painter.restore();
        }
    }
    QDialog::paintEvent(event);
}
