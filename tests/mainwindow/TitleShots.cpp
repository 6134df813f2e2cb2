// Saves screenshots of the main window's own controls in both skins: title_shots <folder>.
// The title strip with its clock and gauge icon, the gauge, the main menu, the About box, the lock
// screen, a live window's context menu and the image adjust dialog. Run it under a display, e.g.
// scripts/virtual-x.sh build/debug/tests/mainwindow/title_shots/bin/title_shots /tmp/shots.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cstdio>

#include "ShotsProgram.h"
#include "app/CPlayWndInfo.h"
#include "mainwindow/CAboutDialog.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CLockDialog.h"
#include "model/CDataCenter.h"
#include "pages/liveview/CImageAdjustDialog.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "widgets/CPUandRAM.h"

namespace {
bool save(QWidget &widget, const QString &path)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

int runSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    XMLDeviceInfo::CreateDefaultFile(WindowDataDir()); // the device list with its root group
    CAppContext *context = StartAsAdministrator(app);
    context->m_nMenuRights = 0xFFFF;
    context->m_strAboutName = QStringLiteral("Korvel VMS");
    context->m_strAboutVersion = QStringLiteral("1.0.0");
    context->m_strAboutHome = QStringLiteral("http://127.0.0.1");
    const int skin = context->m_nStyle;
    const auto name = [&](const char *what) {
        return QStringLiteral("%1/%2_skin%3.png").arg(folder).arg(what).arg(skin);
    };
    bool ok = true;
    {
        FatherTabWidget window;
        window.setWindowTitle(QStringLiteral("Korvel VMS"));
        window.resize(1024, 768);
        window.RestoreLastPage();
        window.slot_TabOpen(TAB_LIVEVIEW, 1);
        window.show();
        context->m_nEventCount[1] = 7;
        emit HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->sig_red();
        ok = save(window, name("title")) && ok;

        HandlerOf<CMainWindowTitle>(window)->ShowResourceGauge(false);
        HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->TimerUpdate();
        ok = save(*HandlerOf<CMainWindowTitle>(window)->ResourceGauge(), name("gauge")) && ok;
        HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->hide();

        QMenu *menu = HandlerOf<CMainWindowMenu>(window)->BuildMainMenu();
        menu->popup(window.mapToGlobal(QPoint(700, 40)));
        ok = save(*menu, name("menu")) && ok;
        menu->hide();
        delete menu;

        CAboutDialog about;
        about.resize(325, 169);
        about.show();
        ok = save(about, name("about")) && ok;
        about.hide();

        CLockDialog lock;
        lock.resize(325, 169);
        lock.show();
        ok = save(lock, name("lock")) && ok;
        // A wrong password typed, the focus on OK by Tab and back in the field by a click, Return:
        // the error line under the field.
        lock.activateWindow();
        ok = QTest::qWaitForWindowActive(&lock) && ok;
        QTest::mouseClick(lock.form().linePassword, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wrong"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::mouseClick(lock.form().linePassword, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ok = !lock.form().labError->text().isEmpty() && save(lock, name("lock_error")) && ok;
        lock.hide();

        // A live window with a channel of a known device, as its context menu sees it.
        auto *page = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        DEVICE_INFO device;
        device.Clear();
        qstrncpy(device.DevName, "Gate", sizeof device.DevName);
        qstrncpy(device.Adress, "127.0.0.1", sizeof device.Adress);
        device.Port = 9001;
        device.DevFac = 2;
        device.TotalChannel = 4;
        const int id = CDataCenter::GetInstance()->AddDevice(&device, 0);
        CPlayWndInfo *wnd = context->GetPreviewWnd(0, 0);
        wnd->m_nPlayState = 1;
        wnd->m_nMode = 1;
        wnd->m_nWndKind = 1;
        wnd->m_nStreamType = 1;
        wnd->m_nDeviceId = id;
        wnd->m_nChannel = 1;
        if (page) {
            QMenu *windowMenu = page->BuildWindowMenu(0);
            if (windowMenu) {
                windowMenu->popup(page->mapToGlobal(QPoint(200, 120)));
                ok = save(*windowMenu, name("window_menu")) && ok;
                windowMenu->hide();
                delete windowMenu;
            } else {
                std::printf("FAILED: no menu for window 0 (device %d)\n", id);
                ok = false;
            }
            page->ImageAdjust()->show();
            ok = save(*page->ImageAdjust(), name("image_adjust")) && ok;
            page->ImageAdjust()->hide();
        }
        wnd->Reset();
        window.on_closeBtn_clicked(false, false);
    }
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    return RunShotsForEachSkin(argc, argv, runSkin);
}
