/*
 * Holds the playback page's widget-free decisions as static functions that share no state: layout
 * sizes, when a position may reach the bars, when a time playback ends, where the day bar's time
 * falls in a record span, which bar the active window shows, and how snapshot and clip files are
 * named.
 */
#include "pages/playback/CPlaybackPageRules.h"

#include "engine/CPlaybackSession.h"
#include "engine/LocalFileNames.h"
#include "video/CPlaybackHandle.h"

#include <QDateTime>

int CPlaybackPageRules::SplitCount(Btn_type_EX type)
{
    switch (type) {
    case Btn_Split1: return 1;
    case Btn_Split4: return 4;
    case Btn_Split6: return 6;
    case Btn_Split8: return 8;
    case Btn_Split9: return 9;
    default: return 0;
    }
}

// Rounds up to a layout that exists. 1 to 3 channels give 4, 5 gives 6, 7 gives 8, 4, 6 and 8 stay
// as they are, and anything above CPlaybackHandle::Windows is capped there.
int CPlaybackPageRules::SyncLayout(int n)
{
    if (n < 4)
        return 4;
    if (n == 5)
        return 6;
    if (n == 7)
        return 8;
    return n > CPlaybackHandle::Windows ? CPlaybackHandle::Windows : n;
}

bool CPlaybackPageRules::ShowFilePosition(bool active, bool seekPending, int64_t seekTime, int64_t now)
{
    // A seekTime of 0 means no seek has happened. It counts as 3 seconds elapsed, which already
    // passes the threshold. With now 100, a seek at 98 gives 2 and hides the position, while a
    // seek at 97 shows it.
    const int64_t elapsed = seekTime == 0 ? 3 : now - seekTime;
    return active && !seekPending && elapsed > 2;
}

bool CPlaybackPageRules::TimeSpanOver(int64_t position, int64_t spanEnd)
{
    // The worker also tells the end of a span with the end-of-file mark.
    return position == CPlaybackSession::PositionEnd || position >= spanEnd;
}

int64_t CPlaybackPageRules::TimeOnDayOf(int64_t dayOf, int hour, int minute, int second)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(dayOf).date();
    return QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
}

int64_t CPlaybackPageRules::SeekTimeInSpan(int64_t rangeStart, int64_t rangeEnd, int hour, int minute, int second)
{
    // The span is tested half-open, [rangeStart, rangeEnd). For a span from 23:00 on day 1 to
    // 01:00 on day 2 and a time of 23:30, day 2 at 23:30 lies past the end, so day 1 at 23:30 is
    // returned. When neither day fits, the end-day time is returned.
    const int64_t onEndDay = TimeOnDayOf(rangeEnd, hour, minute, second);
    if (onEndDay >= rangeStart && onEndDay < rangeEnd)
        return onEndDay;
    const int64_t onStartDay = TimeOnDayOf(rangeStart, hour, minute, second);
    return onStartDay >= rangeStart && onStartDay < rangeEnd ? onStartDay : onEndDay;
}

PlaybackViewType CPlaybackPageRules::ViewType(bool hasRecord, int kind, bool byTime, bool localTabShown,
                                              bool *localSource)
{
    bool local = false;
    PlaybackViewType type = PlaybackView_Time;
    // A window with no record keeps the time bar and no local source.
    if (hasRecord) {
        if (kind == CPlaybackHandle::StatusDevice) {
            type = byTime ? PlaybackView_Time : PlaybackView_File;
        } else if (kind == CPlaybackHandle::StatusLocal) {
            type = PlaybackView_File;
        } else if (localTabShown) {
            type = PlaybackView_File;
            local = true;
        }
    }
    if (localSource)
        *localSource = local;
    return type;
}

QString CPlaybackPageRules::MediaFileName(int media, int wndKind, const QString &deviceName, int channel, int window,
                                          const QString &stamp, int format, int fileFac)
{
    const bool local = wndKind == CPlaybackHandle::StatusLocal;
    // A name of ".." or with a separator stays one name inside the folder.
    const QString name = QString::fromUtf8(LocalFileNames::SafeNamePart(deviceName.toUtf8()));
    // Channels are shown 1-based.
    const QString chn = QString::number(channel + 1);
    const QString wnd = QString::number(window);
    // One pass over the pattern: a "%1" in a device name stays as it is.
    if (media == MediaSnapshot) {
        const QString ext = format == 0 ? QStringLiteral("jpg") : QStringLiteral("bmp");
        if (local)
            return QStringLiteral("WndNo_%1CapTime_%2.%3").arg(wnd, stamp, ext);
        return QStringLiteral("%1_%2_%3CapTime_%4.%5").arg(name, chn, wnd, stamp, ext);
    }
    if (media != MediaClip)
        return QString();
    // Clip formats are 1 for avi, 2 for mp4 and anything else for h264. For snapshots, 0 gives jpg
    // and anything else gives bmp.
    const QString ext = format == 1 ? QStringLiteral("avi")
        : format == 2               ? QStringLiteral("mp4")
                                    : QStringLiteral("h264");
    if (fileFac >= 0) {
        const QString fac = QString::number(fileFac);
        if (local)
            return QStringLiteral("%1_Local_WndNo_%2_StartTime_%3.%4").arg(fac, wnd, stamp, ext);
        return QStringLiteral("%1_Net_%2_%3_%4_StartTime_%5.%6").arg(fac, name, chn, wnd, stamp, ext);
    }
    if (local)
        return QStringLiteral("Local_WndNo_%1_StartTime_%2.%3").arg(wnd, stamp, ext);
    // For device "Cam", channel 0, window 2, stamp S and format 2 with no file request, the name
    // is "Net_Cam_1_2_StartTime_S.mp4".
    return QStringLiteral("Net_%1_%2_%3_StartTime_%4.%5").arg(name, chn, wnd, stamp, ext);
}

QString CPlaybackPageRules::SearchSpanText(const QDateTime &start, const QDateTime &end)
{
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    return QStringLiteral("%1-%2").arg(start.toString(format), end.toString(format));
}
