#include "mainwindow/MainWindowPages.h"

#include "mainwindow/CGuiCenter.h"
#include "mainwindow/FatherTabWidget.h"
#include "pages/devices/DevicesPageFactory.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CEMapEditPage.h"
#include "pages/events/CEventWidget.h"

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
    // The map editor, made on first use; each save reloads the window's map dialog.
    CGuiCenter::RegisterFactory(TAB_EMAP, [guarded](int) -> QWidget * {
        if (!guarded)
            return nullptr;
        auto *page = new CEMapEditPage;
        if (CEMapDlg *dialog = guarded->EMapDlg())
            QObject::connect(page, &CEMapEditPage::sig_updateMap, dialog, &CEMapDlg::onUpdateMap);
        QObject::connect(guarded.data(), &FatherTabWidget::sig_DelDevice, page, &CEMapEditPage::slot_delDevice);
        QPointer<QWidget> kept(page);
        QObject::connect(guarded.data(), &QObject::destroyed, [kept] { delete kept.data(); });
        return page;
    });
}
