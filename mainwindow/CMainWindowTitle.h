#pragma once

#include "mainwindow/CTitleStrip.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class CMyLabel;
class CPUandRAM;
class CTabWindowBase;
class NewPlayer;
class QMouseEvent;
class QPainter;

// The main window's painted title strip as state: the element under the cursor, the drag of the
// window by its strip, the maximised state, the clock, and the resource gauge under its icon with
// its warnings. The window's mouse, paint and resize handlers hand their events here; the strip's
// commands that are the window's own come back as signals. A child of the window; GUI thread only.
class CMainWindowTitle : public QObject
{
    Q_OBJECT
public:
    // Makes the clock label; `player` pauses its drawing while the window changes size.
    CMainWindowTitle(CTabWindowBase *window, NewPlayer *player);
    // Deletes the gauge: the window deletes its title strip after the release.
    ~CMainWindowTitle() override;

    CTitleStrip Strip() const;
    // The element under the cursor (CTitleStrip::Button).
    int HoveredButton() const { return m_nHovered; }
    bool IsMaximised() const;
    bool IsDraggingStrip() const { return m_bDragging; }
    CMyLabel *TimeLabel() const { return m_pTimeLabel; }
    QString ClockText() const { return m_strTime; }
    CPUandRAM *ResourceGauge() const { return m_pGauge; }
    bool IsGaugeAlarm() const { return m_bGaugeAlarm; }
    bool IsResourceWarningEnabled() const { return m_bResourceWarning; }

    // The gauge, a child of the window, made once the window's dialogs exist.
    CPUandRAM *AddResourceGauge();
    // The gauge under the strip's gauge icon; with the keyboard focus when pressed.
    void ShowResourceGauge(bool focus);
    void SetGaugeAlarm(bool alarm);
    // The gauge's warning of a full memory (true) or processor, while warnings are enabled.
    void WarnResources(bool memory);
    void UpdateClock();

    // The window's event handlers hand their events on. A move that drags the window is used up.
    void Press(QMouseEvent *event);
    bool Move(QMouseEvent *event);
    void Release();
    void Leave();
    void Paint(QPainter &painter) const;
    void PlaceClock();

signals:
    void sig_CloseClicked();
    void sig_TabListClicked();
    void sig_AddTabClicked();
    void sig_SettingsClicked();
    void sig_UserClicked(const QPoint &globalPos);

private slots:
    // The warning's "No longer remind" button.
    void slot_hintbutton_click();

private:
    void PressButton(int button);
    void SetHoveredButton(int button);
    void ShowButtonTip(int button);
    void ToggleMaximised();

    CTabWindowBase *m_pWindow;
    NewPlayer *m_pPlayer;
    QString m_strTime;
    CMyLabel *m_pTimeLabel = nullptr; // a child of the window
    CPUandRAM *m_pGauge = nullptr;    // a child of the window, deleted with this
    int m_nHovered = 0;
    bool m_bDragging = false;
    QPoint m_pressPos;
    bool m_bGaugeAlarm = false;
    bool m_bResourceWarning = true;
};
