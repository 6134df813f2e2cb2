#pragma once

#include <QString>
#include <cstdint>

#include "platform/videownd/VideoWndTypes.h"

class QDateTime;

// The decisions of the playback page that need no widget: layouts, which position reaches the bars,
// when a time playback is over, the seek time of the day bar, the bar under the windows and the
// names of snapshots and clips.
class CPlaybackPageRules
{
public:
    // The windows, their kinds (CPlaybackHandle::Status*) and the end-of-file mark
    // (CPlaybackSession::PositionEnd) are the controller's and the engine's.
    enum { MediaSnapshot = 1, MediaClip = 2 };

    // The window count of a layout button, 0 for any other button.
    static int SplitCount(Btn_type_EX type);
    // The layout that holds n channels of a synchronous playback: 4, 6, 8 or 9.
    static int SyncLayout(int n);
    // A file position reaches the bar only for the active window, no seek pending and more than two
    // seconds after the last seek (seekTime 0: none).
    static bool ShowFilePosition(bool active, bool seekPending, int64_t seekTime, int64_t now);
    // A time playback is over once its position reaches or passes the end of its span, or is the
    // end-of-file mark.
    static bool TimeSpanOver(int64_t position, int64_t spanEnd);
    // The date of `dayOf` (local time) at hour:minute:second, as time_t.
    static int64_t TimeOnDayOf(int64_t dayOf, int hour, int minute, int second);
    // The seek time of the day bar's hour:minute:second in a span [rangeStart, rangeEnd]: on the day
    // the span ends, or on the day it starts when only there the time falls inside a span that runs
    // past midnight.
    static int64_t SeekTimeInSpan(int64_t rangeStart, int64_t rangeEnd, int hour, int minute, int second);
    // The bar under the windows for the active window: time bar while it plays by time from a device,
    // file bar while it plays a file; a free window shows the time bar, or the file bar with the local
    // source when the Local tab is shown (`localSource` set).
    static PlaybackViewType ViewType(bool hasRecord, int kind, bool byTime, bool localTabShown, bool *localSource);
    // Play libraries 4 and 9 offer neither clips nor region enlarge.
    static bool ClipOffered(int playLibrary) { return playLibrary != 4 && playLibrary != 9; }

    // The file name (no folder) of a snapshot (MediaSnapshot) or clip (MediaClip) of a window; empty
    // for another media kind. The device name is made safe: it never leaves the folder. `fileFac` is
    // the play library of the window's file request, -1 when it plays by time.
    static QString MediaFileName(int media, int wndKind, const QString &deviceName, int channel, int window,
                                 const QString &stamp, int format, int fileFac);
    // The span of a record search as the search list and the results dialog show it.
    static QString SearchSpanText(const QDateTime &start, const QDateTime &end);
};
