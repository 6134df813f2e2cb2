// The program's windows under a real window manager (openbox on a virtual X server), the main window
// maximised (and full screen) by its own button, with busy processes loading the machine: each kind
// of pop-up, opened by its own road, stays above the main window after a real click on the main
// window, read from the X stacking (_NET_CLIENT_LIST_STACKING); the dialogs sit where Qt believes
// they are and draw their drop-down lists at their combo as X has them; windows open centred on the
// main window; two toasts at once lie side by side; at a direct start, where the window manager
// placed the login, the login's boxes open centred on it. Started by ctest, the program runs itself
// again under scripts/shots-under-wm.sh.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <QtEndian>
#include <QtTest>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

#include "AlarmFixture.h"
#include "PlaybackDaySearch.h"
#include "ProgramFixture.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CMainWindowTitle.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CViewDialog.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/liveview/CImageAdjustDialog.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/CTaskEditDialog.h"
#include "pages/liveview/CTasksWidget.h"
#include "pages/liveview/CTourTaskWidget.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/users/CLogin.h"
#include "pages/users/StartupLogin.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CHintDialog.h"
#include "widgets/CInformation.h"
#include "widgets/CPUandRAM.h"

namespace {
const int kWait = 60000;
// A real click reaches the program within this time even on a loaded machine.
const int kClickWait = 20000;

QString Tool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(10000) ? QString::fromLocal8Bit(tool.readAllStandardOutput()) : QString();
}

// The client windows from the bottom of the window manager's stacking to its top.
QList<quint64> Stacking()
{
    QList<quint64> order;
    const QString text =
        Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto it = id.globalMatch(text.section(QLatin1Char('#'), 1)); it.hasNext();)
        order << it.next().captured().toULongLong(nullptr, 16);
    return order;
}

// Whether `upper` lies above `lower` in the stacking (both managed).
bool StackedAbove(const QWidget *upper, const QWidget *lower, QString *why)
{
    const QList<quint64> order = Stacking();
    const int up = order.indexOf(upper->winId()), low = order.indexOf(lower->winId());
    QStringList ids;
    for (quint64 w : order)
        ids << QString::number(w, 16);
    *why = QStringLiteral("stacking %1; pop-up %2 at %3, main %4 at %5")
               .arg(ids.join(QLatin1Char(' ')))
               .arg(upper->winId(), 0, 16)
               .arg(up)
               .arg(lower->winId(), 0, 16)
               .arg(low);
    return up >= 0 && low >= 0 && up > low;
}

// Where X has the window: its top-left on the screen.
QPoint XPosition(const QWidget *window)
{
    const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")),
        y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    return QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt());
}

// A real click (XTest): the window manager sees it first, as an operator's.
bool RealClick(const QPoint &global)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

// Button presses X delivers to a window or the native windows inside it (Qt takes the mouse through
// the input extension): the window manager hands a click on a window over only after it has focused
// and raised that window, also when Qt then keeps the press from a window a modal box blocks.
class PressWatch : public QAbstractNativeEventFilter
{
public:
    QWindow *window = nullptr;
    int presses = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *bytes = static_cast<const uchar *>(message);
        quint32 target = 0;
        if ((bytes[0] & 0x7f) == XCB_BUTTON_PRESS) {
            target = static_cast<const xcb_button_press_event_t *>(message)->event;
        } else if ((bytes[0] & 0x7f) == XCB_GE_GENERIC && qFromLittleEndian<quint16>(bytes + 8) == kXiButtonPress) {
            target = qFromLittleEndian<quint32>(bytes + 24);
        }
        for (QWindow *w = target ? Find(target) : nullptr; w; w = w->parent())
            if (w == window)
                ++presses;
        return false;
    }

private:
    // The input extension's button press, and where its event names the window.
    enum { kXiButtonPress = 4 };
    static QWindow *Find(quint32 id)
    {
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == id)
                return w;
        return nullptr;
    }
};

