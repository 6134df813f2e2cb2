#include "mainwindow/MainWindowPages.h"

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CMainWindowRecordPlanHost.h"
#include "mainwindow/CRefusalLog.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/devices/CDeviceConfig.h"
#include "pages/devices/CSubRemoteCfg.h"
#include "pages/devices/DevicesPageFactory.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CEMapEditPage.h"
#include "pages/events/CEventCfg.h"
#include "pages/events/CEventWidget.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTasksWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "pages/settings/CLogWidget.h"
#include "pages/users/CUsersWidget.h"
#include "video/LogicMsgRoutes.h"
#include "widgets/CLoginDeviceTree.h"

#include <QPointer>

void RegisterMainWindowPages(FatherTabWidget *window)
{
    // Made in its tab's holder: moved in later, the page and its rows' buttons would be styled anew.
    CGuiCenter::RegisterHeldFactory(TAB_DEVICES,
                                    [](int index, QWidget *holder) { return CreateDevicesPage(index, holder); });
    CGuiCenter::RegisterFactory(TAB_DEVICECFG, [](int) -> QWidget * { return new CDeviceConfig; });
    // A page asked for after the window has gone follows no window.
    QPointer<FatherTabWidget> guarded(window);
    CGuiCenter::RegisterFactory(TAB_USER, [guarded](int) -> QWidget * {
        auto *page = new CUsersWidget;
        page->FollowMainWindow(guarded.data());
        return page;
    });
    CGuiCenter::RegisterFactory(TAB_EVENT, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        // The page follows this window only: it goes with it, and the next window makes its own.
        QPointer<CEventWidget> page(CreateEventWidget(guarded.data()));
        QObject::connect(page.data(), &CEventWidget::sig_RefreshAlarmCount, guarded.data(),
                         &FatherTabWidget::RefreshAlarmCount);
        QObject::connect(guarded.data(), &QObject::destroyed, [page] { delete page.data(); });
        return page.data();
    });
    CGuiCenter::RegisterFactory(TAB_LOG, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        QPointer<CLogWidget> page(new CLogWidget);
        QObject::connect(guarded.data(), &FatherTabWidget::sig_AddDevice, page.data(), &CLogWidget::slot_addDevice);
        QObject::connect(guarded.data(), &FatherTabWidget::sig_DelDevice, page.data(), &CLogWidget::slot_delDevice);
        QObject::connect(guarded.data(), &FatherTabWidget::sig_UpdateDevice, page.data(),
                         &CLogWidget::slot_UpDateDevice);
        QObject::connect(guarded.data(), &QObject::destroyed, [page] { delete page.data(); });
        return page.data();
    });
    CGuiCenter::RegisterFactory(TAB_TOURTASK, [guarded](int) -> QWidget * {
        auto *page = new CTourTaskWidget;
        // A change of the plans reloads the live pages' plan lists; the task editor's tree follows
        // the devices logging in and out.
        if (guarded) {
            QObject::connect(page, &CTourTaskWidget::sig_updatecmb, guarded.data(),
                             &FatherTabWidget::updateCmbTourPlan);
            page->tasks()->editor()->tree()->Follow(guarded.data());
        }
        return page;
    });
    CGuiCenter::GetInstance()->GetPage(TAB_EVENT);
    CGuiCenter::RegisterFactory(TAB_EVENTCFG, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        QPointer<QWidget> page(CreateEventCfg(guarded.data()));
        QObject::connect(guarded.data(), &QObject::destroyed, [page] { delete page.data(); });
        return page.data();
    });
    CGuiCenter::RegisterFactory(TAB_RECORDPLAN, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        // The page reaches the record program through the window's client; its host lives as long.
        auto *host = new CMainWindowRecordPlanHost(guarded.data());
        QPointer<QWidget> page(new CRecordPlanWidget(nullptr, guarded.data(), host));
        QObject::connect(page.data(), &QObject::destroyed, [host] { delete host; });
        QObject::connect(guarded.data(), &QObject::destroyed, [page] { delete page.data(); });
        return page.data();
    });
    // The map editor, made on first use; each save reloads the window's map dialog.
    CGuiCenter::RegisterFactory(TAB_EMAP, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        auto *page = new CEMapEditPage;
        page->FollowMainWindow(guarded.data());
        if (auto *dialog = guarded->findChild<CEMapDlg *>(QString(), Qt::FindDirectChildrenOnly))
            QObject::connect(page, &CEMapEditPage::sig_updateMap, dialog, &CEMapDlg::onUpdateMap);
        QObject::connect(guarded.data(), &FatherTabWidget::sig_DelDevice, page, &CEMapEditPage::slot_delDevice);
        QPointer<QWidget> kept(page);
        QObject::connect(guarded.data(), &QObject::destroyed, [kept] { delete kept.data(); });
        return page;
    });
}

void AddDeviceConfigRoutes(LogicMsgRoutes &routes)
{
    routes.remoteConfigGetAck = [](int seq, int result) {
        if (CSubRemoteCfg *host = CSubRemoteCfg::Instance())
            host->OnGetConfigAck(seq, 0, 0, result);
    };
    routes.remoteConfigSetAck = [](int seq, int result) {
        if (CSubRemoteCfg *host = CSubRemoteCfg::Instance())
            host->OnSetConfigAck(seq, 0, 0, result);
    };
}

void OpenDeviceConfig(FatherTabWidget *window, long devId)
{
    // Without the right the page would still be set up and its configuration window shown.
    if (!CRefusalLog::AllowPage(TAB_DEVICECFG))
        return;
    auto *page = qobject_cast<CDeviceConfig *>(CGuiCenter::GetInstance()->GetPage(TAB_DEVICECFG));
    if (!page)
        return;
    if (window->indexOf(page) < 0)
        window->slot_TabOpen(TAB_DEVICECFG, 1);
    if (window->indexOf(page) >= 0)
        window->setCurrentWidget(page);
    page->SetCurrentDevice(int(devId));
    page->host()->ShowConfigWindow(true);
}
