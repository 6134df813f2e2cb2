#pragma once

#include <QMap>
#include <QPoint>
#include <QWidget>

#include "platform/videownd/VideoWndTypes.h"

class CReplayBar;
class CVideoPane;
class CVideoTitleBar;
class CVideoWnd;
class QMimeData;
struct VideoWndSkin;

// One window of the grid: a frame around its video pane, the caption bar and the instant-replay
// bar over the pane, and the window's state. Turns mouse work in the window into the grid's
// signals according to the window's mode (plain, mouse PTZ, region zoom, remote control).
class CVideoSubWnd : public QWidget
{
    Q_OBJECT
public:
    // What moves with the picture when two windows exchange their display.
    struct Display
    {
        QString title;
        QString message;
        bool refresh = true;
        int speed = 1024;
        int progress = 0;
        int tourCount = 0;
        bool replayOpen = false;
        int replayPosition = 0;
    };

    static constexpr int kBorder = 2;

    CVideoSubWnd(CVideoWnd *grid, int index, _WND_TYPE type, const VideoWndSkin *skin, QWidget *parent);

    int Index() const { return m_index; }
    CVideoPane *Pane() const { return m_pane; }
    // Made when first shown (a title or remote control; an instant replay): a page of 75 windows
    // would otherwise make and style some 900 widgets that mostly never show.
    CVideoTitleBar *TitleBar() const { return m_title; }
    CReplayBar *ReplayBar() const { return m_replay; }

    void SetSkin(const VideoWndSkin *skin);
    void SetActive(bool active);
    void SetDropTarget(bool on);

    void SetTitle(const QString &title);
    QString Title() const { return m_display.title; }
    void SetMessage(const QString &text);
    void SetRefreshEnabled(bool enabled);
    void SetFunction(int mode);
    int Function() const { return m_function; }
    void SetScale(WndScase scale);
    WndScase Scale() const { return m_scale; }
    void SetRemote(bool on);
    bool Remote() const { return m_remote; }
    void SetTourCount(int count);
    void SetSpeed(int speed);
    int Speed() const { return m_display.speed; }
    static QString SpeedText(int speed);
    void SetProgress(int value);
    int Progress() const { return m_display.progress; }
    void SetVolume(int volume) { m_volume = volume; }
    int Volume() const { return m_volume; }

    // Button states as set (0 off, 1 on, -1 disabled).
    int ButtonState(int type) const { return m_buttons.value(type, 0); }
    void SetButtonState(int type, int state);
    // The state shown: buttons that need video are disabled while the window's tools are off.
    int ShownState(int type) const;
    void SetToolsEnabled(bool tools, bool audio);

    void OpenReplay();
    void CloseReplay();
    bool ReplayOpen() const { return m_display.replayOpen; }
    void SetReplayPosition(int permille, long time);

    // Back to the empty look: caption, message, buttons, bars, speed, remote control.
    void Reset();
    Display GetDisplay() const;
    void SetDisplay(const Display &display);

    QSize VideoSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void Arrange();
    void RefreshButtons();
    void MakeTitleBar();
    void MakeReplayBar();
    QPoint PanePoint(const QPoint &cellPos) const;
    int PtzZone(const QPoint &panePoint) const;
    void UpdatePtzCursor(const QPoint &panePoint);
    void StartWindowDrag();
    bool AcceptsDrag(const QMimeData *data) const;

    CVideoWnd *m_grid;
    const int m_index;
    const _WND_TYPE m_type;
    const VideoWndSkin *m_skin;
    CVideoPane *m_pane;
    CVideoTitleBar *m_title = nullptr;
    CReplayBar *m_replay = nullptr;

    Display m_display;
    QMap<int, int> m_buttons;
    bool m_tools = true;
    bool m_audio = true;
    int m_function = WndFunction_Plain;
    WndScase m_scale = Scase_Full;
    bool m_remote = false;
    int m_volume = 0;
    bool m_active = false;
    bool m_hover = false;
    bool m_dropTarget = false;

    // Mouse work in progress.
    QPoint m_pressPos;
    bool m_dragArmed = false;
    int m_ptzCommand = 0;
    bool m_selecting = false;
    QPoint m_bandFrom;
    QPoint m_bandTo;
};
