/*
 * Exercises the video window grid CVideoWnd and its helpers under Qt Test: layouts and how the
 * grid reports them, the order of active-window signals, drops of tree items and of windows,
 * frames stored from a worker thread through FrameWindowTable, scaling, per-window and strip
 * buttons, mouse modes, full screen, playback bars and language files. Most tests build their own
 * shown grid with shownGrid, drive it through its public calls or through mouse, drag and wheel
 * events sent straight to the window widget around a frame window, and check what they catch with
 * QSignalSpy or lambdas. Events go through QApplication::sendEvent, so their handlers have run
 * when the call returns and results are checked at once; processEvents is called where layout or
 * painting must settle first. Two tests set process-wide state on CVideoWnd, the tree item reader
 * and the language file, and clear it at their end.
 */
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <thread>

#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/ddraw/I420Converter.h"
#include "platform/videownd/CVideoTitleBar.h"
#include "platform/videownd/CVideoWnd.h"
#include "platform/videownd/CVideoWndButton.h"
#include "platform/videownd/VideoWndDrag.h"
#include "platform/videownd/VideoWndLayout.h"
#include "platform/videownd/VideoWndSkin.h"
#include "tests/platform/ddraw/SyntheticI420.h"

namespace {

// The trees' payload as the program builds it: format "mydata", the tree's tag as text, the item.
class TreePayload : public QMimeData
{
public:
    // The tree item readTestPayload returns for this payload; left null, a drop carries no item.
    QTreeWidgetItem *item = nullptr;
    // Claims the "mydata" format on top of what QMimeData itself holds, so a drop target looking
    // for that format takes this object as a tree drag, while its text (the tree's tag) comes from
    // setText.
    bool hasFormat(const QString &format) const override
    {
        return format == QLatin1String("mydata") || QMimeData::hasFormat(format);
    }
};

// Installed with CVideoWnd::SetTreeItemReader; the QObject argument is not used here.
QTreeWidgetItem *readTestPayload(const QMimeData *data, QObject *)
{
    // dynamic_cast gives null for any other QMimeData, such as the plain-text payload in
    // treeItemDropReportsItemAndWindow, so that drop yields no item.
    const auto *payload = dynamic_cast<const TreePayload *>(data);
    return payload ? payload->item : nullptr;
}

// Builds a top-level grid of count windows at 800x600, so each window has real geometry, shows it,
// switches it to shown windows, then processes events so layout and visibility are applied before
// the caller measures anything.
std::unique_ptr<CVideoWnd> shownGrid(_WND_TYPE type, int count, int shown)
{
    auto grid = std::make_unique<CVideoWnd>(nullptr, type, count);
    grid->resize(800, 600);
    grid->show();
    grid->SetShowWndNo(shown);
    QCoreApplication::processEvents();
    return grid;
}

// The window itself (frame and bars) around the frame window of index i.
QWidget *windowOf(CVideoWnd &grid, int i)
{
    // GetHWND gives the frame window that holds the picture; its parent is the window with frame,
    // title strip and buttons, which is where mouse events and drops are sent and where per-window
    // buttons are looked up.
    return grid.GetHWND(i)->parentWidget();
}

// Builds the event at a widget-local position with the matching global one and delivers it
// synchronously, bypassing the platform's input handling.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void press(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A press names the button both as the cause and as held.
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button);
}

