#pragma once

#include <QObject>

#include "msg/InnerMsg.h"

class CDeviceTreeOps;
class CPlayWndInfo;
class QTreeWidgetItem;

// What the operator does with a device tree of live page `page`: double-click or drop an item on
// window n, and choose a context-menu entry. Live video goes through the controller operations
// (CDeviceTreeOps); everything the page or the main window carries out leaves as a signal.
// The page's active window, window count, show mode, tour flag and talking device are read from
// CAppContext. No command addresses a window outside 0 to 74. GUI thread only.
class CDeviceTreeCommands : public QObject
{
    Q_OBJECT
public:
    // ops: not owned; the default (null) carries the calls to CRealPlayHandle.
    CDeviceTreeCommands(int page, CDeviceTreeOps *ops = nullptr, QObject *parent = nullptr);
    ~CDeviceTreeCommands() override;

    void SetOps(CDeviceTreeOps *ops);

    // Double-click (target: the page's active window) and drop on window n. A double click on a
    // channel that plays closes it; a drop moves it to window n (where it stays when it plays there).
    void ItemCommand(QTreeWidgetItem *item, int window, bool dropped = false);
    // A menu entry chosen with `current` as the tree's current item.
    void MenuAction(int action, QTreeWidgetItem *current);

signals:
    // Asks the page to show at least num windows; connected directly (the page's count is read
    // back at once).
    void sig_ChangeWndNum(int num);
    // Window id page * 1000 + index becomes the page's active window.
    void sig_setActiceWnd(int wndId);
    // A logic message for the main window's entry (time synchronisation).
    void sig_PostLogicMsg(Inner_Msg_t msg);
    void sig_ShowRemoteConfigure(long devId);
    // The configuration controller's calls: switch an alarm output, read the channel names again.
    void sig_IoControl(long devId, int output, int type, bool on);
    void sig_GetChannelName(long devId);
    // The group entries (delete 319, add 320, rename 321) for the group commands.
    void sig_GroupCommand(int action, long groupId);

private:
    enum Rule { CameraRule, ChannelRule };
    void ChannelCommand(int devId, int channel, int window, Rule rule, bool dropped);
    void StreamEntry(int devId, int channel, int stream, bool stepAfterSwitch);
    void OpenAllEntry(int devId);
    void OneStreamEntry(int devId, int stream);
    void TalkEntry(int devId);
    CPlayWndInfo *WindowRecord(int index) const;
    int ActiveWindow() const;
    static int AutoStream();
    // The modal question; true when the operator answers OK.
    static bool Ask(const char *key);

    const int m_page;
    CDeviceTreeOps *m_ops;
};
