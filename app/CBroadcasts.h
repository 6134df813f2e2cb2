#pragma once

#include "SDK/common/QuvoSdk.h"

#include <QList>
#include <QObject>
#include <QString>

// What the main window tells every page and tree that follows it: devices and groups added, changed,
// logged in or out, moved and deleted; what its video windows show; and the answers of the logic
// layer that a dialog waits for. The main window owns one as its child and forwards its own signals
// to it, so that the libraries below it connect by member, checked when they are compiled, to an
// object whose type they know.
class CBroadcasts : public QObject
{
    Q_OBJECT
public:
    explicit CBroadcasts(QObject *window);
    // The broadcasts of `window` (its direct child), or null when it has none.
    static CBroadcasts *Of(QObject *window);

    // Connects what every tree of groups and devices follows to its slots of these names: a device
    // deleted, changed or moved; a group added, changed, deleted or moved.
    template <typename Tree>
    void FollowTreeChanges(Tree *tree) const
    {
        connect(this, &CBroadcasts::sig_DelDevice, tree, &Tree::slot_DelDevice);
        connect(this, &CBroadcasts::sig_UpdateDevice, tree, &Tree::slot_UpDateDevice);
        connect(this, &CBroadcasts::sig_DropDevice, tree, &Tree::slot_DropDevice);
        connect(this, &CBroadcasts::sig_AddGroupOrg, tree, &Tree::slot_AddGroupOrg);
        connect(this, &CBroadcasts::sig_EditGroupOrg, tree, &Tree::slot_UpDateGroup);
        connect(this, &CBroadcasts::sig_DelGroupOrg, tree, &Tree::slot_DelGroup);
        connect(this, &CBroadcasts::sig_DropGroup, tree, &Tree::slot_DropGroup);
    }

signals:
    // Devices.
    void sig_AddDevice(long devId);
    void sig_DelDevice(long devId, long groupId);
    // Several devices are about to be deleted, before each one's sig_DelDevice: a page that lists
    // them drops them in one pass.
    void sig_DeletingDevices(QList<int> devIds);
    void sig_UpdateDevice(long devId);
    void sig_LoginDevice(long devId);
    void sig_LogoutDevice(long devId, long orgId);
    void sig_DropDevice(long devId, long groupId);
    // Groups.
    void sig_AddGroupOrg(long groupId);
    void sig_EditGroupOrg(long groupId);
    void sig_DelGroupOrg(long groupId);
    void sig_DropGroup(long childId, long fatherId);
    // Live video windows and the live page.
    void sig_SetWndTitle(int nWnd, int nWndType, QString title);
    void sig_SetWndMessage(int nWnd, int nWndType, QString text);
    void sig_setColor(int brightness, int contrast, int saturation, int hue);
    void sig_setActiceWnd(int nWnd);
    void sig_SetFunctionParam(int nWnd, int param);
    void sig_resetWnd(int nWnd);
    void sig_EnableRefresWnd(int nWnd, bool bEnable);
    void sig_startReconnectTimer();
    void sig_ChangeShowWnd(int n);
    void sig_setVoice(int volume);
    void sig_changePageNo(int a, int b);
    void sig_updateCmbTourPlan();
    void sig_ReplayChange(int value, bool on);
    void sig_ReplayPos(int value, int pos, long time);
    void sig_updateView();
    // Answers and records.
    void sig_searchResult(int result, int count, int index);
    void sig_ChangeOverNetDevInfoResult(int result, LOGININFO login, VG_CONFIG_NET_COMMON config);
    void sig_UpgradeResult(int result);
    void sig_VennResult(int id, int result);
    void sig_OlvarLoginResult(int result, int value);
    void sig_InsertAlarmInfo(long recordId);
    void sig_BackStatusChange();
};
