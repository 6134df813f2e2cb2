// Saves screenshots of an alarm of a simulated camera: alarm_shots <folder>. The alarm video dialog
// with the live video of the linked channels, and the main window on the event page listing the
// alarms with the alarm pop-up, in skin 1 ("ResourcesBlank") and skin 2 ("ResourcesWhite"); then the
// whole screen with the main window maximised by its button and a drop-down open, with the X stacking
// of the windows printed (xwininfo, xprop), the pop-up dragged and double-clicked (xdotool, real
// input where installed). Run it under a window manager: scripts/shots-under-wm.sh. Each skin runs in
// a child process of this program.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "AlarmFixture.h"
#include "ShotsProgram.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CMainWindowTitle.h"
#include "pages/events/CAlarmEventDialog.h"
#include "widgets/CPUandRAM.h"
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

// Runs an X tool; its output, empty when it is not there.
QString Tool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(5000) ? QString::fromLocal8Bit(tool.readAllStandardOutput()) : QString();
}

// A left click at `at` of `widget`: real input through xdotool where it is installed (the window
// manager then sees the click, raises and focuses), else a click sent to the widget.
void Click(QWidget *widget, const QPoint &at)
{
    const QPoint global = widget->mapToGlobal(at);
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                QStringLiteral("click"), QStringLiteral("1")});
    if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The window of the root's children that holds `id` (its frame under a window manager).
quint64 RootChild(quint64 id)
{
    const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-f]+)")),
        root(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
    for (int depth = 0; depth < 10; ++depth) {
        const QString tree =
            Tool(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(id)});
        const QRegularExpressionMatch up = parent.match(tree), top = root.match(tree);
        if (!up.hasMatch() || !top.hasMatch() || up.captured(1) == top.captured(1))
            return id;
        id = up.captured(1).toULongLong(nullptr, 16);
    }
    return id;
}

// Where each shown window sits in the X stacking (the root's children, from the bottom), by name;
// "not shown" for a window that is hidden.
// The root's children from the bottom of the stacking to its top.
QList<quint64> StackingOrder()
{
    QList<quint64> order;
    const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString &line : Tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")})
                                   .split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = child.match(line);
        if (m.hasMatch())
            order << m.captured(1).toULongLong(nullptr, 16);
    }
    // xwininfo lists the children from the top.
    std::reverse(order.begin(), order.end());
    return order;
}

// Whether every shown window of `upper` lies above `lower` in the X stacking.
bool StackedAbove(const QList<QWidget *> &upper, QWidget *lower)
{
    const QList<quint64> order = StackingOrder();
    const int base = order.indexOf(RootChild(lower->winId()));
    for (QWidget *window : upper)
        if (window && window->isVisible() && order.indexOf(RootChild(window->winId())) <= base)
            return false;
    return true;
}

