// The Log, Event CFG and Record Plan pages in the program as main() builds it, on the device
// simulator with a 64-channel recorder: the pages of the last run come back from "LastPage.xml",
// and the operator searches the log without touching its times, switches the linkage settings on
// and off, draws and erases in the arming week, and fills the record plan with every channel of
// the recorder. With KORVEL_SHOTS naming a folder (run under a display), the pages are saved there
// as "<page>_<skin>.png"; KORVEL_SKIN picks the skin of the run.
#include <QtTest>

#include "app/AppStartup.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "pages/events/CEventCfg.h"
#include "pages/events/CTimeWidget.h"
#include "pages/recordplan/CChannelItem.h"
#include "pages/recordplan/CChannelWidget.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "pages/settings/CLogWidget.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPortTable.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace ProgramFixture;

namespace {
const int kChannels = 64;

// The share of pixels that differ clearly between two looks of one widget.
double Changed(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QColor p = x.pixelColor(col, row), q = y.pixelColor(col, row);
            if (qMax(qAbs(p.red() - q.red()), qMax(qAbs(p.green() - q.green()), qAbs(p.blue() - q.blue()))) > 40)
                ++changed;
        }
    return double(changed) / (x.width() * x.height());
}

// Colours in the middle third of a widget: 1 for a blank face.
int MiddleColours(QWidget *w)
{
    const QImage image = w->grab().toImage();
    QSet<QRgb> colours;
    for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
        for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// A cursor's picture as the bar loads it.
QImage Picture(const QString &path)
{
    return QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
}

void MoveOver(QWidget *w, const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Where the operator's wheel over a widget ends: Qt hands it up to the first widget that takes it,
// the viewport of a scroll area (the cards and the board take none), else nowhere.
QWidget *WheelTarget(QWidget *under)
{
    for (QWidget *w = under; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w)
            return w;
    return under;
}

QString SkinDir(int skin)
{
    return QStringLiteral(KORVEL_WINDOW_TREE) + (skin == 1 ? "/ResourcesBlank" : "/ResourcesWhite");
}
} // namespace

class TestProgramPages : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_skin = 1;
    int m_hall = 0;

    // Shows the page of that kind as the operator does: a click on its tab.
    template <typename Page>
    Page *Show(tab_type type)
    {
        auto *page = qobject_cast<Page *>(CGuiCenter::GetInstance()->PeekPage(type));
        return page && ClickPageTab(*m_window, page) ? page : nullptr;
    }

    // The device's channel item of a tree of logged-in devices, once the device is logged in.
    static QTreeWidgetItem *ChannelItem(CLoginDeviceTree *tree, int device, int channel)
    {
        for (QTreeWidgetItemIterator it(tree->Tree()); *it; ++it)
            if ((*it)->data(0, CLoginDeviceTree::ROLE_KIND).toInt() == CLoginDeviceTree::KIND_CHANNEL
                && (*it)->data(0, CLoginDeviceTree::ROLE_DEVICE).toInt() == device
                && (*it)->data(0, CLoginDeviceTree::ROLE_ID).toInt() == channel)
                return *it;
        return nullptr;
    }

    static void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    void Shot(QWidget *page, const char *name)
    {
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (shots.isEmpty())
            return;
        QTest::qWait(300);
        QDir().mkpath(shots);
        const QString path = shots + QStringLiteral("/%1_%2.png").arg(QLatin1String(name)).arg(m_skin);
        qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        Q_UNUSED(page);
    }

private slots:
    void initTestCase()
    {
        m_skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        QVERIFY(
            m_sim.start({Device(QStringLiteral("hall"), QStringLiteral("Ferrund"), QStringLiteral("NVR"), kChannels)}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), m_skin));
        QVERIFY(WriteLastPages({TAB_LOG, TAB_EVENTCFG, TAB_RECORDPLAN}));
        QVERIFY(StartDemoProgram());
        DEVICE_INFO *first = CDataCenter::GetInstance()->GetFirstDevice();
        QVERIFY(first);
        m_hall = first->ID;
        first->Release();
        m_window = OpenMainWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (tab_type type : {TAB_LOG, TAB_EVENTCFG, TAB_RECORDPLAN})
            QVERIFY(m_window->indexOf(CGuiCenter::GetInstance()->PeekPage(type)) >= 0);
    }

    void cleanupTestCase() { Finish(m_window); }

    // A search with the times as the page opens: from the first moment the editor knows, so the
    // rows of earlier days are found too.
    void logSearchAsOpenedFindsEarlierDays()
    {
        const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(12, 0));
        AlarmLogRow record;
        record.time = yesterday.toSecsSinceEpoch();
        OperateLogRow row;
        row.record = &record;
        qstrncpy(row.description, "Operation of yesterday", sizeof row.description);
        QVERIFY(CDataCenter::GetInstance()->GetProcessInfoDb()->InsertOperateLog(row));

        auto *page = Show<CLogWidget>(TAB_LOG);
        QVERIFY(page);
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("btnSearch")), Qt::LeftButton);
        QTableWidget *table = page->Table();
        // The rows arrive from the page's worker.
        const auto texts = [table] {
            QStringList shown;
            for (int r = 0; r < table->rowCount(); ++r)
                shown << table->item(r, 2)->text();
            return shown;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(texts().contains(QStringLiteral("Operation of yesterday")),
                                  qPrintable(texts().join(QLatin1Char('|'))), kWait);
        Shot(page, "log");
    }

    // The four switches of a linkage read on and off at a glance, in the skin of the run and in the
    // other skin's sheet; so do the Record Plan page's run switch and its two tab buttons.
    void switchesShowTheirState_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark skin") << 1;
        QTest::newRow("light skin") << 2;
    }
    void switchesShowTheirState()
    {
        QFETCH(int, skin);
        auto *page = Show<CEventCfg>(TAB_EVENTCFG);
        QVERIFY(page);
        const QString sheet = AppStartup::LoadSheet(SkinDir(skin) + QStringLiteral("/Qss"),
                                                    QStringLiteral("/Alarmsheet.qss"), SkinDir(skin));
        QVERIFY(!sheet.isEmpty());
        // The other skin's sheet for this row only: the pages keep their own afterwards.
        const QString ownSheet = page->styleSheet();
        auto restore = qScopeGuard([&] { page->setStyleSheet(ownSheet); });
        page->setStyleSheet(sheet);
        auto *sources = page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWnd"));
        QTRY_VERIFY_WITH_TIMEOUT(ChannelItem(sources, m_hall, 0), kWait);
        ClickItem(sources->Tree(), ChannelItem(sources, m_hall, 0));
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(QStringLiteral("eventWnd"))->isEnabled(), kWait);
        for (const char *name : {"btnOpen", "btnEmap", "btnPicture", "btnSound"}) {
            auto *button = page->findChild<QAbstractButton *>(QLatin1String(name));
            QVERIFY(button);
            if (!button->isVisible()) { // on the Notify tab
                auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
            }
            QVERIFY(button->isVisible());
            QCOMPARE(button->size(), QSize(36, 18));
            // Away from the pointer: the resting looks.
            QTest::mouseMove(m_window.get(), QPoint(2, m_window->height() - 2));
            const bool before = button->isChecked();
            const QImage first = button->grab().toImage();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(button->isChecked(), !before);
            QTest::mouseMove(m_window.get(), QPoint(2, m_window->height() - 2));
            const QImage second = button->grab().toImage();
            QVERIFY2(Changed(first, second) > 0.2, name);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(button->isChecked(), before);
        }
        if (skin == m_skin && !qEnvironmentVariableIsEmpty("KORVEL_SHOTS")) {
            // Two of the three switches on, beside one off.
            auto *emap = page->findChild<QAbstractButton *>(QStringLiteral("btnEmap"));
            auto *sound = page->findChild<QAbstractButton *>(QStringLiteral("btnSound"));
            QTest::mouseClick(emap, Qt::LeftButton);
            QTest::mouseClick(sound, Qt::LeftButton);
            Shot(page, "eventcfg");
            QTest::mouseClick(emap, Qt::LeftButton);
            QTest::mouseClick(sound, Qt::LeftButton);
        }

        auto *plan = Show<CRecordPlanWidget>(TAB_RECORDPLAN);
        QVERIFY(plan);
        const QString planSheet = AppStartup::LoadSheet(SkinDir(skin) + QStringLiteral("/Qss"),
                                                        QStringLiteral("/RecordPlansheet.qss"), SkinDir(skin));
        QVERIFY(!planSheet.isEmpty());
        const QString ownPlanSheet = plan->styleSheet();
        auto restorePlan = qScopeGuard([&] { plan->setStyleSheet(ownPlanSheet); });
        plan->setStyleSheet(planSheet);
        auto *run = plan->findChild<QAbstractButton *>(QStringLiteral("btnRun"));
        QVERIFY(run && run->isCheckable());
        const bool recording = run->isChecked();
        const QImage runBefore = run->grab().toImage();
        run->setChecked(!recording); // the record program's state, as the page shows it
        QVERIFY(Changed(runBefore, run->grab().toImage()) > 0.2);
        run->setChecked(recording);
        auto *week = plan->findChild<QAbstractButton *>(QStringLiteral("btnRecordPlan"));
        auto *channels = plan->findChild<QAbstractButton *>(QStringLiteral("btnChannelManagement"));
        QVERIFY(week && channels && channels->isChecked() && !week->isChecked());
        QTest::mouseMove(m_window.get(), QPoint(2, m_window->height() - 2));
        const QImage weekOff = week->grab().toImage();
        QTest::mouseClick(week, Qt::LeftButton);
        QVERIFY(week->isChecked() && !channels->isChecked());
        QTest::mouseMove(m_window.get(), QPoint(2, m_window->height() - 2));
        QVERIFY(Changed(weekOff, week->grab().toImage()) > 0.2);
        // The week's copy buttons carry a picture, not a blank face.
        for (QWidget *copy : plan->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^btnSet"))))
            QVERIFY2(MiddleColours(copy) > 2, qPrintable(copy->objectName()));
        QTest::mouseClick(channels, Qt::LeftButton);
        QVERIFY(channels->isChecked() && !week->isChecked());
    }

    // Over an armed part of a day the pointer becomes the eraser, over a free part the pencil; the
    // days' copy buttons carry their picture.
    void armingWeekCursorsAndCopyButtons()
    {
        auto *page = Show<CEventCfg>(TAB_EVENTCFG);
        QVERIFY(page);
        auto *sources = page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWnd"));
        QTRY_VERIFY_WITH_TIMEOUT(ChannelItem(sources, m_hall, 1), kWait);
        ClickItem(sources->Tree(), ChannelItem(sources, m_hall, 1));
        auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        QCOMPARE(tabs->currentIndex(), 2);
        auto *monday = page->findChild<CTimeWidget *>(QStringLiteral("timeMon"));
        QVERIFY(monday && monday->isVisible());
        const QString resources = CAppContext::GetInstance()->m_strResourceDir;
        const QImage eraser = Picture(resources + QStringLiteral("/RecordPlan/erase.ico"));
        const QImage pencil = Picture(resources + QStringLiteral("/RecordPlan/draw.png"));
        QVERIFY(!eraser.isNull() && !pencil.isNull() && eraser != pencil);
        // A new linkage is armed all day: slot 40 (10:00) is covered.
        const int slot = (monday->width() - 10) / 96;
        const QPoint at(10 + 40 * slot + slot / 2, monday->height() / 2);
        MoveOver(monday, at);
        QCOMPARE(monday->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(monday->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), eraser);
        // A click there erases that quarter of an hour; the pointer over it is the pencil then.
        QTest::mouseClick(monday, Qt::LeftButton, {}, at);
        MoveOver(monday, at);
        QCOMPARE(monday->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(monday->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), pencil);
        for (QWidget *copy : page->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^btnSet"))))
            QVERIFY2(MiddleColours(copy) > 2, qPrintable(copy->objectName()));
        Shot(page, "eventcfg_week");
    }

    // Every channel of a 64-channel recorder double-clicked onto the record plan: the cards flow in
    // rows as wide as the board and scroll, the page keeps to the window and Save stays on it.
    void recordPlanTakesEveryChannelOfARecorder()
    {
        auto *page = Show<CRecordPlanWidget>(TAB_RECORDPLAN);
        QVERIFY(page);
        auto *tree = page->findChild<CLoginDeviceTree *>(QStringLiteral("treeWidget"));
        QTRY_VERIFY_WITH_TIMEOUT(ChannelItem(tree, m_hall, kChannels - 1), kWait);
        for (int channel = 0; channel < kChannels; ++channel)
            DoubleClickItem(tree->Tree(), ChannelItem(tree, m_hall, channel));
        auto *board = page->findChild<CChannelWidget *>(QStringLiteral("ChannelWidget"));
        QCOMPARE(board->Items().size(), kChannels);
        QTest::qWait(50); // the new cards are shown by the layout's queued calls

        QCOMPARE(m_window->size(), QSize(1024, 768));
        // The channel tab's Save (the week has one of its own).
        auto *save = page->findChild<QWidget *>(QStringLiteral("widget_3"))
                         ->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
        QVERIFY(save->isVisible());
        const QRect saveInWindow(save->mapTo(m_window.get(), QPoint(0, 0)), save->size());
        QVERIFY2(m_window->rect().contains(saveInWindow),
                 qPrintable(QStringLiteral("Save at %1,%2").arg(saveInWindow.x()).arg(saveInWindow.y())));

        // Every card is seen whole, as it stands or after turns of the wheel over the board; no two
        // cards share a place.
        const QList<CChannelItem *> &cards = board->Items();
        for (int i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards.at(i)->size(), QSize(150, 122));
            for (int j = i + 1; j < cards.size(); ++j)
                QVERIFY2(!cards.at(i)->geometry().intersects(cards.at(j)->geometry()),
                         qPrintable(QStringLiteral("cards %1 and %2").arg(i).arg(j)));
        }
        QSet<const CChannelItem *> seen;
        auto lookAtCards = [&] {
            for (const CChannelItem *card : cards)
                if (card->visibleRegion().boundingRect() == card->rect()
                    && m_window->rect().contains(QRect(card->mapTo(m_window.get(), QPoint(0, 0)), card->size())))
                    seen.insert(card);
        };
        QTest::qWait(50);
        lookAtCards();
        QVERIFY(seen.size() < kChannels); // more than the window shows at once
        Shot(page, "recordplan");
        for (int turn = 0, still = 0; turn < 200 && still < 3; ++turn) {
            const QPoint before = board->mapTo(m_window.get(), QPoint(0, 0));
            const QPoint point = saveInWindow.topLeft() - QPoint(100, 100);
            QWidget *target = WheelTarget(m_window->childAt(point));
            const QPoint at = target->mapFrom(m_window.get(), point);
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            still = board->mapTo(m_window.get(), QPoint(0, 0)) == before ? still + 1 : 0;
            lookAtCards();
        }
        QCOMPARE(seen.size(), kChannels);
        Shot(page, "recordplan_end");

        // In rows as wide as the board, in the order they were added.
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("ChannelScroll"));
        QVERIFY(scroll);
        int firstRow = 0;
        for (const CChannelItem *card : cards) {
            QVERIFY(card->geometry().right() < scroll->viewport()->width());
            firstRow += card->y() == cards.first()->y() ? 1 : 0;
        }
        QVERIFY(firstRow >= 2);
        QCOMPARE(cards.at(firstRow)->x(), cards.first()->x());
        QVERIFY(cards.at(firstRow)->y() > cards.first()->y());

        // Saved with every channel; the restart question answered No.
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(0);
        QTest::mouseClick(save, Qt::LeftButton);
        int saved = 0;
        CXmlBackUpManager *model = CDataCenter::GetInstance()->GetBackupManager();
        for (CXmlBackupChannel *c = model->GetFirstChannel(); c; c = model->GetNextChannel())
            saved += c->DevID == m_hall ? 1 : 0;
        QCOMPARE(saved, kChannels);
    }
};

QTEST_MAIN(TestProgramPages)
#include "TestProgramPages.moc"
