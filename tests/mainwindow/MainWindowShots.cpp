// Saves screenshots of the main window holding a live grid: mainwindow_shots <folder>.
// Layouts 1, 4, 9 and 16 with window captions and messages, then the start page, the tab bar with
// several tabs and a detached window, in skin 1 ("ResourcesBlank") and skin 2 ("ResourcesWhite"). Captions and messages go the road the live page will take: the main window's
// SetWndTitle / SetWndMessage signals, and for the decode-password message a notification pushed into
// the GUI inbox and dispatched by the pump. Run it under a display, e.g. scripts/virtual-x.sh.
// The skin is read once per process, so each skin runs in a child process of this program.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <cstdio>

#include "ShotsProgram.h"
#include "app/AppStartup.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/ChildTabWidget.h"
#include "msg/LogicMsgIds.h"
#include "msg/NotifyMsgFields.h"
#include "platform/videownd/CVideoWnd.h"

namespace {
const QStringList kNames = {QStringLiteral("Gate:Camera 01"), QStringLiteral("Lobby:Camera 02"),
                            QStringLiteral("Parking:Camera 03"), QStringLiteral("Warehouse NVR:Channel 4")};

// Runs the GUI thread until `done` holds (the pump's signals arrive queued), at most a few seconds.
template <typename Done>
bool waitFor(Done done)
{
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + 10000;
    while (!done() && QDateTime::currentMSecsSinceEpoch() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

bool shot(FatherTabWidget &window, CVideoWnd &grid, int layout, const QString &path)
{
    grid.SetShowWndNo(layout);
    for (int i = 0; i < 75; ++i)
        grid.ResetWnd(i);
    const QString password =
        CInitLanguage::GetInstance()->translate(QStringLiteral("Main.Please input right decode password!"));
    for (int i = 0; i < layout; ++i) {
        if (i % 4 == 3)
            continue; // a free window
        window.SetWndTitle(i, 0, kNames[i % kNames.size()]);
        if (i % 4 == 1) {
            window.SetWndMessage(i, 0, QStringLiteral("Connecting device now"));
        } else if (i % 4 == 2) {
            Inner_Msg_t notice;
            notice.msgId = MSG_NTF_DECODE_PASSWORD;
            notice.kind = MSG_KIND_NOTIFY;
            DecodePasswordNotify::port(notice) = i;
            CAppContext::GetInstance()->PushGuiMessage(&notice);
        }
    }
    grid.SetActiveWnd(0);
    const int last = layout - 1;
    const bool arrived = waitFor([&] { return layout < 3 || grid.Message(2) == password; })
        && waitFor([&] { return grid.Title(std::min(2, last)) == kNames[std::min(2, last) % 4]; });
    QApplication::processEvents();
    const bool saved = window.grab().save(path, "PNG");
    std::printf("%s %s%s\n", saved ? "wrote" : "FAILED", qPrintable(path), arrived ? "" : " (messages missing)");
    return saved && arrived;
}

bool save(QWidget &widget, const QString &path)
{
    QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// The start page, then several tabs in the main bar (more than fit), one of them torn off into a
// detached window. The pages of later issues are stand-in labels here.
bool tabShots(FatherTabWidget &window, const QString &folder, int skin)
{
    for (tab_type type : {TAB_EVENT, TAB_PLAYBACK, TAB_LOG, TAB_USER, TAB_DEVICES}) {
        CGuiCenter::RegisterFactory(type, [](int) -> QWidget * {
            auto *page = new QLabel(QStringLiteral("(stand-in page)"));
            page->setAlignment(Qt::AlignCenter);
            return page;
        });
    }
    window.AddNewTab();
    bool ok = save(window, QStringLiteral("%1/newtab_skin%2.png").arg(folder).arg(skin));
    for (tab_type type : {TAB_EVENT, TAB_PLAYBACK, TAB_LOG, TAB_USER})
        window.slot_TabOpen(type, 1);
    window.AddNewTab();
    window.slot_TabOpen(TAB_DEVICES, 1);
    ok = save(window, QStringLiteral("%1/tabbar_skin%2.png").arg(folder).arg(skin)) && ok;
    window.setCurrentIndex(window.FindTab(CTabPages::Title(TAB_PLAYBACK)));
    HandlerOf<CTabFamily>(window)->sloself_tabDrag(window.currentIndex(), QPoint(200, 150));
    ChildTabWidget *detached = HandlerOf<CTabFamily>(window)->Detached(0);
    detached->AddNewTab();
    ok = detached->isVisible() && save(*detached, QStringLiteral("%1/detached_skin%2.png").arg(folder).arg(skin)) && ok;
    return ok;
}

int runSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    CAppContext *context = StartAsAdministrator(app);
    CInitLanguage *language = CInitLanguage::GetInstance();
    context->m_nMenuRights = 0xFFFF; // the built-in administrator's rights, as the login sets them

    FatherTabWidget window;
    window.setWindowTitle(QStringLiteral("Korvel VMS"));
    window.resize(1024, 768);
    // The live page's part: its grid at cell (0,0) of a grid layout, following the main window's
    // caption and message signals for the windows of its page (window id / 1000 = 0).
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new CVideoWnd(page, WND_TYPE_LIVE, 75);
    layout->addWidget(grid, 0, 0);
    QObject::connect(&window, &FatherTabWidget::sig_SetWndTitle, grid, [grid](int wnd, int type, QString text) {
        if (type == 0 && wnd / 1000 == 0)
            grid->SetTitle(wnd % 1000, text);
    });
    QObject::connect(&window, &FatherTabWidget::sig_SetWndMessage, grid, [grid](int wnd, int type, QString text) {
        if (type == 0 && wnd / 1000 == 0)
            grid->SetMessage(wnd % 1000, text);
    });
    window.addTab(page, language->translate(QStringLiteral("Main.Live View")) + QStringLiteral(" 1"));
    window.show();

    bool ok = true;
    for (int n : {1, 4, 9, 16})
        ok = shot(window, *grid, n,
                  QStringLiteral("%1/mainwindow_skin%2_%3.png").arg(folder).arg(context->m_nStyle).arg(n))
            && ok;
    ok = tabShots(window, folder, context->m_nStyle) && ok;
    window.on_closeBtn_clicked(false, false);
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    return RunShotsForEachSkin(argc, argv, runSkin);
}