QString StackingReport(const QList<QPair<QString, QWidget *>> &windows)
{
    const QList<quint64> order = StackingOrder();
    QMap<int, QString> placed;
    QString report;
    for (const auto &named : windows) {
        if (!named.second || !named.second->isVisible()) {
            report += QStringLiteral("  %1: not shown\n").arg(named.first);
            continue;
        }
        const QString state = Tool(QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), QString::number(named.second->winId()),
                                    QStringLiteral("_NET_WM_STATE"), QStringLiteral("WM_TRANSIENT_FOR")})
                                  .simplified();
        placed.insert(order.indexOf(RootChild(named.second->winId())),
                      QStringLiteral("%1 (0x%2) %3").arg(named.first).arg(named.second->winId(), 0, 16).arg(state));
    }
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        report += QStringLiteral("  %1 %2\n").arg(it.key()).arg(it.value());
    return report
        + QStringLiteral("  %1\n").arg(
            Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
                .trimmed());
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
    // No gauge warning of a busy machine: the gauge would take the clicks of the shots.
    CPUandRAM::SetIntervals(3600 * 1000, 1000);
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
        // The whole screen with the window maximised by its own button and a drop-down of the log
        // page open: where a window manager runs, it stacks the pop-up, the alarm video dialog and
        // the drop-down over the window, and draws (or not) their translucent corners.
        // The operator brings the window forward first: the window manager raises it and gives it
        // the focus.
        window.raise();
        window.activateWindow();
        ok = QTest::qWaitForWindowActive(&window) && ok;
        Click(&window, TitleStripPoint(window, CTitleStrip::MAXIMISE));
        const QSize full = QGuiApplication::primaryScreen()->geometry().size();
        ok = waitFor([&] { return window.size() == full; }, 5000) && ok;
        // The log page from a new start page: the tab row's "+", then the Log tile.
        Click(&window, TitleStripPoint(window, CTitleStrip::ADD_TAB));
        QAbstractButton *tile = nullptr;
        ok = waitFor(
                 [&] { return (tile = window.currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Log"))); },
                 5000)
            && ok;
        if (tile)
            Click(tile, tile->rect().center());
        QComboBox *combo = nullptr;
        ok = waitFor(
                 [&] { return (combo = window.currentWidget()->findChild<QComboBox *>(QStringLiteral("cmbLogType"))); },
                 5000)
            && ok;
        ok = combo && ok;
        if (combo) {
            Click(combo, combo->rect().center());
            ok = waitFor([&] { return combo->view()->isVisible(); }, 5000) && ok;
            ok = QTest::qWaitForWindowExposed(combo->view()->window()) && ok;
        }
        ok = QTest::qWaitForWindowExposed(&window) && ok;
        // The window manager restacks after the focus moved: the report below tells where the
        // windows ended when they do not come above the main window.
        waitFor([&] { return StackedAbove({AlarmPopup(), combo ? combo->view()->window() : nullptr}, &window); }, 5000);
        // What the windows draw now reaches the screen before it is taken.
        window.repaint();
        QApplication::processEvents();
        const QList<QPair<QString, QWidget *>> windows = {
            {QStringLiteral("main window"), &window},
            {QStringLiteral("alarm pop-up"), AlarmPopup()},
            {QStringLiteral("alarm video dialog"), dialog},
            {QStringLiteral("drop-down"), combo ? combo->view()->window() : nullptr}};
        std::printf("skin %d, X stacking from the bottom:\n%s", context->m_nStyle, qPrintable(StackingReport(windows)));
        ok = save(QGuiApplication::primaryScreen()->grabWindow(0),
                  QStringLiteral("%1/alarm_screen_skin%2.png").arg(folder).arg(context->m_nStyle))
            && ok;
        if (combo)
            combo->hidePopup();
        // The pop-up over the maximised window takes the operator's mouse: dragged by its top band,
        // then a double click brings the event page forward.
        if (CAlarmEventDialog *popup = AlarmPopup()) {
            const QPoint from = popup->mapToGlobal(QPoint(popup->width() / 2, 20)), start = popup->pos();
            const QPoint to = from + QPoint(-200, 100);
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                               QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                               QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"),
                               QStringLiteral("1")});
            const bool dragged = waitFor([&] { return popup->pos() == start + QPoint(-200, 100); }, 5000);
            QProcess::execute(
                QStringLiteral("xdotool"),
                {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
            const bool opened = waitFor([&] { return window.currentWidget() == page; }, 5000);
            std::printf("pop-up dragged: %s, double click opened the event page: %s\n", dragged ? "yes" : "no",
                        opened ? "yes" : "no");
        }
        // Restored by its button, the window takes its size again, for the window manager too.
        Click(&window, TitleStripPoint(window, CTitleStrip::RESTORE));
        ok = waitFor([&] { return window.size() == QSize(1024, 768); }, 5000) && ok;
        std::printf("restored: %dx%d, %s", window.width(), window.height(),
                    qPrintable(Tool(
                        QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")})));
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
