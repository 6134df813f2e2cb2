#pragma once

#include <QPoint>
#include <QVector>
#include <QWidget>
#include <cstdint>

#include "platform/ddraw/FrameWindow.h"
#include "platform/videownd/VideoWndTypes.h"

class CDayTimeBar;
class CVideoSlider;
class CVideoSubWnd;
class CVideoToolStrip;
class QMimeData;
class QTreeWidgetItem;
struct VideoWndSkin;

// The grid of video windows of the live, alarm, playback and preview pages. Each window holds a
// frame window (GetHWND) that the renderers draw into by its handle from any thread; the grid
// paints frames, captions, messages, marks and bars in the GUI thread. Windows are numbered from
// 0; the first ShowWndNo() of them are shown, and the active window is always one of those.
// Everything here runs in the GUI thread.
class CVideoWnd : public QWidget
{
    Q_OBJECT
public:
    // Once, before any grid exists: the program's language file, for the grid's tool tips.
    static void SetLanguageFile(const QString &languageFile);
    // The skin of grids made from now on: 1 dark, any other value light (CAppContext's style).
    static void SetSkin(int style);
    static int Skin();
    // How the dragged item is read from a tree's payload; see VideoWndDrag.
    using TreeItemReader = QTreeWidgetItem *(*)(const QMimeData *data, QObject *source);
    static void SetTreeItemReader(TreeItemReader reader);

    // count windows of the given kind; the page places the grid at cell (0,0) of a grid layout.
    CVideoWnd(QWidget *parent, _WND_TYPE type, int count);
    ~CVideoWnd() override;

    _WND_TYPE WndType() const { return m_type; }
    int WndCount() const { return m_windows.size(); }

    // The frame window of window i (null outside the grid); its Handle() is the window handle
    // that renderers draw into (use it where a native window id was taken).
    FrameWindow *GetHWND(int i) const;
    intptr_t GetWndHandle(int i) const;

    // Layout. A playback grid shows the n windows around its active window (window 5 alone in a
    // layout of 1, windows 4 to 7 in a layout of 4); the other grids show the first n.
    void SetShowWndNo(int n);
    int ShowWndNo() const { return m_shown; }
    void GetShowMode(__WND_SHOW_MODE &mode) const;
    // The layout as the pair (a, b) that slot_changePageNo(int,int) takes back: a the window count
    // shown, b reserved (0). Saved as 10 * a + b.
    void GetPageNo(int &a, int &b) const;
    void SetActiveWnd(int i);
    int activeWndNo() const { return m_active; }
    int EnlargedWnd() const { return m_enlarged; }

    // Per window.
    void SetTitle(int i, const QString &text);
    QString Title(int i) const;
    void setAlarm(int i, const QString &text);
    void clearText();
    void SetMessage(int i, const QString &text);
    QString Message(int i) const;
    void ResetWnd(int i);
    void EnableRefresh(int i, bool enable);
    bool RefreshEnabled(int i) const;
    void SetFunctionParam(int i, int mode);
    int FunctionParam(int i) const;
    void setScaseType(WndScase scale, int i);
    WndScase getScaseType(int i) const;
    void setMousMsg(int i, bool on);
    bool mousMsg(int i) const;
    void GetWindowRect(int i, int &width, int &height) const;
    void ExchangeDisplay(int a, int b);
    void setTour(int i, int count);
    int Tour(int i) const;
    void OpenPlayBackSlider(int i);
    void ClosePlayBackSlider(int i);
    void SetPlayBackSliderPos(int i, int permille, long time);

    // Buttons: state 0 off, 1 on, -1 disabled.
    void SetWndBtnState(int i, Btn_type_EX type, int state);
    int GetWndBtnState(int i, Btn_type_EX type) const;
    void SetBtnCheck(int i, Btn_type_EX type, bool check);
    void setBtnCheck(int i, Btn_type_EX type);
    bool btncheck(int i, Btn_type_EX type) const;
    // Buttons of the active window that need video, and its sound buttons when audio is true.
    void SetToolBtnEnable(bool enable, bool audio);

    // Whole grid.
    void ChangeFull(bool full);
    bool isFull() const { return m_full; }
    // Volume 0..10 shown for window i; -1: for every window.
    void SetVoiceValue(int i, int volume);
    int VoiceValue(int i) const;
    void addWidget(QWidget *widget);
    void insertWidget(int position, QWidget *widget);

    // Playback.
    void SetSpeedInfo(int i, int speed);
    void SetProgressValue(int i, int value);
    int ProgressValue(int i) const;
    void ChangePlaybackViewType(PlaybackViewType type);
    PlaybackViewType playbackViewType() const { return m_viewType; }
    // 86400 colours of the day bar, copied.
    void SetTimerPeriod(const unsigned int *colours);
    // Hour, minute and second chosen on the day bar; the last three are reserved and set to 0.
    void GetSelectedTime(short &hour, short &minute, short &second, short &r1, short &r2, short &r3) const;
    void SetTimerSliderPose(short &hour, short &minute, short &second);

signals:
    void sig_activeWnd(int index);
    void sig_Activechangebefor(int oldIndex);
    void sig_OnRightMouseClick(int index);
    void sig_DbClickWnd(int index);
    void sig_OnWndBtnClick(int index, Btn_type_EX type);
    void sig_SendPtzCommand(int wnd, int cmd, int type);
    void sig_RectanglePoint(int index, QPoint start, QPoint end);
    void sig_SelectRegion(int index, QPoint start, QPoint end);
    void sig_ChangeWnd(int src, int dst);
    void sig_wndNumberChanged(int count);
    void sig_VoiceChanged(int index, int volume);
    void sig_sendMouseMsg(int mouseType, int downUp, QPoint point);
    void sig_DragEvent(QTreeWidgetItem *item, int index);
    void sig_btnStopClick(int index, bool pause);
    void sig_btnCloseClick(int index);
    void sig_ReplaySeek(int index, int permille);
    void sig_SliderMoved(int index, int value);
    void sig_TimerSliderReleased(int index);
    void sig_TimerSliderdbClicked(int index);

public slots:
    // The tour runner's window count.
    void slot_changePageNo(int count);
    // The pair of GetPageNo, restored at start-up.
    void slot_changePageNo(int a, int b);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class CVideoSubWnd;
    CVideoSubWnd *Window(int i) const { return i >= 0 && i < m_windows.size() ? m_windows[i] : nullptr; }
    void WindowPressed(int i);
    void WindowButtonClicked(int i, int type);
    void ToggleEnlarged(int i);
    void ChangeActive(int i);
    void LayoutWindows();
    // The first window shown: the block of the active window in a playback grid, else 0.
    int FirstShown() const;
    void SyncStrip();

    const _WND_TYPE m_type;
    const VideoWndSkin *m_skin;
    QVector<CVideoSubWnd *> m_windows;
    QWidget *m_area = nullptr;
    CVideoToolStrip *m_strip = nullptr;
    CVideoSlider *m_progress = nullptr;
    CDayTimeBar *m_dayBar = nullptr;
    PlaybackViewType m_viewType = PlaybackView_File;
    int m_shown = 0;
    int m_active = 0;
    int m_enlarged = -1;
    bool m_full = false;
};
