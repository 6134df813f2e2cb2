#include <QtTest>

#include "QuietWindow.h"
#include "mainwindow/CTitleStrip.h"
#include "pages/events/CAlarmEventDialog.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CMyLabel.h"
#include "widgets/CPUandRAM.h"

#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QWindow>

namespace {
QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QLatin1String(key));
}

void Move(QWidget *w, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The box of the pixels where two pictures of one size differ.
QRect Difference(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The regions a widget is asked to paint from now on.
struct PaintRegions : QObject
{
    explicit PaintRegions(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            united += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
    QRegion united;
};
} // namespace

// The main window's title strip, driven with the mouse as main() builds the window.
class TestMainWindowTitle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PrepareQuietWindows(); }

    void init()
    {
        QVERIFY(PrepareDataDir(1));
        LogIn(QStringLiteral("qirnu"));
    }

    void buttonsOfTheStrip()
    {
        FatherTabWidget window;
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (CTitleStrip::Button b :
             {CTitleStrip::ADD_TAB, CTitleStrip::CLOSE, CTitleStrip::MAXIMISE, CTitleStrip::MINIMISE, CTitleStrip::CPU,
              CTitleStrip::SETTING, CTitleStrip::USER, CTitleStrip::ALARM_NUM, CTitleStrip::ALARM_VOICE})
            QVERIFY2(TitleStripPoint(window, b).x() >= 0, qPrintable(QString::number(b)));

        // Hovering marks the button.
        Move(&window, TitleStripPoint(window, CTitleStrip::CLOSE));
        QCOMPARE(HandlerOf<CMainWindowTitle>(window)->HoveredButton(), int(CTitleStrip::CLOSE));
        Move(&window, QPoint(window.width() / 2, window.height() / 2));
        QCOMPARE(HandlerOf<CMainWindowTitle>(window)->HoveredButton(), int(CTitleStrip::NONE));

        // The add-tab button opens a start page beside the one there is.
        const int tabs = window.count();
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::ADD_TAB));
        QCOMPARE(window.count(), tabs + 1);

        // The alarm sound icon turns the sound off and on.
        CAppContext *context = CAppContext::GetInstance();
        const bool sound = context->m_bAlarmSound;
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::ALARM_VOICE));
        QCOMPARE(bool(context->m_bAlarmSound), !sound);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::ALARM_VOICE));
        QCOMPARE(bool(context->m_bAlarmSound), sound);

        // The gauge icon shows the gauge.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::CPU));
        QVERIFY(HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->isVisible());
        HandlerOf<CMainWindowTitle>(window)->ResourceGauge()->hide();

        // The clock ticks into its label.
        QVERIFY(HandlerOf<CMainWindowTitle>(window)->TimeLabel());
        QCOMPARE(HandlerOf<CMainWindowTitle>(window)->TimeLabel()->objectName(), QString("labTime"));
        QTRY_COMPARE_WITH_TIMEOUT(HandlerOf<CMainWindowTitle>(window)->TimeLabel()->text(),
                                  HandlerOf<CMainWindowTitle>(window)->ClockText(), 30000);
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->TimeLabel()->text().isEmpty());
    }

    // A new alarm count repaints the count, not the window: with a storm of alarms a whole-window
    // repaint each time would keep the GUI thread painting every video window.
    void alarmCountRepaintsOnlyTheCount()
    {
        FatherTabWidget window;
        window.resize(1024, 768);
        PaintRegions painted(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first paint of the whole window is over before the count changes.
        QTRY_VERIFY_WITH_TIMEOUT(painted.united.contains(window.rect()), 30000);
        QCoreApplication::processEvents();
        painted.united = QRegion();
        const QRect count = HandlerOf<CMainWindowTitle>(window)->Strip().AlarmRect();
        // Below the title strip: the pages and their video windows.
        const int stripBottom = qMax(count.bottom(), window.tabBar()->geometry().bottom()) + 1;
        const QRect pageArea(0, stripBottom, window.width(), window.height() - stripBottom);
        QVERIFY(!count.isEmpty());
        QVERIFY(!count.intersects(pageArea));

        window.RefreshAlarmCount();
        QTRY_VERIFY_WITH_TIMEOUT(painted.united.contains(count), 30000);
        QVERIFY2(!painted.united.intersects(pageArea),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(painted.united.boundingRect().x())
                                .arg(painted.united.boundingRect().y())
                                .arg(painted.united.boundingRect().width())
                                .arg(painted.united.boundingRect().height())));
    }

    void closeAsksFirst()
    {
        FatherTabWidget window;
        window.resize(1024, 768);
        window.show();
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(0);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::CLOSE));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, Tr("Main.Are you sure to exit application?"));
        QVERIFY(window.isVisible());
    }

    void maximiseRestoreAndDrag()
    {
        FatherTabWidget window;
        window.resize(1024, 768);
        window.move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect normal = window.geometry();

        // Dragging the strip moves the window.
        const QPoint grip(TitleStripPoint(window, CTitleStrip::ADD_TAB).x() + 60, 3);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, grip);
        QVERIFY(HandlerOf<CMainWindowTitle>(window)->IsDraggingStrip());
        const QPoint target = window.mapToGlobal(grip) + QPoint(40, 30);
        QMouseEvent drag(QEvent::MouseMove, window.mapFromGlobal(target), target, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&window, &drag);
        QCOMPARE(window.pos(), target - grip);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, grip);
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->IsDraggingStrip());
        const QRect moved = window.geometry();
        QVERIFY(moved != normal);

        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::MAXIMISE));
        QVERIFY(HandlerOf<CMainWindowTitle>(window)->IsMaximised());
        // The platform gives the window its maximised place.
        const QRect maximised = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(window.geometry(), maximised);
        // While maximised the strip does not move the window.
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), 3));
        const QPoint away = window.mapToGlobal(QPoint(grip.x(), 3)) + QPoint(50, 50);
        QMouseEvent stay(QEvent::MouseMove, window.mapFromGlobal(away), away, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&window, &stay);
        QCOMPARE(window.geometry(), maximised);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), 3));

        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::RESTORE));
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->IsMaximised());
        QTRY_COMPARE(window.geometry(), moved);

        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::MINIMISE));
        QCOMPARE(window.windowState(), Qt::WindowMinimized);
    }

    // Maximised by its button through the window state a window manager knows (full screen with the
    // setting "System/Maxtype"), and restored by it. The alarm pop-up the window made stays in the
    // window manager's care, kept on top and transient for the main window, so that a window manager
    // keeps it above the window in every state of it (the stacking itself: test_windows_under_wm).
    void maximisedWindowLeavesThePopupAbove_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("maximised") << false;
        QTest::newRow("full screen") << true;
    }
    void maximisedWindowLeavesThePopupAbove()
    {
        QFETCH(bool, fullScreen);
        CAppContext::GetInstance()->m_bEventDialog = true;
        CAppContext::GetInstance()->m_bMaxType = fullScreen;
        FatherTabWidget window;
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::MAXIMISE));
        QCOMPARE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen),
                 fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
        const QScreen *screen = QGuiApplication::primaryScreen();
        QTRY_COMPARE(window.geometry(), fullScreen ? screen->geometry() : screen->availableGeometry());

        CAlarmEventDialog *popup = AlarmPopup();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->windowHandle()->transientParent(), window.windowHandle());
        QVERIFY(popup->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!popup->windowHandle()->flags().testFlag(Qt::BypassWindowManagerHint));
        // The main window itself neither keeps on top nor leaves the window manager.
        for (Qt::WindowType flag : {Qt::WindowStaysOnTopHint, Qt::BypassWindowManagerHint})
            QVERIFY(!window.windowHandle()->flags().testFlag(flag));

        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::RESTORE));
        QCOMPARE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), Qt::WindowNoState);
        QTRY_COMPARE(window.size(), QSize(1024, 768));
        CAppContext::GetInstance()->m_bMaxType = false;
    }

    void userIconOpensTheMainMenu()
    {
        FatherTabWidget window;
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList seen;
        std::function<void()> closeMenu;
        closeMenu = [&seen, &closeMenu] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(20, closeMenu);
                return;
            }
            for (QAction *action : menu->actions())
                seen << action->text();
            menu->close();
        };
        QTimer::singleShot(0, closeMenu);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, TitleStripPoint(window, CTitleStrip::USER));
        QCOMPARE(
            seen,
            (QStringList{Tr("Main.Lock screen"), Tr("Main.Switch User"), Tr("Main.Help manual"), Tr("Main.About")}));
        QVERIFY(!HandlerOf<CMainWindowTitle>(window)->IsDraggingStrip());
    }

    // A skin's tab row may be higher than the pictures of the strip (a skin of picture tabs): the
    // add-tab plus and the title keep their shape rather than being drawn stretched to the row.
    void picturesOfTheTabRowKeepTheirShape()
    {
        FatherTabWidget window; // reads the skin's pictures
        CAppContext *c = CAppContext::GetInstance();
        const QImage add = c->m_imgAddTab;
        QVERIFY(!add.isNull() && !c->m_imgTitle.isNull());
        CTitleStrip::State state;
        state.width = 900;
        state.tabBarWidth = 200;
        state.tabBarHeight = 2 * qMax(add.height(), c->m_imgTitle.height()) + 10;
        const auto paint = [&state] {
            QImage strip(state.width, state.tabBarHeight, QImage::Format_ARGB32);
            strip.fill(Qt::black);
            QPainter painter(&strip);
            CTitleStrip(state).Paint(painter, CTitleStrip::NONE, false, true, 0);
            return strip;
        };
        const QImage with = paint();
        // The strip once more with a clear picture in the plus's place: what differs is the plus.
        QImage clear(add.size(), QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        c->m_imgAddTab = clear;
        const QImage without = paint();
        c->m_imgAddTab = add;
        QImage alone(add.size(), QImage::Format_ARGB32);
        alone.fill(Qt::black);
        QPainter(&alone).drawImage(0, 0, add);
        QImage ground(add.size(), QImage::Format_ARGB32);
        ground.fill(Qt::black);

        const QRect drawn = Difference(with, without);
        QVERIFY(!drawn.isEmpty());
        QCOMPARE(drawn.size(), Difference(alone, ground).size());
        QVERIFY2(qAbs(drawn.center().y() - (state.tabBarHeight - 1) / 2) <= 1,
                 qPrintable(QString::number(drawn.center().y())));
    }

    void smallestSizeKeepsTheStripApart()
    {
        FatherTabWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(window.width() >= CTitleStrip::MinimumWidth(true));
        // The add-tab button ends left of the first icon of the icon row.
        const QPoint add = TitleStripPoint(window, CTitleStrip::ADD_TAB);
        const QPoint voice = TitleStripPoint(window, CTitleStrip::ALARM_VOICE);
        QVERIFY2(add.x() < voice.x(), qPrintable(QString("%1 %2").arg(add.x()).arg(voice.x())));
    }
};

QTEST_MAIN(TestMainWindowTitle)
#include "TestMainWindowTitle.moc"