// With KORVEL_SHOTS=<folder>: the whole screen as X shows it, for a look at the stacking and the
// text (KORVEL_SKIN=2 for the white skin).
void Shot(const QString &what)
{
    const QString folder = qEnvironmentVariable("KORVEL_SHOTS");
    if (folder.isEmpty())
        return;
    QString name = QStringLiteral("skin%1-%2-%3")
                       .arg(qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1)
                       .arg(QString::fromLatin1(QTest::currentDataTag()), what);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("_"));
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The other shown windows of the program that cover a point of the screen.
QStringList Covering(const QPoint &global, const QWidget *window)
{
    QStringList over;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->frameGeometry().contains(global))
            over << QString::fromLatin1(w->metaObject()->className());
    return over;
}
} // namespace

class TestWindowsUnderWm : public QObject
{
    Q_OBJECT

    AlarmFixture fx;
    std::unique_ptr<FatherTabWidget> m_window;
    QList<QProcess *> m_busy;
    PressWatch m_presses;
    int m_planId = 0;

    FatherTabWidget &window() { return *m_window; }

    // A real click on the main window where no other window of the program lies; true once the
    // window manager has handled it (it hands the press to the window after its focus and raise).
    bool ClickMainWindow(const QPoint &local, QString *why)
    {
        const QPoint global = window().mapToGlobal(local);
        const QStringList over = Covering(global, m_window.get());
        if (!over.isEmpty()) {
            *why = QStringLiteral("the point is under %1").arg(over.join(QLatin1Char(',')));
            return false;
        }
        const int before = m_presses.presses;
        if (!RealClick(global) || !QTest::qWaitFor([&] { return m_presses.presses > before; }, kClickWait)) {
            *why = QStringLiteral("the click did not reach the main window");
            return false;
        }
        return true;
    }

    bool SetMaximised(bool on, bool fullScreen, QString *why)
    {
        if (HandlerOf<CMainWindowTitle>(window())->IsMaximised() == on
            && (!on || window().isFullScreen() == fullScreen))
            return true;
        if (on && HandlerOf<CMainWindowTitle>(window())->IsMaximised() && !SetMaximised(false, false, why))
            return false;
        CAppContext::GetInstance()->m_bMaxType = fullScreen;
        if (!ClickMainWindow(TitleStripPoint(window(), on ? CTitleStrip::MAXIMISE : CTitleStrip::RESTORE), why))
            return false;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize full = fullScreen ? screen->geometry().size() : screen->availableGeometry().size();
        // As X has it: the window manager gave the window the screen (or its old size back).
        if (!QTest::qWaitFor(
                [&] {
                    return HandlerOf<CMainWindowTitle>(window())->IsMaximised() == on && (window().size() == full) == on
                        && XPosition(&window()) == window().pos();
                },
                kWait)) {
            *why = QStringLiteral("the window did not %1").arg(on ? "maximise" : "restore");
            return false;
        }
        return true;
    }

    // After a click on the main window the pop-up still lies above it.
    QString AboveAfterClick(QWidget *popup, bool fullScreen)
    {
        QString why;
        if (!popup->isVisible() || !QTest::qWaitForWindowExposed(popup))
            return QStringLiteral("%1 is not shown").arg(popup->metaObject()->className());
        if (!ClickMainWindow(QPoint(40, window().height() - 40), &why))
            return why;
        Shot(QString::fromLatin1(popup->metaObject()->className()));
        if (!StackedAbove(popup, m_window.get(), &why))
            return QStringLiteral("%1 under the %2 main window: %3")
                .arg(popup->metaObject()->className(), fullScreen ? "full-screen" : "maximised", why);
        return QString();
    }

    // Runs `during` inside the modal run that `open` starts, then ends the run; the message of
    // `during` (empty: passed).
    static QString DuringModal(const std::function<void()> &open, const std::function<QString()> &during)
    {
        QString result = QStringLiteral("no modal run");
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            if (done || !QApplication::activeModalWidget())
                return;
            done = true;
            poll.stop();
            result = during();
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        poll.start();
        open();
        if (!QTest::qWaitFor([&] { return done && !QApplication::activeModalWidget(); }, kWait))
            return result + QStringLiteral("; the modal run did not end");
        return result;
    }

