#pragma once

#include <QDialog>
#include <QPixmap>

#include "widgets/CWindowDrag.h"

class QLabel;
class QSpacerItem;

// The small frameless window near the top-right corner of the desktop, kept on top by the window
// manager and above the main window (its parent) in every state of it, that shows the number of unhandled alarms and blinks while there are any; a double click asks for
// the event page (sig_TabOpen(5, 1), which the main window takes to its tab opening). GUI thread
// only.
class CAlarmEventDialog : public QDialog
{
    Q_OBJECT
public:
    enum { TAB_EVENT = 5 };

    explicit CAlarmEventDialog(QWidget *parent = nullptr);
    ~CAlarmEventDialog() override;

    // The label from the unhandled count; the picture stays as it is.
    void UpdateAlarmCount();
    // Below 100 in decimal, "99+" from 100.
    static QString CountText(int count);

    // Shown once the main window is (CWindowOwner).
    void setVisible(bool visible) override;

    // One tick of the one-second timer, also for tests.
    void Tick();
    QLabel *CountLabel() const { return m_label; }
    bool Blink() const { return m_bBlink; }
    bool Dragging() const { return m_drag.Dragging(); }

signals:
    void sig_TabOpen(int tabType, int value);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    bool m_bBlink = true;
    CWindowDrag m_drag;   // by the top 50 px
    QPixmap m_picture;    // shown while m_bBlink
    QPixmap m_pictureDim; // the other half of the blink
    int m_nTimer = 0;
};
