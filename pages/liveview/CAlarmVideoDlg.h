#pragma once

#include "app/CPlayWndRegistry.h"
#include "msg/InnerMsg.h"
#include "platform/videownd/VideoWndTypes.h"
#include "widgets/CTitleDialog.h"

#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>

class CAlarmLinkEvent;
class CVideoWnd;
class QCheckBox;
class QGridLayout;
class QLabel;
struct AlarmLinkPolicy;

// The alarm video window: when an alarm whose linkage asks for video starts, its linked channels
// play in the named windows of a 75-window grid for their stay times, with the alarm's device,
// channel, type and time above the grid; the alarm's sound plays and linked cameras go to their
// presets. The main window makes it once, hidden, and brings it up at alarms.
//
// Threads: ShowAlarmLinkVideo runs in the main window's pump thread; the labels, the window count
// and the sound reach the GUI thread as queued self-signals. Construction, the timer and the slots
// run in the GUI thread. Messages leave through the poster the main window gives (any thread).
class CAlarmVideoDlg : public CTitleDialog
{
    Q_OBJECT
public:
    enum { WINDOWS = CPlayWndRegistry::ALARM_WINDOWS, WND_KIND_ALARM = 2, PTZ_GOTO_PRESET = 11 };

    typedef std::function<int(Inner_Msg_t *)> Poster;
    // Asks a decoder device to show a camera: source device and channel, decoder and its channel.
    typedef std::function<void(int, int, int, int)> DecoderLink;
    typedef std::function<void(const QString &file)> SoundPlayer;

    explicit CAlarmVideoDlg(QWidget *parent = nullptr);
    ~CAlarmVideoDlg() override;

    void SetPoster(Poster poster) { m_poster = std::move(poster); }
    void SetDecoderLink(DecoderLink link) { m_decoderLink = std::move(link); }
    // How sound files are played (the platform's player when none is set).
    static void SetSoundPlayer(SoundPlayer player);
    // Seconds since 1970 for the stay times; the system clock when null.
    typedef int64_t (*Clock)();
    static void SetClock(Clock clock);

    // 0 when shown; -1 when ignored (no linkage, "Stop Refresh" checked, unknown device).
    int ShowAlarmLinkVideo(int key, int deviceId, int channel, int alarmType, CAlarmLinkEvent *linkage);
    void StopTimer();

    // "[text]" of the alarm type, empty for a type without text.
    static QString AlarmTypeText(int alarmType);

    // Parts, for tests and screenshots.
    CVideoWnd *Grid() const { return m_pVideoWnd; }
    QLabel *AlarmStrLabel() const { return m_labAlarmStr; }
    QLabel *AlarmTypeLabel() const { return m_labAlarmType; }
    QLabel *AlarmTimeLabel() const { return m_labAlarmTime; }
    QCheckBox *StopRefreshBox() const { return m_cbkRefresh; }
    QCheckBox *StopPopupBox() const { return m_ckbpopup; }
    bool TimerActive() const { return m_timer.isActive(); }

public slots:
    void slot_timerOut();
    void slot_setActiveWnd(int nWndIndex);
    void slot_resetWnd(int nWndIndex);
    void slot_OnWndBtnClicked(int nWndIndex, Btn_type_EX btnType);
    void slot_playSound(int nType);
    void slot_SetMessage(int nWndNo, int nWndType, const QString &strMsg);
    void slot_SetWindTitle(int nWndNo, int nWndType, const QString &strMsg);
    void onLinkWallResponse(bool ok);
    void slot_Popup();
    void slot_setShowWndNo(int n);

signals:
    void sig_setWndTitle(int wnd, QString title);
    void sig_playSound(int nType);
    void sig_setShowWndNo(int n);
    void sig_setAlarmText(QString source, QString type, QString time);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void slot_setAlarmText(const QString &source, const QString &type, const QString &time);
    void slot_refreshToggled(bool checked);

private:
    // The three below run with the context's alarm-record lock held.
    void OpenAlarmVideo(const AlarmLinkPolicy &policy, int wnd, bool capture, int alarmType);
    void CaptureAlarmPicture(const AlarmLinkPolicy &policy, int alarmType);
    int CloseAlarmWnd(int wnd);
    void Post(Inner_Msg_t &msg);
    // The "Stop Popup" box shows the flag, whoever set it last.
    void SyncPopupBox();

    QLabel *m_labAlarmStr = nullptr;
    QLabel *m_labAlarmType = nullptr;
    QLabel *m_labAlarmtime = nullptr;
    QLabel *m_labAlarmTime = nullptr;
    QCheckBox *m_cbkRefresh = nullptr;
    QCheckBox *m_ckbpopup = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    CVideoWnd *m_pVideoWnd = nullptr;
    QTimer m_timer;
    // The "Stop Refresh" box as the pump thread reads it.
    std::atomic<bool> m_bStopRefresh{false};
    Poster m_poster;
    DecoderLink m_decoderLink;
};
