#include "mainwindow/MainWindowPages.h"

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/devices/DevicesPageFactory.h"
#include "pages/events/CEventWidget.h"
#include "pages/settings/CLogWidget.h"
#include "pages/liveview/CTourTaskWidget.h"

#include <QPointer>

void RegisterMainWindowPages(FatherTabWidget *window)
{
    CGuiCenter::RegisterFactory(TAB_DEVICES, [](int index) { return CreateDevicesPage(index); });
    // A page asked for after the window has gone follows no window.
    QPointer<FatherTabWidget> guarded(window);
    CGuiCenter::RegisterFactory(TAB_EVENT, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        // The page follows this window only: it goes with it, and the next window makes its own.
        QPointer<QWidget> page(CreateEventWidget(guarded.data()));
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
        // A change of the plans reloads the live pages' plan lists.
        if (guarded)
            QObject::connect(page, &CTourTaskWidget::sig_updatecmb, guarded.data(),
                             &FatherTabWidget::updateCmbTourPlan);
        return page;
    });
    CGuiCenter::GetInstance()->GetPage(TAB_EVENT);
}
