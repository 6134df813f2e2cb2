#include "mainwindow/MainWindowLivePages.h"

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/FatherTabWidget.h"
#include "mainwindow/MainWindowPages.h"
#include "pages/liveview/CDeviceTreeBuilder.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CPTZwnd.h"
#include "pages/liveview/CSaveViewDialog.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "video/CConfigureHandle.h"
#include "video/CRealPlayHandle.h"

#include <QPointer>

namespace {
// The model follows: the pump thread emits the login, icon and notification signals, so these
// arrive queued; the device and group signals of the GUI thread arrive at once.
void FollowModel(FatherTabWidget *window, CDeviceTreeBuilder *builder)
{
    using W = FatherTabWidget;
    using B = CDeviceTreeBuilder;
    QObject::connect(window, &W::sig_SetDevImage, builder, &B::slot_SetDevImage);
    QObject::connect(window, &W::sig_SetChannelImage, builder, &B::slot_SetChannelImage);
    QObject::connect(window, &W::sig_CreateDevChannelItem, builder, &B::slot_CreateDevChannelItem);
    QObject::connect(window, &W::sig_OnLogicMsgNotify, builder, &B::slot_OnLogicMsgNotify);
    QObject::connect(window, &W::sig_AddGroupOrg, builder, &B::slot_AddGroupOrg);
    QObject::connect(window, &W::sig_EditGroupOrg, builder, &B::slot_EditGroup);
    QObject::connect(window, &W::sig_DropGroup, builder, &B::slot_DropGroup);
    QObject::connect(window, &W::sig_AddDevice, builder, &B::slot_AddDevice);
    QObject::connect(window, &W::sig_UpdateDevice, builder, &B::slot_UpdateDevice);
    QObject::connect(window, &W::sig_DropDevice, builder, &B::slot_DropDevice);
    QObject::connect(window, &W::sig_DelDevTreeItem, builder, QOverload<long, bool>::of(&B::slot_DeleteDevTreeItem));
    QObject::connect(window, &W::sig_DelOrgItem, builder, &B::slot_DeleteOrgItem);
    // The channel names read again by the configuration controller (its pump-thread signals
    // arrive queued).
    CConfigureHandle *configure = CConfigureHandle::GetInstance();
    QObject::connect(configure, &CConfigureHandle::sig_RefreshChannelName, builder, &B::slot_RefreshChannelName);
    QObject::connect(configure, &CConfigureHandle::sig_GetChannelNameResult, builder, &B::slot_GetChannelNameRes);
}

void CarryCommands(FatherTabWidget *window, CDeviceTreeCommands *commands)
{
    using C = CDeviceTreeCommands;
    QObject::connect(commands, &C::sig_setActiceWnd, window, &FatherTabWidget::setActiceWnd);
    QObject::connect(commands, &C::sig_PostLogicMsg, window, [window](Inner_Msg_t msg) { window->PostLogicMsg(&msg); });
    QObject::connect(commands, &C::sig_ShowRemoteConfigure, window,
                     [window](long devId) { OpenDeviceConfig(window, devId); });
    // The alarm-output switch and the channel-name request go to the configuration controller; its
    // answer to the switch sets the output's icon through the window (sig_SetChannelImage). The
    // group entries go to the page's group commands.
    CConfigureHandle *configure = CConfigureHandle::GetInstance();
    QObject::connect(commands, &C::sig_IoControl, configure, [configure](long devId, int output, int type, bool on) {
        configure->IoControl(devId, output, type, on);
    });
    QObject::connect(commands, &C::sig_GetChannelName, configure, &CConfigureHandle::GetChannelName);
}
} // namespace

QWidget *CreateMainWindowLivePage(FatherTabWidget *window, int index, QWidget *holder)
{
    QWidget *page = CreateLiveViewPage(index, holder);
    COrganizationswnd *tree = LiveViewPageTree(page);
    if (tree && window) {
        FollowModel(window, tree->builder());
        CarryCommands(window, tree->commands());
    }
    if (CPTZwnd *ptz = page && window ? page->findChild<CPTZwnd *>() : nullptr)
        QObject::connect(window, &FatherTabWidget::sig_ptzOnLogicMsgAck, ptz, &CPTZwnd::slot_ptzOnLogicMsgAck);
    return page;
}

void RegisterMainWindowLivePages(FatherTabWidget *window)
{
    // A page asked for after the window has gone is made unwired.
    QPointer<FatherTabWidget> guarded(window);
    // The pages' PTZ buttons and mouse steering go to the live-view controller.
    CLiveViewWidget::SetPtzControl([](int page, int code, int value, int speed) {
        CRealPlayHandle::GetInstance()->PtzControl(page, code, value, speed);
    });
    // The window button "save view" runs the save-view dialog and stores into "viewinfo.xml".
    CLiveViewWidget::SetViewSaver(&CSaveViewDialog::SaveView);
    CGuiCenter::RegisterHeldFactory(TAB_LIVEVIEW, [guarded](int index, QWidget *holder) {
        return guarded ? CreateMainWindowLivePage(guarded, index, holder) : CreateLiveViewPage(index, holder);
    });
}