    // The window lies centred on the main window, where X has both (within a pixel of rounding).
    QString CentredOnTheMainWindow(QWidget *popup) { return CentredOn(popup, m_window.get()); }

    // The window lies centred on `owner`, where X has both (within a pixel of rounding).
    static QString CentredOn(QWidget *popup, QWidget *owner)
    {
        if (!popup->isVisible() || !QTest::qWaitForWindowExposed(popup))
            return QStringLiteral("%1 is not shown").arg(popup->metaObject()->className());
        QPoint centre, wanted;
        const auto centred = [&] {
            centre = QRect(XPosition(popup), popup->size()).center();
            wanted = QRect(XPosition(owner), owner->frameGeometry().size()).center();
            return (centre - wanted).manhattanLength() <= 2;
        };
        if (QTest::qWaitFor(centred, kWait))
            return QString();
        Shot(QString::fromLatin1(popup->metaObject()->className()));
        return QStringLiteral("%1 centred at %2,%3, the %4 at %5,%6")
            .arg(popup->metaObject()->className())
            .arg(centre.x())
            .arg(centre.y())
            .arg(owner->metaObject()->className())
            .arg(wanted.x())
            .arg(wanted.y());
    }

    // Where X has the dialog and where Qt believes it is agree, and a real click on the combo (where
    // the operator sees it) opens its list at the combo.
    static QString ListAtItsCombo(QDialog *dialog, QComboBox *combo)
    {
        if (!QTest::qWaitForWindowExposed(dialog))
            return QStringLiteral("the dialog did not show");
        const QPoint x = XPosition(dialog);
        if (x != dialog->pos())
            return QStringLiteral("X has the dialog at %1,%2, Qt at %3,%4")
                .arg(x.x())
                .arg(x.y())
                .arg(dialog->pos().x())
                .arg(dialog->pos().y());
        const QRect comboOnScreen(x + combo->mapTo(dialog, QPoint()), combo->size());
        if (!RealClick(comboOnScreen.center()) || !QTest::qWaitFor([&] { return combo->view()->isVisible(); }, kWait))
            return QStringLiteral("the list did not open");
        QWidget *list = combo->view()->window();
        const QRect listOnScreen(XPosition(list), list->size());
        Shot(QString::fromLatin1(dialog->metaObject()->className()));
        combo->hidePopup();
        if (!listOnScreen.adjusted(-2, -2, 2, 2).intersects(comboOnScreen))
            return QStringLiteral("the list at %1,%2, its combo at %3,%4")
                .arg(listOnScreen.x())
                .arg(listOnScreen.y())
                .arg(comboOnScreen.x())
                .arg(comboOnScreen.y());
        return QString();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("runs under X with a window manager (scripts/shots-under-wm.sh)");
        for (const char *tool : {"xprop", "xwininfo", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
        // The machine loaded: a busy process for every second core, two at least.
        for (int i = 0; i < qMax(2, QThread::idealThreadCount() / 2); ++i) {
            auto *busy = new QProcess(this);
            // Busy while this test runs, also when it ends without its clean-up.
            busy->start(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("while kill -0 %1 2>/dev/null; do :; done").arg(QCoreApplication::applicationPid())});
            QVERIFY(busy->waitForStarted());
            m_busy << busy;
        }
        PrepareProgram();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(fx.StartSimulator());
        QVERIFY(
            PrepareDataDir(qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1, "[System]\nLanguage=English\n"));
        CInitLanguage *language = CInitLanguage::GetInstance();
        language->refreshLists(QCoreApplication::applicationDirPath());
        QVERIFY(language->init(WindowDataDir() + QStringLiteral("/Config.ini")));
        LogIn(QStringLiteral("qirnu"));
        CAppContext *context = CAppContext::GetInstance();
        context->m_mapChannelRights = UserRights::AdminChannelMap();
        context->m_bEventDialog = true;
        // No gauge warning of the busy machine: its toast is not one of the test's.
        CPUandRAM::SetIntervals(3600 * 1000, 1000);
        m_window = std::make_unique<FatherTabWidget>();
        m_window->setWindowTitle(QStringLiteral("Korvel VMS"));
        m_window->resize(1024, 768);
        QVERIFY(fx.Prepare());
        m_window->AddNewTab();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_presses.window = m_window->windowHandle();
        QCoreApplication::instance()->installNativeEventFilter(&m_presses);
        fx.LogInCamera();
        QTRY_VERIFY_WITH_TIMEOUT(fx.CameraLoggedIn(), kWait);
    }

    void cleanupTestCase()
    {
        QCoreApplication::instance()->removeNativeEventFilter(&m_presses);
        if (m_window)
            m_window->on_closeBtn_clicked(false, false);
        m_window.reset();
        fx.Release();
        fx.StopSimulator();
        for (QProcess *busy : m_busy) {
            busy->kill();
            busy->waitForFinished();
        }
    }

    // At a direct start the window manager places the login, and Qt may go on believing it at 0,0:
    // each box the login opens stands centred on the login where X has it. The operator types a
    // wrong password into the focused fields and clicks Login, or clicks Forget Password.
    void loginBoxesOpenCentredOnTheLogin_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("refusal") << "refusal";
        QTest::newRow("forgotten password") << "forgotten password";
    }
    void loginBoxesOpenCentredOnTheLogin()
    {
        QFETCH(QString, road);
        UserInfoRecord user;
        user.name = QStringLiteral("qirnu");
        user.pwd = UserRights::Encipher(QStringLiteral("Login#2026"), user.name);
        user.roleID = 1;
        if (!XMLUserInfo::UserExists(user.name))
            QCOMPARE(XMLUserInfo::AddUser(user), 0);
        // The program's only window, as at its start.
        const bool bell = AlarmPopup() && AlarmPopup()->isVisible();
        m_window->hide();
        if (AlarmPopup())
            AlarmPopup()->hide();
        QString failed = QStringLiteral("the login did not open");
        QWidget *login = nullptr;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!login && qobject_cast<CLogin *>(modal)) {
                login = modal;
                if (!QTest::qWaitForWindowActive(login)) {
                    failed = QStringLiteral("the login was not activated");
                    login->close();
                    return;
                }
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("qirnu"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (QApplication::focusWidget()->objectName() != QLatin1String("linePassword")) {
                    failed = QStringLiteral("Tab went to %1").arg(QApplication::focusWidget()->objectName());
                    login->close();
                    return;
                }
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Wrong#2026"));
                auto *button = login->findChild<QPushButton *>(
                    road == QLatin1String("refusal") ? QStringLiteral("butLogin") : QStringLiteral("butForget"));
                // The click runs the box: after this tick, so that the poll sees the box.
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            } else if (login && modal && modal != login && modal->isVisible()) {
                poll.stop();
                failed = CentredOn(modal, login);
                if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOk")); ok && ok->isVisible())
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("butCancel")), Qt::LeftButton);
                QTimer::singleShot(0, login, [login] {
                    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("butclose")), Qt::LeftButton);
                });
            }
        });
        poll.start();
        const bool admitted = StartupLogin::Admit(false, QStringLiteral("Korvel VMS"), nullptr);
        m_window->show();
        if (bell)
            AlarmPopup()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(!admitted);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // What a row opened goes (the main window stays maximised for the next row).
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_window.get() && w != AlarmPopup() && w->isVisible() && !qobject_cast<CHintDialog *>(w))
                w->hide();
    }

    // Each kind of pop-up, opened by its own road over the maximised (or full-screen) main window,
    // stays above the main window once the operator clicks the main window.
    void popupStaysAboveTheMainWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fullScreen");
        for (const char *kind :
             {"alarm bell", "alarm link video", "e-map view dialog", "e-map spot live pop-up",
              "playback search results", "playback download list", "toast without a parent", "message box"})
            QTest::addRow("%s, maximised", kind) << QString::fromLatin1(kind) << false;
        // "System/Maxtype": the whole screen, where a window manager raises a focused window above
        // the windows kept on top.
        for (const char *kind : {"alarm bell", "toast without a parent"})
            QTest::addRow("%s, full screen", kind) << QString::fromLatin1(kind) << true;
    }
    void popupStaysAboveTheMainWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fullScreen);
        QString failed;
        {
            QString why;
            QVERIFY2(SetMaximised(true, fullScreen, &why), qPrintable(why));
        }
        if (kind == QLatin1String("alarm bell")) {
            // Made and shown by the main window before the window itself was shown.
            QVERIFY(AlarmPopup());
            failed = AboveAfterClick(AlarmPopup(), fullScreen);
        } else if (kind == QLatin1String("alarm link video")) {
            CAlarmVideoDlg *dialog = HandlerOf<CAlarmVideoDlg>(window());
            QVERIFY(fx.RaiseMotion(1));
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), kWait);
            failed = AboveAfterClick(dialog, fullScreen);
            // A second alarm keeps it above.
            QVERIFY(fx.RaiseMotion(0) && fx.RaiseMotion(1));
            QString why;
            QVERIFY2(ClickMainWindow(QPoint(40, window().height() - 40), &why), qPrintable(why));
            QVERIFY(fx.RaiseMotion(0));
            QTRY_VERIFY_WITH_TIMEOUT(StackedAbove(dialog, m_window.get(), &why), kWait);
            dialog->hide();
        } else if (kind.startsWith(QLatin1String("e-map"))) {
            // A map with the camera's spot; the live page's map button opens the view dialog.
            if (m_planId == 0) {
                CMapStore store(CAppContext::GetInstance()->m_strDataDir);
                store.Load();
                QImage plan(800, 600, QImage::Format_RGB32);
                plan.fill(QColor(214, 230, 232));
                QVERIFY(QDir().mkpath(store.MapFolder()) && plan.save(store.MapFolder() + "plan.png"));
                TiXmlElement *img = store.AddPicture(QStringLiteral("plan"), QStringLiteral("plan.png"), QString());
                QVERIFY(img);
                m_planId = QByteArray(img->Attribute("id")).toInt();
                store.AddScene(m_planId);
                QVERIFY(store.AddDeviceSpot(store.FindScene(m_planId), fx.camera, 0, 1, QPoint(300, 200)));
                QCOMPARE(store.Save(), 0);
            }
            const int planId = m_planId;
            CEMapDlg *maps = HandlerOf<CEMapDlg>(window());
            maps->onUpdateMap();
            QWidget *live = CGuiCenter::GetInstance()->GetLiveViewWidget(0);
            window().setCurrentWidget(live);
            QTest::mouseClick(live->findChild<QAbstractButton *>(QStringLiteral("btnEmap")), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(maps->isVisible(), kWait);
            if (kind == QLatin1String("e-map view dialog")) {
                failed = AboveAfterClick(maps, fullScreen);
            } else {
                CMapView *view = maps->mapView();
                view->showMap(planId);
                QTRY_VERIFY_WITH_TIMEOUT(view->currentMap() && view->currentMap()->id == planId, kWait);
                CMapLabelItem *spot = view->currentMap()->spot(CMapStore::SpotKey(fx.camera, 1, 0));
                QVERIFY(spot);
                QVERIFY(QTest::qWaitForWindowExposed(maps));
                const QPoint at = view->mapFromScene(spot->mapToScene(QPointF(20, -10)));
                QCursor::setPos(view->viewport()->mapToGlobal(at));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                CViewDialog *popup = view->preview();
                QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kWait);
                failed = AboveAfterClick(popup, fullScreen);
                QTest::keyClick(popup, Qt::Key_Escape);
            }
            maps->hide();
        } else if (kind == QLatin1String("playback search results")) {
            // The Device panel's Results button.
            auto *page = qobject_cast<CPlayBackWidget *>(
                ProgramFixture::PageOf(window(), TAB_PLAYBACK, QStringLiteral("Playback")));
            QVERIFY(page);
            window().setCurrentWidget(page);
            auto *button = page->DevicePanel()->findChild<QPushButton *>(QStringLiteral("btnSearchResults"));
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(page->ResultsDialog()->isVisible(), kWait);
            failed = AboveAfterClick(page->ResultsDialog(), fullScreen);
        } else if (kind == QLatin1String("playback download list")) {
            // Yesterday's records of the camera's first channel, searched in the Device panel; the
            // download button of the first one puts it on the download list, which shows.
            auto *page = qobject_cast<CPlayBackWidget *>(
                ProgramFixture::PageOf(window(), TAB_PLAYBACK, QStringLiteral("Playback")));
            QVERIFY(page);
            window().setCurrentWidget(page);
            CPlaybackMenuwnd *panel = page->DevicePanel();
            const auto firstChannel = [panel]() -> QTreeWidgetItem * {
                for (QTreeWidgetItemIterator it(panel->treeWidget()); *it; ++it)
                    if ((*it)->parent() && (*it)->childCount() > 0)
                        return (*it)->child(0);
                return nullptr;
            };
            QTreeWidgetItem *channel = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((channel = firstChannel()) != nullptr, kWait);
            channel->setCheckState(0, Qt::Checked);
            SearchDay(panel, QDate::currentDate().addDays(-1));
            QTRY_VERIFY_WITH_TIMEOUT(page->ResultsDialog()->table()->rowCount() > 0, kWait);
            if (!page->ResultsDialog()->isVisible())
                QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnSearchResults")), Qt::LeftButton);
            QPushButton *down = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (down = page->ResultsDialog()->table()->findChild<QPushButton *>(QStringLiteral("btnDownload")))
                    && down->isVisible(),
                kWait);
            QTest::mouseClick(down, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(page->DownloadDialog()->isVisible(), kWait);
            page->ResultsDialog()->hide();
            failed = AboveAfterClick(page->DownloadDialog(), fullScreen);
            page->DownloadDialog()->hide();
        } else if (kind == QLatin1String("toast without a parent")) {
            CHintDialog::Times times;
            times.stayMs = times.closeMs = 3600 * 1000;
            CHintDialog::SetTimes(times);
            // The settings dialog's Save: the dialog closes, its toast stays without a parent.
            QString why;
            const QString modal = DuringModal(
                [&] { QVERIFY(ClickMainWindow(TitleStripPoint(window(), CTitleStrip::SETTING), &why)); },
                [] {
                    auto *save = QApplication::activeModalWidget()->findChild<QPushButton *>(QStringLiteral("btnSave"));
                    if (!save)
                        return QStringLiteral("no Save button");
                    QTest::mouseClick(save, Qt::LeftButton);
                    return QString();
                });
            QVERIFY2(modal.isEmpty(), qPrintable(modal + why));
            const QString told =
                CInitLanguage::GetInstance()->translate(QStringLiteral("Main.System config is saved successfully."));
            CHintDialog *saved = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *toast = qobject_cast<CHintDialog *>(w); toast && toast->isVisible())
                    for (const QPushButton *text : toast->findChildren<QPushButton *>())
                        if (text->text() == told)
                            saved = toast;
            QVERIFY(saved);
            QVERIFY(!saved->parentWidget());
            failed = AboveAfterClick(saved, fullScreen);
            delete saved;
            CHintDialog::SetTimes(CHintDialog::Times());
        } else if (kind == QLatin1String("message box")) {
            // The close button asks first, in a modal box.
            QString why;
            failed = DuringModal([&] { QVERIFY(ClickMainWindow(TitleStripPoint(window(), CTitleStrip::CLOSE), &why)); },
                                 [&] {
                                     auto *box = qobject_cast<CInformation *>(QApplication::activeModalWidget());
                                     return box ? AboveAfterClick(box, fullScreen) : QStringLiteral("no message box");
                                 });
            QVERIFY2(window().isVisible(), qPrintable(why));
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // The dialogs' drop-down lists open at their combo as X has it, on the loaded machine, in two
    // openings each: the Manual Add model list and the Task Editor's stream type list.
    void listsOpenAtTheirCombo_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Manual Add model list") << "manual add";
        QTest::newRow("Task Editor stream type list") << "task editor";
    }
    void listsOpenAtTheirCombo()
    {
        QFETCH(QString, dialog);
        QString why;
        QVERIFY2(SetMaximised(true, false, &why), qPrintable(why));
        for (int opening = 0; opening < 2; ++opening) {
            QString failed;
            if (dialog == QLatin1String("manual add")) {
                auto *page = qobject_cast<CDevicesWidget *>(
                    ProgramFixture::PageOf(window(), TAB_DEVICES, QStringLiteral("Device")));
                QVERIFY(page);
                window().setCurrentWidget(page);
                auto *add = page->findChild<QPushButton *>(QStringLiteral("btnAdd"));
                failed = DuringModal([&] { QTest::mouseClick(add, Qt::LeftButton); },
                                     [] {
                                         auto *d = qobject_cast<CDeviceAddDialog *>(QApplication::activeModalWidget());
                                         return d ? ListAtItsCombo(d, d->form().cmbModel) : QStringLiteral("no dialog");
                                     });
            } else {
                auto *page = qobject_cast<CTourTaskWidget *>(
                    ProgramFixture::PageOf(window(), TAB_TOURTASK, QStringLiteral("TourTask")));
                QVERIFY(page);
                window().setCurrentWidget(page);
                if (page->planList()->count() == 0)
                    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
                page->planList()->setCurrentRow(0);
                auto *add = page->tasks()->findChild<QPushButton *>(QStringLiteral("btnAddTask"));
                QVERIFY(add);
                QVERIFY(page->tasks()->editor()->parentWidget());
                failed =
                    DuringModal([&] { QTest::mouseClick(add, Qt::LeftButton); },
                                [page] {
                                    CTaskEditDialog *d = page->tasks()->editor();
                                    return ListAtItsCombo(d, d->findChild<QComboBox *>(QStringLiteral("cmbStream")));
                                });
            }
            QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("opening %1: %2").arg(opening + 1).arg(failed)));
        }
    }

    // Each window opens centred on the main window, wherever the main window stands when it opens:
    // also the windows that the code once put somewhere itself (Search Results, Image Adjust), and
    // at a second opening after the main window moved.
    void windowsOpenCentredOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"playback search results", "image adjust", "e-map view dialog"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void windowsOpenCentredOnTheMainWindow()
    {
        QFETCH(QString, kind);
        QString why;
        QVERIFY2(SetMaximised(false, false, &why), qPrintable(why));
        auto *live = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        QVERIFY(live);
        if (kind == QLatin1String("image adjust")) {
            // The camera plays in the live page's first window, which the operator right-clicks.
            CAppContext *context = CAppContext::GetInstance();
            if (context->GetPreviewWnd(0, 0)->m_nPlayState != 1)
                CRealPlayHandle::GetInstance()->OpenChannel(fx.camera, 0, 1, 0, CRealPlayHandle::KIND_LIVE, 0, 0, 0, 0,
                                                            0);
            QTRY_COMPARE_WITH_TIMEOUT(context->GetPreviewWnd(0, 0)->m_nPlayState, 1, kWait);
        }
        for (const QPoint &at : {QPoint(30, 20), QPoint(540, 210)}) {
            window().move(at);
            QTRY_VERIFY_WITH_TIMEOUT(XPosition(&window()) == at && window().pos() == at, kWait);
            QString failed;
            if (kind == QLatin1String("playback search results")) {
                auto *page = qobject_cast<CPlayBackWidget *>(
                    ProgramFixture::PageOf(window(), TAB_PLAYBACK, QStringLiteral("Playback")));
                QVERIFY(page);
                window().setCurrentWidget(page);
                QTest::mouseClick(page->DevicePanel()->findChild<QPushButton *>(QStringLiteral("btnSearchResults")),
                                  Qt::LeftButton);
                failed = CentredOnTheMainWindow(page->ResultsDialog());
                page->ResultsDialog()->hide();
            } else if (kind == QLatin1String("image adjust")) {
                window().setCurrentWidget(live);
                // The window menu's Image Adjust, picked as the operator does once the menu is up.
                QTimer pick;
                pick.setInterval(20);
                connect(&pick, &QTimer::timeout, [&pick] {
                    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                    if (!menu)
                        return;
                    for (QAction *action : menu->actions())
                        if (action->data().toInt() == CLiveViewWidget::MENU_IMAGE) {
                            pick.stop();
                            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                        }
                });
                pick.start();
                QWidget *pane = live->Grid()->GetHWND(0);
                failed =
                    DuringModal([&] { QTest::mouseClick(pane, Qt::RightButton, {}, pane->rect().center()); },
                                [&] {
                                    auto *adjust =
                                        qobject_cast<CImageAdjustDialog *>(QApplication::activeModalWidget());
                                    return adjust ? CentredOnTheMainWindow(adjust) : QStringLiteral("no image adjust");
                                });
            } else {
                CEMapDlg *maps = HandlerOf<CEMapDlg>(window());
                window().setCurrentWidget(live);
                QTest::mouseClick(live->findChild<QAbstractButton *>(QStringLiteral("btnEmap")), Qt::LeftButton);
                failed = CentredOnTheMainWindow(maps);
                maps->hide();
            }
            QVERIFY2(failed.isEmpty(),
                     qPrintable(QStringLiteral("main window at %1,%2: %3").arg(at.x()).arg(at.y()).arg(failed)));
        }
    }

    // Two toasts at once: side by side where X has them, both above the main window.
    void twoToastsDoNotOverlap()
    {
        CHintDialog::Times times;
        times.stayMs = times.closeMs = 3600 * 1000;
        times.slideMs = 50;
        CHintDialog::SetTimes(times);
        QString why;
        QVERIFY2(SetMaximised(true, false, &why), qPrintable(why));
        QList<QPointer<CHintDialog>> toasts;
        for (const char *text : {"Removed pelmark-cloud-1", "The talk ended"}) {
            auto *toast = new CHintDialog;
            toast->setContent(QString::fromLatin1(text), 0);
            toast->showHint();
            toasts << toast;
        }
        const auto placed = [&](int i) { return QRect(XPosition(toasts[i]), toasts[i]->size()); };
        // Where each rests: its slide has ended.
        const auto resting = [&](int i) {
            for (const QPropertyAnimation *slide : toasts[i]->findChildren<QPropertyAnimation *>())
                if (slide->propertyName() == "geometry" && slide->state() != QAbstractAnimation::Stopped)
                    return false;
            return toasts[i]->isVisible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(resting(0) && resting(1) && placed(0) == toasts[0]->geometry()
                                     && placed(1) == toasts[1]->geometry()
                                     && toasts[1]->geometry().bottom() < toasts[0]->geometry().top(),
                                 kWait);
        QVERIFY(!placed(0).intersects(placed(1)));
        Shot(QStringLiteral("toasts"));
        QVERIFY2(ClickMainWindow(QPoint(40, window().height() - 40), &why), qPrintable(why));
        for (const QPointer<CHintDialog> &toast : toasts) {
            QVERIFY2(StackedAbove(toast, m_window.get(), &why), qPrintable(why));
            delete toast;
        }
        CHintDialog::SetTimes(CHintDialog::Times());
    }
};

int main(int argc, char **argv)
{
    // Started by ctest: again, under X with a window manager.
    if (!qEnvironmentVariableIsSet("KORVEL_UNDER_WM")) {
        qputenv("KORVEL_UNDER_WM", "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The program paints without OpenGL; the X platform's GL integration would load a driver
        // and unload it at the end, leaving an allocation the leak checker can no longer name.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        QTemporaryDir folder;
        QStringList arguments{QStringLiteral(KORVEL_SOURCE_DIR "/scripts/shots-under-wm.sh"),
                              QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath(), folder.path()};
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return QProcess::execute(QStringLiteral("bash"), arguments);
    }
    // The script's folder argument is not the test's.
    QVector<char *> args(argv, argv + argc);
    if (args.size() > 1)
        args.remove(1);
    int count = args.size();
    QApplication app(count, args.data());
    TestWindowsUnderWm test;
    return QTest::qExec(&test, count, args.data());
}
#include "TestWindowsUnderWm.moc"
