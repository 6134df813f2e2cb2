// Saves screenshots of the PTZ panel beside live video of a simulated PTZ camera:
// ptz_panel_shots <folder>, under a display (scripts/virtual-x.sh). The camera is a Pelmark device of the
// device simulator, opened through the main window, the router and the adapter like any live
// window; the panel steers it (the head moves in the simulator) and stores a preset. One child
// process per skin, since the skin is read once per process.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

#include "app/AppStartup.h"
#include "app/CPlayWndInfo.h"
#include "mainwindow/ShotsProgram.h"
#include "pages/liveview/CPTZwnd.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CPTZButtons.h"
#include "widgets/CPushButton.h"

namespace {

template <typename Done>
bool waitFor(Done done, int ms)
{
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + ms;
    while (!done() && QDateTime::currentMSecsSinceEpoch() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

QString headOfCamera()
{
    std::string text;
    devsim::DevsimClient::controlOnce("ptz device=dome channel=0", &text);
    return QString::fromStdString(text);
}

int runSkin(int argc, char **argv, const QString &folder, int port)
{
    QApplication app(argc, argv);
    XMLDeviceInfo::CreateDefaultFile(WindowDataDir());
    StartAsAdministrator(app);
    CInitLanguage *language = CInitLanguage::GetInstance();
    CAppContext *context = CAppContext::GetInstance();

    FatherTabWidget window;
    window.setWindowTitle(QStringLiteral("Korvel VMS"));
    window.resize(1100, 640);
    // The live page's part, as the page will wire it: grid and PTZ panel side by side.
    auto *page = new QWidget;
    page->setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/liveviewsheet.qss"), context->m_strResourceDir));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new CVideoWnd(page, WND_TYPE_LIVE, 75);
    auto *panel = new CPTZwnd(0, page);
    layout->addWidget(grid, 1);
    layout->addWidget(panel, 0, Qt::AlignTop);
    for (int i = 0; i < 75; ++i)
        context->SetPreviewWndWidget(grid->GetHWND(i), grid->GetWndHandle(i), i, 0);
    QObject::connect(&window, &FatherTabWidget::sig_SetWndTitle, grid, [grid](int wnd, int type, QString text) {
        if (type == 0 && wnd / 1000 == 0)
            grid->SetTitle(wnd % 1000, text);
    });
    QObject::connect(&window, &FatherTabWidget::sig_ptzOnLogicMsgAck, panel, &CPTZwnd::slot_ptzOnLogicMsgAck);
    window.addTab(page, language->translate(QStringLiteral("Main.Live View")) + QStringLiteral(" 1"));
    window.show();
    grid->SetShowWndNo(1);
    grid->SetActiveWnd(0);

    DEVICE_INFO d;
    d.Clear();
    std::strcpy(d.DevName, "Dome");
    std::strcpy(d.Adress, "127.0.0.1");
    std::strcpy(d.UserName, "admin");
    std::strcpy(d.PassWord, "admin");
    d.Port = port;
    d.DevFac = 9;
    d.DevType = 2;
    d.TotalChannel = 1;
    const int device = CDataCenter::GetInstance()->AddDevice(&d, 1);
    context->m_nActiveWnd[0] = 0;
    CRealPlayHandle::GetInstance()->OpenChannel(device, 0, 1, 0, 1, 0, 0, 0, 0, 0);
    const bool opened = waitFor([&] { return !context->GetPreviewWnd(0, 0)->m_strTitle.isEmpty(); }, 30000);
    // What the page does when the open result says the window plays: it stops painting it idle.
    grid->EnableRefresh(0, false);
    // Pictures decoded and drawn (the simulator encodes its camera loop first).
    const bool drawn = waitFor([&] { return !grid->GetHWND(0)->CurrentFrame().isNull(); }, 60000);
    settle(1500);
    panel->SyncToWindow(0);

    // Steer: a press and release on the pad's right sector and on zoom, then store preset 2.
    const QString before = headOfCamera();
    emit panel->ui.btnptz->m_pBtnRight->sig_btnClick(3, 0);
    settle(300);
    emit panel->ui.btnptz->m_pBtnRight->sig_btnClick(3, 1);
    panel->ui.btnZoomInc->setDown(true);
    emit panel->ui.btnZoomInc->pressed();
    settle(200);
    panel->ui.btnZoomInc->setDown(false);
    emit panel->ui.btnZoomInc->released();
    panel->ui.btnicon->click();
    panel->ui.comPrewset->setCurrentIndex(1);
    panel->ui.btnPrewsetSet->click();
    panel->ui.linePrewset->setText(QStringLiteral("Gate"));
    panel->ui.btnPrewsetSave->click();
    panel->ui.btnPrewsetSet->click(); // edit mode shows the stored name
    const bool moved = waitFor([&] { return headOfCamera().contains(QStringLiteral("presets=1")); }, 10000);
    std::printf("head before: %s\nhead after:  %s\n", qPrintable(before), qPrintable(headOfCamera()));
    settle(800);

    const QString path = QStringLiteral("%1/ptz_panel_skin%2.png").arg(folder).arg(context->m_nStyle);
    const bool saved = window.grab().save(path, "PNG");
    std::printf("%s %s%s%s%s\n", saved ? "wrote" : "FAILED", qPrintable(path), opened ? "" : " (video not opened)",
                drawn ? "" : " (no picture)", moved ? "" : " (head not steered)");
    window.on_closeBtn_clicked(false, false);
    return saved && opened && drawn && moved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // One simulator for both skins' children: its device port travels as the children's extra argument.
    DevsimTestProcess sim;
    return RunShotsForEachSkin(
        argc, argv,
        [](int n, char **v, const QString &folder) {
            return runSkin(n, v, folder, n > 4 ? QByteArray(v[4]).toInt() : 0);
        },
        180000,
        [&sim](QStringList *extra) {
            if (!sim.start({"name=\"dome\" family=\"Pelmark\" user=\"admin\" password=\"admin\" channels=\"1\" "
                            "content=\"camera\" width=\"704\" height=\"576\" alarmOut=\"1\""})) {
                std::printf("FAILED to start the device simulator\n");
                return false;
            }
            qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(sim.servicePort));
            *extra << QString::number(sim.ports.at(0));
            return true;
        });
}
