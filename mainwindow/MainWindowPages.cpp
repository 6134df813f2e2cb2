#include "mainwindow/MainWindowPages.h"

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/devices/DevicesPageFactory.h"
#include "pages/events/CEventCfg.h"
#include "pages/events/CEventWidget.h"
#include "pages/recordplan/CRecordPlanWidget.h"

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
        // No record-program host yet: the page saves its files and shows the program stopped.
        QPointer<QWidget> page(new CRecordPlanWidget(nullptr, guarded.data(), nullptr));
        QObject::connect(guarded.data(), &QObject::destroyed, [page] { delete page.data(); });
        return page.data();
    });
}
