#include "mainwindow/MainWindowPlaybackPage.h"

#include "app/CBroadcasts.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "video/CPlaybackHandle.h"

#include <QPointer>

CPlayBackWidget *ExistingPlaybackPage()
{
    return qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
}

void AddPlaybackRoutes(LogicMsgRoutes &routes)
{
    routes.playbackReply = [](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
        if (CPlayBackWidget *page = ExistingPlaybackPage())
            page->OnLogicMsgAck(request, reply);
    };
    routes.playbackNotify = [](const Inner_Msg_t &msg) {
        if (CPlayBackWidget *page = ExistingPlaybackPage())
            page->OnLogicMsgNotify(msg);
    };
    routes.playbackWndMessage = [](int wnd, const QString &text) {
        if (CPlayBackWidget *page = ExistingPlaybackPage())
            page->SetWndMessage(wnd, text);
    };
}

void RegisterMainWindowPlaybackPage(FatherTabWidget *window)
{
    QPointer<FatherTabWidget> guarded(window);
    CGuiCenter::RegisterHeldFactory(TAB_PLAYBACK, [guarded](int, QWidget *holder) -> QWidget * {
        auto *page = new CPlayBackWidget(holder);
        if (!guarded)
            return page;
        using W = FatherTabWidget;
        using P = CPlayBackWidget;
        // The panels' trees follow the device and group broadcasts; a deleted device reaches the
        // Device panel through the page, which closes its windows too (emitted before the data
        // center deletes the device: the page still finds them).
        page->DevicePanel()->FollowMainWindow(guarded.data());
        page->LocalPanel()->FollowMainWindow(guarded.data());
        QObject::disconnect(CBroadcasts::Of(guarded.data()), &CBroadcasts::sig_DelDevice, page->DevicePanel(),
                            &CPlaybackMenuwnd::slot_DelDevice);
        QObject::connect(guarded.data(), &W::sig_DelDevice, page, &P::DelDeviceFromDevWidget);
        QObject::connect(guarded.data(), &W::sig_PlaybackEnableRefresWnd, page, &P::slot_OnRefreshWnd);
        QObject::connect(guarded.data(), &W::sig_SetToolBtnEnable, page, &P::slot_SetToolBtnEnable);
        // A start or reply in the active window sets its buttons (emitted in the pump thread too).
        QObject::connect(CPlaybackHandle::GetInstance(), &CPlaybackHandle::sig_activeWnd, page, &P::slot_onActiveWnd);
        return page;
    });
}
