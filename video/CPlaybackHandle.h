#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <atomic>
#include <vector>

#include "model/Series_Play_Info_t.h"
#include "model/TimePlaybackInfo.h"
#include "msg/InnerMsg.h"

class CLogicBus;
class CDecodeChannel;
class CPlayWndInfo;
class CPlaybackHost;

// The controller between the playback page and the playback module: fills the nine playback
// windows' records, stores the request records, posts the requests 402 to 407 and handles their
// replies; plays local files directly through the windows' decode channels and paints the time bar.
class CPlaybackHandle : public QObject
{
    Q_OBJECT
public:
    enum { Windows = 9, ChannelBase = 75, TimeBarPixels = 86400 };
    enum { StatusIdle = 0, StatusDevice = 2, StatusLocal = 3 };
    enum { SpeedNormal = 1024, SpeedMin = 128, SpeedMax = 8192 };

    static CPlaybackHandle *GetInstance();
    static void ReleaseInstance();

    void SetHost(CPlaybackHost *host) { m_host = host; }
    // Where requests are posted; without one they go through the host.
    void SetBus(CLogicBus *bus) { m_bus = bus; }

    std::atomic<bool> syncPlayback{false};

    void QueryRecordFile(int queryId);
    bool StartFilePlayback(Series_Play_Info_t *info);
    bool StartFileDownload(Series_Play_Info_t *info, const QString &path);
    bool StopFilePlayback(int sessionId, bool final);
    bool StopFileDownload(int sessionId);
    bool StartTimePlayback(TimePlaybackInfo *info, bool flag);
    bool StartTimeDownload(TimePlaybackInfo *info, const QString &path);
    bool StopTimePlayback(int sessionId);
    bool StopTimeDownload(int sessionId);
    int StartTimePlaybackList(std::vector<TimePlaybackInfo> &list);
    void CloseWindow(int window);
    void CloseAllWindows();
    bool StartLocalPlayback(Series_Play_Info_t info, bool store);
    bool Pause(int window);
    bool SeekTime(int window, int value);
    void SeekAllTime(const TimePlaybackInfo *info);
    bool Faster(int window);
    bool Slower(int window);
    bool SetSound(int window, bool on);
    bool SetVolume(int window, int level);
    int GetVolume(int window);
    bool CapturePicture(int window, const char *fileName, int pictureType);
    bool SetClipRecord(int window, const char *fileName, int type, bool start);
    bool SetDrawRect(int window, int x1, int y1, int x2, int y2);
    bool SetZoomRegion(int window, QPoint p1, QPoint p2);

    int OnLogicReply(const Inner_Msg_t *request, const Inner_Msg_t *reply);
    // The playback window whose start the reply refuses for want of the channel right (read before
    // the reply is handled, which forgets the session); -1 for any other reply.
    static int RefusedWindow(const Inner_Msg_t &request, const Inner_Msg_t &reply);
    int OnLogicNotify(const Inner_Msg_t *msg);
    // Play-library thread: a local file played to its end on decode channel `channelIndex`.
    void OnLocalFileEnd(int channelIndex);

    // The decode channel of playback window `window`; null outside the windows.
    static CDecodeChannel *Channel(int window);

    // Paints the recordings of a search result into a time bar of 86400 ARGB pixels.
    static void FillTimeline(uint32_t *buffer, int count, const std::vector<VG_Record_File_Info> &entries);
    // The whole bar grey (a second without recording), then the recordings painted over it.
    static void PaintTimeline(uint32_t *buffer, int count, const std::vector<VG_Record_File_Info> &entries);
    // The kind of a recording from the tag "[X]" in its file name: H 0, A 1, D 2, R 3, M 4, I 5; -1 none.
    static int ParseRecordTag(const char *fileName);
    // The colour of a record kind; kinds outside the table (such as 255, "another kind") get the grey
    // of a bar without recordings rather than a colour read from beyond the table.
    static QRgb RecordTypeColor(int kind);

signals:
    void sig_activeWnd(int window);

private:
    CPlaybackHandle() = default;
    CPlayWndInfo *Window(int window) const;
    void Post(Inner_Msg_t &msg);
    int NewSessionId() const;
    void OnStartReply(const Inner_Msg_t &request, const Inner_Msg_t &reply);
    void OnStopReply(const Inner_Msg_t &request);
    void ShowActive(int window);
    bool ChangeSpeed(int window, bool faster);
    void PlayNextLocalFile(int window);
    void PlayNextLocalFileLocked(int window);

    std::atomic<CPlaybackHost *> m_host{nullptr};
    std::atomic<CLogicBus *> m_bus{nullptr};
};