void release(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release no button is held.
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void drag(QWidget *w, QPoint pos)
{
    // A move has no causing button; the left button is reported as held, which makes it a drag.
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

// Plays a drag-enter and then a drop at the window's centre, as a real drag would; a refused enter
// returns false without sending the drop, so false stands for either refusal.
bool drop(QWidget *window, QMimeData *data)
{
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
    return dropped.isAccepted();
}

CVideoWndButton *button(QWidget *parent, const QString &name)
{
    // Searches all descendants by object name and returns null when there is none.
    return parent->findChild<CVideoWndButton *>(name);
}

// Stores one packed I420 picture into the target found by handle from a separate thread, so Store
// is exercised off the GUI thread; false when Find gives no target or Store refuses.
bool storeFromThread(intptr_t handle, const std::vector<uint8_t> &bytes, int w, int h)
{
    const auto target = FrameWindowTable::Find(handle);
    bool stored = false;
    // The worker captures by reference; the join below keeps target, bytes and stored alive for
    // it.
    std::thread worker([&] {
        I420Converter converter;
        stored =
            target && target->Store(converter, I420Picture::FromPacked(bytes.data(), w, h), QRect(), FrameOverlay());
    });
    // Joining before reading stored makes the result known here and avoids reading it while the
    // worker writes it.
    worker.join();
    return stored;
}

} // namespace

// Each slot builds its own grids, so window state does not carry over between tests; only the
// static reader and language file are process-wide.
class TestVideoWnd : public QObject
{
    Q_OBJECT

private slots:
    // Rows give a window count, the show mode the grid should then report, and how many of the
    // layout's columns window 0 spans. Counts with no mode of their own report SHOW_MODE_OTHER: 3
    // windows on 2 columns, 10 on 4, 75 on 9. In "6" window 0 spans 2 of 3 columns, in "8" 3 of 4.
    void layouts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("firstColumns"); // columns of the grid taken by window 0 ...
        QTest::addColumn<int>("columns");      // ... out of these
        QTest::newRow("1") << 1 << int(SHOW_MODE_1) << 1 << 1;
        QTest::newRow("4") << 4 << int(SHOW_MODE_4) << 1 << 2;
        QTest::newRow("6") << 6 << int(SHOW_MODE_6) << 2 << 3;
        QTest::newRow("8") << 8 << int(SHOW_MODE_8) << 3 << 4;
        QTest::newRow("9") << 9 << int(SHOW_MODE_9) << 1 << 3;
        QTest::newRow("16") << 16 << int(SHOW_MODE_16) << 1 << 4;
        QTest::newRow("25") << 25 << int(SHOW_MODE_25) << 1 << 5;
        QTest::newRow("36") << 36 << int(SHOW_MODE_36) << 1 << 6;
        QTest::newRow("64") << 64 << int(SHOW_MODE_64) << 1 << 8;
        QTest::newRow("tour of 3") << 3 << int(SHOW_MODE_OTHER) << 1 << 2;
        QTest::newRow("tour of 10") << 10 << int(SHOW_MODE_OTHER) << 1 << 4;
        QTest::newRow("all 75") << 75 << int(SHOW_MODE_OTHER) << 1 << 9;
    }

    void layouts()
    {
        QFETCH(int, count);
        QFETCH(int, mode);
        QFETCH(int, firstColumns);
        QFETCH(int, columns);

        // The windows tile the area without overlapping; gaps are the spacing only.
        const QRect area(0, 0, 1201, 901);
        // The odd size 1201x901 keeps widths from dividing evenly, so the overlap check also
        // covers rounding.
        const VideoWndLayout layout(count);
        QCOMPARE(layout.Count(), count);
        QRegion covered;
        for (int i = 0; i < count; ++i) {
            const QRect r = layout.Rect(i, area, 1);
            QVERIFY(area.contains(r));
            QVERIFY(!r.isEmpty());
            // The message names the first window whose rectangle overlaps an earlier one.
            QVERIFY2(!covered.intersects(r), qPrintable(QString::number(i)));
            covered += r;
        }
        // With 0 as the third argument window 0's width is exactly its share of the columns, in
        // integer division: for "8", 1201 * 3 / 4 = 900; for "6", 1201 * 2 / 3 = 800.
        QCOMPARE(layout.Rect(0, area, 0).width(), area.width() * firstColumns / columns);

        // The grid shows exactly that many windows and says so once.
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 1);
        // Attached after shownGrid's SetShowWndNo(1), so only the change under test is counted: 1
        // to 1 is expected to emit nothing, any other count once.
        QSignalSpy changed(grid.get(), &CVideoWnd::sig_wndNumberChanged);
        grid->SetShowWndNo(count);
        QCOMPARE(changed.count(), count == 1 ? 0 : 1);
        QCOMPARE(grid->ShowWndNo(), count);
        for (int i = 0; i < grid->WndCount(); ++i)
            QCOMPARE(grid->GetHWND(i)->isVisible(), i < count);
        __WND_SHOW_MODE shown;
        grid->GetShowMode(shown);
        QCOMPARE(int(shown), mode);
        // GetPageNo fills the shown count and a second value the test only bounds to 0..9;
        // together they are the pair slot_changePageNo takes below.
        int a = -1, b = -1;
        grid->GetPageNo(a, b);
        QCOMPARE(a, count);
        QVERIFY(b >= 0 && b < 10);

        // The saved pair brings the same layout back.
        auto restored = shownGrid(WND_TYPE_LIVE, 75, 4);
        // A grid started at 4 windows must reach the same count from the saved pair alone.
        restored->slot_changePageNo(a, b);
        QCOMPARE(restored->ShowWndNo(), count);
    }

    // The three signals are logged as text in arrival order, so one comparison checks which of
    // them fire and in what order.
    void activeWindowSignalsInOrder()
    {
        auto grid = shownGrid(WND_TYPE_PREVIEW, 75, 16);
        QStringList events;
        connect(grid.get(), &CVideoWnd::sig_Activechangebefor,
                [&](int i) { events << QStringLiteral("before %1").arg(i); });
        connect(grid.get(), &CVideoWnd::sig_activeWnd, [&](int i) { events << QStringLiteral("active %1").arg(i); });
        connect(grid.get(), &CVideoWnd::sig_wndNumberChanged,
                [&](int n) { events << QStringLiteral("count %1").arg(n); });

        grid->SetActiveWnd(3);
        press(windowOf(*grid, 7), QPoint(20, 30));
        release(windowOf(*grid, 7), QPoint(20, 30));
        grid->SetActiveWnd(7);  // already active: nothing
        grid->SetActiveWnd(16); // not shown: refused
        grid->SetActiveWnd(-1);
        // Trace: window 0 is active at first, SetActiveWnd(3) gives "before 0" and "active 3", the
        // click on window 7 gives "before 3" and "active 7", and the three calls after it add
        // nothing.
        QCOMPARE(events, QStringList({"before 0", "active 3", "before 3", "active 7"}));
        QCOMPARE(grid->activeWndNo(), 7);

        // A smaller layout moves the active window onto the last window shown, before it reports.
        events.clear();
        grid->SetShowWndNo(4);
        QCOMPARE(events, QStringList({"before 7", "active 3", "count 4"}));
        QCOMPARE(grid->activeWndNo(), 3);
        events.clear();
        // From 4 windows to 1: window 3 is outside again, so the active window moves to window 0,
        // the only one shown, and the count is reported last.
        grid->slot_changePageNo(1); // the tour runner's count
        QCOMPARE(events, QStringList({"before 3", "active 0", "count 1"}));
    }

    void treeItemDropReportsItemAndWindow()
    {
        // Static setter: readTestPayload is what lets the grid get the item out of a TreePayload,
        // and it is reset at the end of the test.
        CVideoWnd::SetTreeItemReader(readTestPayload);
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 9);
        QList<QPair<QTreeWidgetItem *, int>> dropped;
        connect(grid.get(), &CVideoWnd::sig_DragEvent, [&](QTreeWidgetItem *item, int i) {
            dropped.append({item, i});
        });
        QTreeWidget tree;
        auto *channel = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Camera 01")));

        TreePayload payload;
        payload.setText(QStringLiteral("0"));
        payload.item = channel;
        QVERIFY(drop(windowOf(*grid, 5), &payload));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0].first, channel);
        QCOMPARE(dropped[0].second, 5);
        QCOMPARE(grid->activeWndNo(), 0); // the receiver decides about the active window

        // Plain text is no tree item.
        QMimeData text;
        text.setText(QStringLiteral("0"));
        // Same text, but not a TreePayload: readTestPayload finds no item, and the drop must be
        // refused without a signal.
        QVERIFY(!drop(windowOf(*grid, 5), &text));
        QCOMPARE(dropped.count(), 1);

        // The alarm grid takes no drops.
        auto alarm = shownGrid(WND_TYPE_ALARM, 75, 4);
        int alarmDropped = 0;
        connect(alarm.get(), &CVideoWnd::sig_DragEvent, [&] { ++alarmDropped; });
        // Even a payload the live grid accepted is refused by the alarm grid.
        QVERIFY(!drop(windowOf(*alarm, 1), &payload));
        QCOMPARE(alarmDropped, 0);
        CVideoWnd::SetTreeItemReader(nullptr);
    }

    void windowDraggedOntoWindow()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        auto other = shownGrid(WND_TYPE_LIVE, 75, 4);
        QSignalSpy changed(grid.get(), &CVideoWnd::sig_ChangeWnd);

        // WindowPayload builds the payload a window drag carries, naming its grid and window; the
        // caller owns it.
        std::unique_ptr<QMimeData> fromOne(VideoWndDrag::WindowPayload(grid.get(), 1));
        QVERIFY(drop(windowOf(*grid, 3), fromOne.get()));
        QCOMPARE(changed.count(), 1);
        // The signal carries source then target: window 1 dropped onto window 3.
        QCOMPARE(changed[0][0].toInt(), 1);
        QCOMPARE(changed[0][1].toInt(), 3);

        // Onto itself: nothing; from another grid: refused.
        drop(windowOf(*grid, 1), fromOne.get());
        // A payload naming a different grid must be refused even though it is a window drag.
        std::unique_ptr<QMimeData> foreign(VideoWndDrag::WindowPayload(other.get(), 2));
        QVERIFY(!drop(windowOf(*grid, 3), foreign.get()));
        // Still one: the drop of window 1 onto itself emitted nothing.
        QCOMPARE(changed.count(), 1);

        // A drag starts from a plain window only after the pointer moved far enough; under the
        // offscreen platform the drag ends at once, so only the absence of other signals is seen.
        QSignalSpy region(grid.get(), &CVideoWnd::sig_RectanglePoint);
        // The move from (30,30) to (80,90) is 50 and 60 pixels, past the drag threshold, while the
        // window is in its plain mode, so no region signal may fire.
        press(windowOf(*grid, 2), QPoint(30, 30));
        drag(windowOf(*grid, 2), QPoint(80, 90));
        release(windowOf(*grid, 2), QPoint(80, 90));
        QCOMPARE(region.count(), 0);
    }

    void frameFromWorkerThreadAppearsInWindow()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        FrameWindow *pane = grid->GetHWND(2);
        // storeFromThread finds the target by handle, so the frame window's own handle and the
        // grid's GetWndHandle must agree.
        QVERIFY(pane && pane->Handle() == grid->GetWndHandle(2));
        // A 352x288 picture of four vertical colour bars.
        const auto bars = SyntheticI420::Make(352, 288, 0, false);

        // While the grid refreshes the window itself it shows its empty look, not the frame.
        QVERIFY(storeFromThread(pane->Handle(), bars, 352, 288));
        const QColor empty = VideoWndSkin::ForStyle(CVideoWnd::Skin()).windowBackground;
        // x at width / 8 is the middle of the first of four bars, where a drawn frame would differ
        // from the empty background.
        QCOMPARE(QColor(pane->grab().toImage().pixel(pane->width() / 8, pane->height() / 2)), empty);

        // Video shown: the newest frame fills the window, bar by bar.
        grid->EnableRefresh(2, false);
        QVERIFY(storeFromThread(pane->Handle(), bars, 352, 288));
        // Pending paints run before the grab.
        QCoreApplication::processEvents();
        // The grab is of the outer window, and pane->pos() offsets the samples, so the frame must
        // also land where the pane lies inside it.
        const QImage shown = windowOf(*grid, 2)->grab().toImage();
        const QPoint origin = pane->pos();
        for (int bar = 0; bar < 4; ++bar) {
            // Bar centres at 1/8, 3/8, 5/8 and 7/8 of the pane's width: for a 400-pixel pane, x =
            // 50, 150, 250, 350.
            const QPoint at = origin + QPoint(pane->width() * (2 * bar + 1) / 8, pane->height() / 2);
            QVERIFY2(SyntheticI420::Near(shown.pixel(at), SyntheticI420::BarColour(bar)),
                     qPrintable(QString::number(bar)));
        }

        // A message is painted over the frame; windows outside the layout take no frames.
        // Over the red and green bars in the middle, only the message's text is nearly white.
        auto whiteInMiddle = [pane] {
            // Counts near-white pixels (tolerance 40) in a band 20 pixels high across the middle
            // quarter of the pane, from 3/8 to 5/8 of its width.
            const QImage img = pane->grab().toImage();
            int count = 0;
            for (int y = pane->height() / 2 - 10; y < pane->height() / 2 + 10; ++y)
                for (int x = pane->width() * 3 / 8; x < pane->width() * 5 / 8; ++x)
                    count += SyntheticI420::Near(img.pixel(x, y), Qt::white, 40);
            return count;
        };
        QCOMPARE(whiteInMiddle(), 0);
        grid->SetMessage(2, QStringLiteral("Connecting device now"));
        QVERIFY(whiteInMiddle() > 20);
        // With 4 windows shown, window 10 is outside the layout, and storing into it must fail.
        QVERIFY(!storeFromThread(grid->GetWndHandle(10), bars, 352, 288));
    }

    void scaleKeepsProportions()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 1);
        FrameWindow *pane = grid->GetHWND(0);
        int w = 0, h = 0;
        grid->setScaseType(Scase_16_9, 0);
        grid->GetWindowRect(0, w, h);
        // GetWindowRect reports the frame window's own size.
        QCOMPARE(QSize(w, h), pane->size());
        // Integer sizes allow a small miss: 640x360 gives 5760 on both sides; 641x360 gives 5769
        // against 5760, a difference of 9, within 16.
        QVERIFY(std::abs(w * 9 - h * 16) <= 16);
        QCOMPARE(grid->getScaseType(0), Scase_16_9);

        // Original: the picture's own proportions once a picture came.
        grid->setScaseType(Scase_Original, 0);
        grid->EnableRefresh(0, false);
        // A 400x100 picture, so Original should give a width four times the height.
        QVERIFY(storeFromThread(pane->Handle(), SyntheticI420::Make(400, 100, 0), 400, 100));
        // The repaint and event processing let the stored picture take effect before the size is
        // read.
        pane->repaint();
        QCoreApplication::processEvents();
        grid->GetWindowRect(0, w, h);
        // 560x140 is exact; one pixel more or less of height moves 4h by 4, the tolerance.
        QVERIFY2(std::abs(w - 4 * h) <= 4, qPrintable(QStringLiteral("%1x%2").arg(w).arg(h)));

        grid->setScaseType(Scase_Full, 0);
        grid->GetWindowRect(0, w, h);
        // Full takes the whole window less 4 pixels each way, 2 on each side, as in the mouse
        // test's offset.
        QCOMPARE(QSize(w, h), windowOf(*grid, 0)->size() - QSize(4, 4));
        // A window outside the layout has no size.
        grid->GetWindowRect(5, w, h);
        // Only window 0 is shown here, so window 5 reports 0x0.
        QCOMPARE(QSize(w, h), QSize(0, 0));
    }

    // wndBtn_N are a window's own buttons, stripBtn_N and stripLayout_N the grid's strip;
    // stateAfter is what GetWndBtnState reports after one click: 1 for toggles such as record,
    // sound, zoom and pause, 0 for one-shot actions.
    void buttonClicks_data()
    {
        QTest::addColumn<int>("gridType");
        QTest::addColumn<QString>("name"); // object name of the button
        QTest::addColumn<int>("window");   // window whose button it is (strip: the active one)
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("stateAfter");
        QTest::newRow("live record") << int(WND_TYPE_LIVE) << "wndBtn_1" << 1 << int(Btn_Record) << 1;
        QTest::newRow("live snapshot") << int(WND_TYPE_LIVE) << "wndBtn_3" << 1 << int(Btn_Snapshot) << 0;
        QTest::newRow("live sound") << int(WND_TYPE_LIVE) << "wndBtn_4" << 1 << int(Btn_Sound) << 1;
        QTest::newRow("live replay") << int(WND_TYPE_LIVE) << "wndBtn_5" << 1 << int(Btn_Replay) << 0;
        QTest::newRow("live zoom") << int(WND_TYPE_LIVE) << "wndBtn_6" << 1 << int(Btn_Zoom) << 1;
        QTest::newRow("live close") << int(WND_TYPE_LIVE) << "wndBtn_9" << 1 << int(Btn_Close) << 0;
        QTest::newRow("live save view") << int(WND_TYPE_LIVE) << "stripBtn_10" << 1 << int(Btn_SaveView) << 0;
        QTest::newRow("alarm close") << int(WND_TYPE_ALARM) << "wndBtn_0" << 1 << int(Btn_Stop) << 0;
        QTest::newRow("playback pause") << int(WND_TYPE_PLAYBACK) << "stripBtn_14" << 1 << int(Btn_Pause) << 1;
        QTest::newRow("playback stop") << int(WND_TYPE_PLAYBACK) << "stripBtn_0" << 1 << int(Btn_Stop) << 0;
        QTest::newRow("playback open file") << int(WND_TYPE_PLAYBACK) << "stripBtn_13" << 1 << int(Btn_OpenFile) << 0;
        QTest::newRow("playback split 6") << int(WND_TYPE_PLAYBACK) << "stripLayout_6" << 1 << int(Btn_Split6) << 0;
    }

    void buttonClicks()
    {
        QFETCH(int, gridType);
        QFETCH(QString, name);
        QFETCH(int, window);
        QFETCH(int, type);
        QFETCH(int, stateAfter);

        // Playback grids are built with 9 windows, others with 75, all showing 4.
        auto grid = shownGrid(static_cast<_WND_TYPE>(gridType), gridType == WND_TYPE_PLAYBACK ? 9 : 75, 4);
        // The title comes first because a window's title strip, and with it its buttons, is made
        // when the window first has a title.
        grid->SetTitle(window, QStringLiteral("Gate:Camera 01"));
        grid->SetActiveWnd(window);
        QCoreApplication::processEvents();
        QSignalSpy clicked(grid.get(), &CVideoWnd::sig_OnWndBtnClick);
        CVideoWndButton *b = button(grid.get(), name);
        // Every window has its own wndBtn_N, so these are looked up under the chosen window rather
        // than the first match in the grid.
        if (name.startsWith(QLatin1String("wndBtn")))
            b = button(windowOf(*grid, window), name);
        QVERIFY(b);
        QVERIFY(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked[0][0].toInt(), window);
        // The button type arrives as a Btn_type_EX inside the QVariant.
        QCOMPARE(int(clicked[0][1].value<Btn_type_EX>()), type);
        QCOMPARE(grid->GetWndBtnState(window, Btn_type_EX(type)), stateAfter);
        QCOMPARE(grid->ShowWndNo(), 4); // layout buttons of the playback grid leave the layout to the page

        // A disabled button sends nothing.
        grid->SetWndBtnState(window, Btn_type_EX(type), -1);
        QTest::mouseClick(b, Qt::LeftButton);
        // Only the playback grid's stripLayout buttons still emit after state -1, so their count
        // reaches 2; every other row must stay at 1.
        QCOMPARE(clicked.count(),
                 gridType == WND_TYPE_PLAYBACK && name.startsWith(QLatin1String("stripLayout")) ? 2 : 1);
    }

    void buttonStatesAndTools()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        grid->SetWndBtnState(2, Btn_Record, 1);
        QVERIFY(grid->btncheck(2, Btn_Record));
        // After state 1, this two-argument call leaves record unchecked.
        grid->setBtnCheck(2, Btn_Record);
        QVERIFY(!grid->btncheck(2, Btn_Record));
        grid->SetBtnCheck(2, Btn_Zoom, true);
        QVERIFY(grid->btncheck(2, Btn_Zoom));

        // Tools off for the active window: its video buttons are shown disabled, close stays usable.
        grid->SetTitle(0, QStringLiteral("Gate:Camera 01"));
        // With (false, false) snapshot and sound are disabled and close is not; with (true, false)
        // snapshot comes back while sound stays off.
        grid->SetToolBtnEnable(false, false);
        QCoreApplication::processEvents();
        QWidget *w0 = windowOf(*grid, 0);
        QVERIFY(!button(w0, "wndBtn_3")->isEnabled());
        QVERIFY(!button(w0, "wndBtn_4")->isEnabled());
        QVERIFY(button(w0, "wndBtn_9")->isEnabled());
        grid->SetToolBtnEnable(true, false);
        QVERIFY(button(w0, "wndBtn_3")->isEnabled());
        QVERIFY(!button(w0, "wndBtn_4")->isEnabled());

        // Reset: caption, message and buttons go, the window shows its empty look again.
        grid->SetMessage(2, QStringLiteral("x"));
        grid->EnableRefresh(2, false);
        grid->setMousMsg(2, true);
        // ResetWnd clears the message, the zoom check and the mouse-message mode, and turns
        // refresh back on.
        grid->ResetWnd(2);
        QCOMPARE(grid->Message(2), QString());
        QVERIFY(!grid->btncheck(2, Btn_Zoom));
        QVERIFY(grid->RefreshEnabled(2));
        QVERIFY(!grid->mousMsg(2));
    }

    // A window's title strip lies above its picture: no scale puts the picture under it.
    void titleStripLeavesThePictureWhole_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("full window") << int(Scase_Full);
        QTest::newRow("4:3") << int(Scase_4_3);
        QTest::newRow("16:9") << int(Scase_16_9);
        QTest::newRow("9:16") << int(Scase_9_16);
    }
    void titleStripLeavesThePictureWhole()
    {
        QFETCH(int, scale);
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        // The scale is set before the title, so the strip is made under a scale already in force.
        grid->setScaseType(static_cast<WndScase>(scale), 0);
        grid->SetTitle(0, QStringLiteral("Gate:Camera 01"));
        QCoreApplication::processEvents();
        QWidget *window = windowOf(*grid, 0);
        QWidget *strip = window->findChild<CVideoTitleBar *>();
        QVERIFY(strip && strip->isVisible());
        const QRect picture = grid->GetHWND(0)->geometry();
        // QRect::bottom() is the last row inside the strip, so a strictly greater top means no
        // shared row.
        QVERIFY2(picture.top() > strip->geometry().bottom(), qPrintable(QString::number(picture.top())));
        QVERIFY(window->rect().contains(picture));
        // A picture shrunk out of the strip's way would fail here.
        QVERIFY(picture.height() >= window->height() / 2);
    }

    void exchangeDisplayMovesContentOnly()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        grid->SetTitle(0, QStringLiteral("Gate"));
        grid->SetMessage(0, QStringLiteral("stalled"));
        grid->EnableRefresh(0, false);
        grid->SetWndBtnState(0, Btn_Record, 1);
        grid->setMousMsg(0, true);
        // Title, message and refresh state go to window 3 and window 0 is left empty, while record
        // state and mouse-message mode stay on window 0.
        grid->ExchangeDisplay(0, 3);
        QCOMPARE(grid->Title(3), QStringLiteral("Gate"));
        QCOMPARE(grid->Message(3), QStringLiteral("stalled"));
        QVERIFY(!grid->RefreshEnabled(3));
        QCOMPARE(grid->Title(0), QString());
        QVERIFY(grid->RefreshEnabled(0));
        // Buttons and modes are the page's to move.
        QVERIFY(grid->btncheck(0, Btn_Record));
        QVERIFY(grid->mousMsg(0));
    }

    void mouseModes_data()
    {
        // Modes -1 and 0 expect nothing; 1 expects a pair of PTZ commands (type 0 then 1) whose
        // number depends on where the press lands; 2 expects the drag's last rectangle then the
        // region, in press-to-release order even right to left; 10 forwards raw presses and
        // releases.
        QTest::addColumn<int>("mode"); // function mode, or 10 for remote control
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QStringList>("expected");
        // rightEdge at x = 370 needs a pane wider than 380, which the test checks before pressing.
        const QPoint topLeft(10, 10), lowerRight(150, 120), rightEdge(370, 130);
        QTest::newRow("none") << -1 << topLeft << lowerRight << QStringList();
        QTest::newRow("plain") << 0 << topLeft << lowerRight << QStringList();
        QTest::newRow("ptz up-left") << 1 << topLeft << lowerRight << QStringList({"ptz 5 0", "ptz 5 1"});
        QTest::newRow("ptz right") << 1 << rightEdge << topLeft << QStringList({"ptz 4 0", "ptz 4 1"});
        QTest::newRow("region") << 2 << topLeft << lowerRight
                                << QStringList({"rect 10,10 150,120", "region 10,10 150,120"});
        QTest::newRow("region right to left")
            << 2 << lowerRight << topLeft << QStringList({"rect 150,120 10,10", "region 150,120 10,10"});
        // Type 0 is the left button here; the right button gives type 1 further down.
        QTest::newRow("remote") << 10 << topLeft << lowerRight << QStringList({"mouse 0 0 10,10", "mouse 0 1 150,120"});
    }

    void mouseModes()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QStringList, expected);

        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        const int w = 1;
        // 10 is not a function mode: it switches the window to remote control instead.
        if (mode == 10)
            grid->setMousMsg(w, true);
        else
            grid->SetFunctionParam(w, mode);
        QStringList events;
        auto point = [](QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
        connect(grid.get(), &CVideoWnd::sig_SendPtzCommand, [&](int i, int cmd, int type) {
            // A failing QCOMPARE inside a slot lambda returns only from the lambda, but the
            // failure is still recorded for the test.
            QCOMPARE(i, w);
            events << QStringLiteral("ptz %1 %2").arg(cmd).arg(type);
        });
        connect(grid.get(), &CVideoWnd::sig_RectanglePoint, [&](int i, QPoint a, QPoint b) {
            QCOMPARE(i, w);
            // Only the newest rectangle of a drag is kept.
            if (!events.isEmpty() && events.last().startsWith(QLatin1String("rect")))
                events.removeLast();
            events << QStringLiteral("rect %1 %2").arg(point(a), point(b));
        });
        connect(grid.get(), &CVideoWnd::sig_SelectRegion, [&](int i, QPoint a, QPoint b) {
            QCOMPARE(i, w);
            events << QStringLiteral("region %1 %2").arg(point(a), point(b));
        });
        // This signal carries no window index, so it is not checked.
        connect(grid.get(), &CVideoWnd::sig_sendMouseMsg, [&](int type, int downUp, QPoint p) {
            events << QStringLiteral("mouse %1 %2 %3").arg(type).arg(downUp).arg(point(p));
        });

        // Points are in the frame window's coordinates; the window lies 2 pixels further in.
        FrameWindow *pane = grid->GetHWND(w);
        QVERIFY(pane->width() > 380 && pane->height() > 130);
        QWidget *window = windowOf(*grid, w);
        // Events go to the outer window, so pane coordinates are shifted by the pane's position in
        // it.
        const QPoint offset = pane->pos();
        press(window, from + offset);
        // A midpoint move makes the drag pass through an intermediate point, so region mode emits
        // more than one rectangle and the lambda keeps only the last.
        drag(window, (from + to) / 2 + offset);
        drag(window, to + offset);
        release(window, to + offset);
        QCOMPARE(events, expected);
        // The press on window 1 must have made it active in every mode.
        QCOMPARE(grid->activeWndNo(), w);

        // The right button opens the page's menu, except in remote control, where it goes on.
        QSignalSpy menu(grid.get(), &CVideoWnd::sig_OnRightMouseClick);
        events.clear();
        press(window, from + offset, Qt::RightButton);
        release(window, from + offset, Qt::RightButton);
        // In remote control the right button is forwarded as mouse type 1 instead of opening the
        // menu.
        QCOMPARE(menu.count(), mode == 10 ? 0 : 1);
        QCOMPARE(events, mode == 10 ? QStringList({"mouse 1 0 10,10", "mouse 1 1 10,10"}) : QStringList());

        // The wheel zooms the lens in mouse-PTZ mode only.
        events.clear();
        // An angleDelta of 120 is one standard wheel step.
        QWheelEvent wheel(QPointF(from + offset), QPointF(window->mapToGlobal(from + offset)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &wheel);
        QCOMPARE(events, mode == 1 ? QStringList({"ptz 9 0", "ptz 9 1"}) : QStringList());
    }

    void doubleClickEnlargesWindow()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 9);
        QSignalSpy dbl(grid.get(), &CVideoWnd::sig_DbClickWnd);
        QWidget *window = windowOf(*grid, 4);
        // The first double click on window 4 of 9 enlarges it and hides the others; the second
        // brings the 9-window layout back.
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(dbl[0][0].toInt(), 4);
        __WND_SHOW_MODE mode;
        grid->GetShowMode(mode);
        QCOMPARE(mode, SHOW_MODE_ENLARGED);
        QCOMPARE(grid->EnlargedWnd(), 4);
        QVERIFY(!grid->GetHWND(0)->isVisible());
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        grid->GetShowMode(mode);
        QCOMPARE(mode, SHOW_MODE_9);

        // Remote control and region zoom keep the layout; the page still hears of the double click.
        grid->setMousMsg(4, true);
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        grid->setMousMsg(4, false);
        grid->SetFunctionParam(4, WndFunction_RegionZoom);
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        grid->GetShowMode(mode);
        QCOMPARE(mode, SHOW_MODE_9);
        // Four double clicks in all: enlarge, restore, and one each in remote control and region
        // zoom, which leave the layout alone.
        QCOMPARE(dbl.count(), 4);

        // Activating another window by code leaves the enlarged view and reports the layout.
        grid->SetFunctionParam(4, WndFunction_Plain);
        // Enlarges window 4 again; the spy below is created afterwards, so it counts only the
        // report from SetActiveWnd.
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        QSignalSpy changed(grid.get(), &CVideoWnd::sig_wndNumberChanged);
        grid->SetActiveWnd(5);
        QCOMPARE(changed.count(), 1);
        // -1 means no window is enlarged.
        QCOMPARE(grid->EnlargedWnd(), -1);
        QVERIFY(grid->GetHWND(5)->isVisible());
    }

    // A window's title strip is made when it first has a title: what was set on the window before
    // shows on its buttons then.
    void titleStripMadeLateShowsEarlierStates()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        grid->SetActiveWnd(1);
        grid->SetToolBtnEnable(true, false);
        grid->SetWndBtnState(1, Btn_Record, 1);
        // States set while the window has no title strip yet; the strip made by SetTitle must show
        // them.
        grid->SetWndBtnState(1, Btn_Zoom, -1);
        QWidget *window = windowOf(*grid, 1);
        grid->SetTitle(1, QStringLiteral("Gate:Camera 01"));
        QCoreApplication::processEvents();
        QVERIFY(button(window, "wndBtn_1") && button(window, "wndBtn_1")->isVisible());
        QCOMPARE(button(window, "wndBtn_1")->State(), 1);
        // The -1 set before the strip existed shows on the zoom button.
        QCOMPARE(button(window, "wndBtn_6")->State(), -1);
        QVERIFY(!button(window, "wndBtn_4")->isEnabled()); // no sound without audio
        QVERIFY(button(window, "wndBtn_9")->isEnabled());
        QVERIFY(grid->btncheck(1, Btn_Record));
    }

    void instantReplayBar()
    {
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        // Opening the replay bar also checks the replay button of window 1.
        grid->OpenPlayBackSlider(1);
        QVERIFY(grid->btncheck(1, Btn_Replay));
        QWidget *window = windowOf(*grid, 1);
        QSignalSpy pause(grid.get(), &CVideoWnd::sig_btnStopClick);
        QSignalSpy closed(grid.get(), &CVideoWnd::sig_btnCloseClick);
        QSignalSpy seek(grid.get(), &CVideoWnd::sig_ReplaySeek);
        grid->SetPlayBackSliderPos(1, 250, 1706688000);

        QTest::mouseClick(button(window, "replayPause"), Qt::LeftButton);
        QTest::mouseClick(button(window, "replayPause"), Qt::LeftButton);
        QCOMPARE(pause.count(), 2);
        // Each click toggles: the first reports paused (true), the second resumed (false), both
        // for window 1.
        QCOMPARE(pause[0], QVariantList({1, true}));
        QCOMPARE(pause[1], QVariantList({1, false}));

        QWidget *slider = window->findChild<QWidget *>(QStringLiteral("replaySlider"));
        QVERIFY(slider && slider->isVisible());
        // A click 5 pixels from the right end is expected to seek to 1000, the same ceiling
        // SetProgressValue clamps to in the playback bars test.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 5, slider->height() / 2));
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek[0][0].toInt(), 1);
        QCOMPARE(seek[0][1].toInt(), 1000);

        QTest::mouseClick(button(window, "replayClose"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        // The close click only reports; the bar goes away, and the replay check clears, when the
        // page calls ClosePlayBackSlider.
        grid->ClosePlayBackSlider(1);
        QVERIFY(!grid->btncheck(1, Btn_Replay));
        QVERIFY(!slider->isVisible());
    }

    // A playback grid shows the windows around its active one; a live grid the first ones.
    void playbackLayoutFollowsTheActiveWindow()
    {
        auto grid = shownGrid(WND_TYPE_PLAYBACK, 9, 9);
        grid->SetActiveWnd(5);
        // With one window shown, the playback grid keeps window 5 active and shows only it.
        grid->SetShowWndNo(1);
        QCOMPARE(grid->activeWndNo(), 5);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(windowOf(*grid, i)->isVisible(), i == 5);
        grid->SetShowWndNo(4);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(windowOf(*grid, i)->isVisible(), i >= 4 && i < 8);
        // A block of 4 from window 8 would run past the 9th window, so the block is moved back to
        // end there: windows 5 to 8.
        grid->SetActiveWnd(8); // the last block ends with the last window
        for (int i = 0; i < 9; ++i)
            QCOMPARE(windowOf(*grid, i)->isVisible(), i >= 5);
        auto live = shownGrid(WND_TYPE_LIVE, 75, 9);
        live->SetActiveWnd(5);
        live->SetShowWndNo(1);
        // A live grid moves the active window to 0 instead and shows the first window.
        QCOMPARE(live->activeWndNo(), 0);
        QVERIFY(windowOf(*live, 0)->isVisible() && !windowOf(*live, 5)->isVisible());
    }

    void playbackBarsReportForActiveWindow()
    {
        auto grid = shownGrid(WND_TYPE_PLAYBACK, 9, 4);
        grid->SetActiveWnd(2);
        QSignalSpy moved(grid.get(), &CVideoWnd::sig_SliderMoved);
        QSignalSpy released(grid.get(), &CVideoWnd::sig_TimerSliderReleased);
        QSignalSpy doubled(grid.get(), &CVideoWnd::sig_TimerSliderdbClicked);

        grid->SetProgressValue(2, 500);
        grid->SetProgressValue(3, 10000); // end of file
        // 10000 comes back as 1000, the highest value the progress takes.
        QCOMPARE(grid->ProgressValue(3), 1000);
        QWidget *progress = grid->findChild<QWidget *>(QStringLiteral("playbackProgress"));
        QVERIFY(progress->isVisible());
        QTest::mouseClick(progress, Qt::LeftButton, {}, QPoint(5, progress->height() / 2));
        QCOMPARE(moved.count(), 1);
        // The click near the start reports value 0 for the active window 2, not for window 3,
        // whose value was set last.
        QCOMPARE(moved[0], QVariantList({2, 0}));

        grid->ChangePlaybackViewType(PlaybackView_Time);
        QWidget *day = grid->findChild<QWidget *>(QStringLiteral("playbackDayBar"));
        QVERIFY(day->isVisible() && !progress->isVisible());
        // One colour per second of the day, 86400 in all; the grid is handed the raw pointer.
        std::vector<unsigned int> colours(86400, 0x80808080u);
        grid->SetTimerPeriod(colours.data());
        // r1 to r3 are only written by GetSelectedTime.
        short h = 13, m = 45, s = 10, r1, r2, r3;
        grid->SetTimerSliderPose(h, m, s);
        grid->GetSelectedTime(h, m, s, r1, r2, r3);
        QCOMPARE(QList<short>({h, m, s}), QList<short>({13, 45, 10}));

        // A click half way along the day picks noon, give or take one column.
        QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(day->width() / 2, 8));
        QCOMPARE(released.count(), 1);
        QCOMPARE(released[0][0].toInt(), 2);
        grid->GetSelectedTime(h, m, s, r1, r2, r3);
        // Within 200 seconds of 43200, noon: one column of the day bar covers 86400 / width
        // seconds, 180 for a 480-pixel bar.
        QVERIFY(std::abs(h * 3600 + m * 60 + s - 43200) < 200);
        QTest::mouseDClick(day, Qt::LeftButton, {}, QPoint(day->width() / 4, 8));
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled[0][0].toInt(), 2);
    }

    void volumeAndSpeed()
    {
        auto grid = shownGrid(WND_TYPE_PLAYBACK, 9, 4);
        QSignalSpy voice(grid.get(), &CVideoWnd::sig_VoiceChanged);
        // Window -1 sets every window, so window 3 reads 7.
        grid->SetVoiceValue(-1, 7);
        QCOMPARE(grid->VoiceValue(3), 7);
        grid->SetVoiceValue(1, 12);
        // 12 is clamped to the maximum 10.
        QCOMPARE(grid->VoiceValue(1), 10);
        QCOMPARE(voice.count(), 0); // set by code: not reported back
        QWidget *slider = grid->findChild<QWidget *>(QStringLiteral("stripVolume"));
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        QCOMPARE(voice.count(), 1);
        // The click near the left end reports window 0, active in a fresh grid, at volume 0.
        QCOMPARE(voice[0], QVariantList({0, 0}));

        grid->SetSpeedInfo(0, 4096);
        QCOMPARE(grid->findChild<QLabel *>(QStringLiteral("videoSpeed"))->text(), QStringLiteral("4X"));
        grid->SetSpeedInfo(0, 256);
        QCOMPARE(grid->findChild<QLabel *>(QStringLiteral("videoSpeed"))->text(), QStringLiteral("1/4X"));
    }

    void fullScreenAndBack()
    {
        QWidget page;
        auto *layout = new QGridLayout(&page);
        // Owned by page through the parent; placed in a layout so the return from full screen can
        // be checked.
        auto *grid = new CVideoWnd(&page, WND_TYPE_LIVE, 75);
        layout->addWidget(grid, 0, 0);
        page.resize(640, 480);
        page.show();
        QVERIFY(!grid->isFull());
        grid->ChangeFull(true);
        QVERIFY(grid->isFull());
        // Full screen makes the grid a top-level window of its own.
        QVERIFY(grid->isWindow());
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!grid->isFull());
        QVERIFY(!grid->isWindow());
        // Escape must put the grid back under the page, visible.
        QCOMPARE(grid->parentWidget(), &page);
        QVERIFY(grid->isVisible());
    }

    void stripTakesPageWidgets()
    {
        // Each added widget goes in front of the earlier ones; insertWidget counts from the left.
        auto grid = shownGrid(WND_TYPE_PREVIEW, 75, 4);
        QLabel field(QStringLiteral("10")), label(QStringLiteral("Stay Time(S):")), extra(QStringLiteral("x"));
        grid->addWidget(&field);
        grid->addWidget(&label);
        grid->insertWidget(5, &extra);
        QCoreApplication::processEvents();
        QVERIFY(label.isVisible() && field.isVisible());
        QVERIFY(label.mapTo(grid.get(), QPoint()).x() < field.mapTo(grid.get(), QPoint()).x());
        QVERIFY(field.mapTo(grid.get(), QPoint()).x() < extra.mapTo(grid.get(), QPoint()).x());
        // A null widget must be taken without a crash; nothing is checked after it.
        grid->addWidget(nullptr);
    }

    void languageFileGivesTips()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // Only the VideoWnd.Record key applies to the grid; LiveView.Record must be ignored, and
        // keys not in the file keep their default text, such as Snapshot.
        file.write("[Info]\nLanguage=Test\n[String]\nVideoWnd.Record=Aufnahme\nLiveView.Record=no\n");
        file.close();
        // Set before the grid is built, since the grid checked here is made afterwards; the empty
        // name at the end clears it for later tests.
        CVideoWnd::SetLanguageFile(file.fileName());
        auto grid = shownGrid(WND_TYPE_LIVE, 75, 4);
        QCOMPARE(button(windowOf(*grid, 0), "wndBtn_1")->toolTip(), QStringLiteral("Aufnahme"));
        QCOMPARE(button(windowOf(*grid, 0), "wndBtn_3")->toolTip(), QStringLiteral("Snapshot"));
        CVideoWnd::SetLanguageFile(QString());
    }
};

// QTEST_MAIN, not the GUI-less form, because these tests need a QApplication for widgets.
QTEST_MAIN(TestVideoWnd)
#include "TestVideoWnd.moc"
