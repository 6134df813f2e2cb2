#pragma once

#include <QPoint>
#include <QString>

// The decisions of the live-view page that need no widget: layout sizes, window ids, the mouse-PTZ
// pad's codes, the zoom flag and the snapshot file path.
class CLiveViewRules
{
public:
    enum { PAGE_WINDOWS = 75, SCALE_ITEMS = 10 };

    // The layout that holds n windows: 1, 4, 6, 8, 9, 16, 36 or 64.
    static int LayoutSize(int n);
    // The window index on `page` of a broadcast window id, or -1 when the id names another page's
    // window.
    static int OwnIndex(int page, int wndId);
    static int WindowId(int page, int index) { return page * 1000 + index; }
    // The PTZ code of a command of the grid's mouse-PTZ pad; -1 for an unknown command.
    static int PtzCode(int padCommand);
    // 1 zooms into the rectangle, 0 switches the zoom off (two zero points, or a rectangle drawn
    // right to left).
    static int RangeFlag(QPoint start, QPoint end);
    // The scale value stored with item i of the scale list; Scase_Original for an index outside it.
    static int ScaleValue(int item);
    static QString ScaleText(int item);
    // folder/device_channel-yyyyMMdd_hhmmss.ext, where device is the device's name or address. The
    // device part is made safe for a file name: it never leaves the folder.
    static QString SnapshotPath(const QString &folder, const QString &deviceName, const QString &address,
                                const QString &channelWord, int channel, const QString &stamp, int pictureFormat);
    // Instant replay plays the device's recordings: the logged-in user needs the Playback menu right
    // and the channel's Playback right (the gate's rule), as for the playback page.
    static bool MayReplay(int deviceId, int channel);
};
