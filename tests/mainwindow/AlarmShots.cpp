// Saves screenshots of an alarm of a simulated camera: alarm_shots <folder>. The alarm video dialog
// with the live video of the linked channels, and the main window on the event page listing the
// alarms with the alarm pop-up, in skin 1 ("ResourcesBlank") and skin 2 ("ResourcesWhite"). Run it
// under a display, e.g. xvfb-run -a. Each skin runs in a child process of this program.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "AlarmFixture.h"
#include "ShotsProgram.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CGuiCenter.h"
#include "pages/events/CAlarmEventDialog.h"
#include "widgets/CPortTable.h"

namespace {
template <typename Done>
bool waitFor(Done done, int ms = 30000)
{
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + ms;
    while (!done() && QDateTime::currentMSecsSinceEpoch() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

bool save(const QPixmap &picture, const QString &path)
{
    const bool ok = picture.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

int runSkin(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    PrepareSkin(app);
    CInitLanguage *language = CInitLanguage::GetInstance();
    CAppContext *context = CAppContext::GetInstance();
    AlarmFixture fx;
    if (!fx.StartSimulator())
        return 1;
    LogIn(QStringLiteral("qirnu"));
    context->m_bAcceptAll = true; // unlinked alarms are listed too
    context->m_bEventDialog = true;

    bool ok = true;
    {
        FatherTabWidget window;
        window.setWindowTitle(QStringLiteral("Korvel VMS"));
        window.resize(1024, 768);
        ok = fx.Prepare();
        auto *page = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
        window.addTab(page, language->translate(QStringLiteral("Main.Event")));
        window.UpdateEventDialogVisible();
        window.show();
        fx.LogInCamera();
        ok = waitFor([&] { return fx.CameraLoggedIn(); }) && ok;
        ok = fx.RaiseMotion(1) && ok;
        CAlarmVideoDlg *dialog = HandlerOf<CAlarmVideoDlg>(window);
        ok = waitFor([&] {
                 return dialog->isVisible() && AlarmFixture::Frames(dialog, 0) > 10
                     && AlarmFixture::Frames(dialog, 1) > 10;
             })
            && ok;
        // Two more alarms for the list: an alarm input and a disk error of the camera.
        for (const char *command :
             {"alarm device=cam kind=0 index=1 state=1", "alarm device=cam kind=5 index=0 state=1"})
            ok = devsim::DevsimClient::controlOnce(command, nullptr, fx.SimulatorPort()) == 0 && ok;
        ok = waitFor([&] { return page->Table()->rowCount() == 3; }) && ok;
        page->HandleRow(2);
        QApplication::processEvents();
        ok = save(dialog->grab(), QStringLiteral("%1/alarm_video_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
        // The main window on the event page, with the floating pop-up drawn into its corner.
        QPixmap shot = window.grab();
        {
            CAlarmEventDialog *popup = AlarmPopup();
            popup->Tick();
            QPainter painter(&shot);
            painter.drawPixmap(shot.width() - popup->width() - 40, shot.height() - popup->height() - 90, popup->grab());
        }
        ok = save(shot, QStringLiteral("%1/event_page_skin%2.png").arg(folder).arg(context->m_nStyle)) && ok;
        // The whole screen with the window maximised: where a window manager runs, it stacks the
        // pop-up and the alarm video dialog and draws (or not) their translucent corners.
        // (The bare server maximises nothing: the shot is then of the window as it was.)
        window.showMaximized();
        const QSize full = QGuiApplication::primaryScreen()->availableGeometry().size();
        waitFor([&] { return window.size() == full; }, 5000);
        ok = QTest::qWaitForWindowExposed(&window) && ok;
        window.repaint();
        QApplication::processEvents();
        ok = save(QGuiApplication::primaryScreen()->grabWindow(0),
                  QStringLiteral("%1/alarm_screen_skin%2.png").arg(folder).arg(context->m_nStyle))
            && ok;
        fx.Release();
        window.on_closeBtn_clicked(false, false);
    }
    fx.StopSimulator();
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    return RunShotsForEachSkin(argc, argv, runSkin, 180000);
}
