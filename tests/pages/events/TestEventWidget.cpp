// The event page: rows of the alarms that reach it, held while refresh is stopped, handled one by
// one or all checked at once, and the counters the alarm pop-up shows.
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QtTest>
#include <thread>

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "model/CDataCenter.h"
#include "pages/PageDevices.h"
#include "pages/events/CEventWidget.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CPortTable.h"
#include "widgets/WidgetSkin.h"

// Stands in for the main window: its alarm signal and the count refresh the page asks for.
class FakeMainWindow : public QObject
{
    Q_OBJECT
public:
    CBroadcasts *broadcasts = new CBroadcasts(this);
    int refreshes = 0;
public slots:
    void RefreshAlarmCount() { ++refreshes; }
};

namespace {
const int64_t kTime = 1718000000;

// A record as the main window makes it for an alarm.
long Alarm(int device, int channel, int type, int64_t time = kTime)
{
    AlarmEventRecord *r = CAppContext::GetInstance()->NewEventRecord();
    r->deviceId = device;
    r->channel = uint8_t(channel);
    r->eventType = uint8_t(type);
    r->isAlarm = true;
    r->time = time;
    return r->id;
}
} // namespace

class TestEventWidget : public QObject
{
    Q_OBJECT

    PageDevices m_devices;
    FakeMainWindow m_main;
    CEventWidget *m_page = nullptr;
    int m_gate = 0, m_noName = 0;

    CPortTable *Table() const { return m_page->Table(); }
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *item = Table()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    const int *Counts() const { return CAppContext::GetInstance()->m_nEventCount; }
    void Arrive(long id) { emit m_main.broadcasts->sig_InsertAlarmInfo(id); }
    void Check(int row, bool on) { Table()->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
    static QString TimeText(int64_t time)
    {
        return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    // Brings a row into view as the operator scrolls to it.
    void ScrollTo(int row) { Table()->scrollToItem(Table()->item(row, 0)); }
    // The row under the centre of a row's button, once the view has placed it.
    int RowOfButton(int row) const
    {
        const QPushButton *button = m_page->RowButton(row);
        if (!button || !button->isVisible())
            return -1;
        const QPoint centre = button->mapTo(Table()->viewport(), button->rect().center());
        return Table()->indexAt(centre).column() == 8 ? Table()->indexAt(centre).row() : -2;
    }
    // What the operator sees of a row in view: number, check mark, alarm time, handler, handling
    // time given or not, remark editable or not, button enabled or not.
    QString Seen(int row) const
    {
        const QTableWidgetItem *remark = Table()->item(row, 7);
        const QPushButton *button = m_page->RowButton(row);
        return QStringList{Cell(row, 0),
                           Table()->item(row, 0)->checkState() == Qt::Checked ? "checked" : "unchecked",
                           Cell(row, 1),
                           Cell(row, 5),
                           Cell(row, 6) == QLatin1String("N/A") ? "N/A" : "handling time",
                           remark && (remark->flags() & Qt::ItemIsEditable) ? "editable" : "fixed",
                           !button                   ? "no button"
                               : button->isEnabled() ? "enabled"
                                                     : "disabled"}
            .join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WidgetSkin::Setup(1));
        CDataCenter::GetInstance()->m_strCurrentUser = QStringLiteral("operator");
        QVERIFY(m_devices.Open());
        m_gate = m_devices.Add("Gate", "127.0.0.1");
        m_noName = m_devices.Add("", "192.0.2.9");
        QVERIFY(m_gate > 0 && m_noName > 0);
    }
    void cleanupTestCase() { CDataCenter::ReleaseInstance(); }
    void init()
    {
        int *counts = CAppContext::GetInstance()->m_nEventCount;
        counts[0] = counts[1] = counts[2] = 0;
        m_main.refreshes = 0;
        m_page = CreateEventWidget(&m_main);
        connect(m_page, &CEventWidget::sig_RefreshAlarmCount, &m_main, &FakeMainWindow::RefreshAlarmCount);
        m_page->resize(1000, 400);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
    }
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    // The pager measures the table's scroll range right after an alarm: the new row is laid
    // out by then, as the view has it once settled.
    void pagerMeasuresTheNewRow()
    {
        QScrollBar *bar = Table()->verticalScrollBar();
        for (int i = 0; i < 30; ++i) {
            Arrive(Alarm(m_gate, 0, 1));
            const int measured = bar->maximum();
            QCoreApplication::processEvents();
            QCOMPARE(measured, bar->maximum());
        }
    }

    void rowShowsTheAlarm_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("deviceText");
        QTest::addColumn<QString>("channelText");
        QTest::newRow("motion on channel 1") << 1 << 0 << 1 << "Motion"
                                             << "Gate"
                                             << "Channel 1";
        QTest::newRow("disk full") << 1 << 0 << 4 << "Disk Full"
                                   << "Gate"
                                   << "Channel 1";
        QTest::newRow("face, no device name") << 2 << 15 << 11 << "Face"
                                              << "192.0.2.9"
                                              << "Channel 16";
        QTest::newRow("code 9 has no text") << 1 << 2 << 9 << ""
                                            << "Gate"
                                            << "Channel 3";
        QTest::newRow("code 10 has no text") << 1 << 2 << 10 << ""
                                             << "Gate"
                                             << "Channel 3";
        QTest::newRow("code above 12") << 1 << 2 << 40 << ""
                                       << "Gate"
                                       << "Channel 3";
    }
    void rowShowsTheAlarm()
    {
        QFETCH(int, device);
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(QString, typeText);
        QFETCH(QString, deviceText);
        QFETCH(QString, channelText);
        Arrive(Alarm(device == 1 ? m_gate : m_noName, channel, type));
        QCOMPARE(Table()->rowCount(), 1);
        QCOMPARE(Cell(0, 1), QDateTime::fromSecsSinceEpoch(kTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        QCOMPARE(Cell(0, 2), typeText);
        QCOMPARE(Cell(0, 3), deviceText);
        QCOMPARE(Cell(0, 4), channelText);
        QCOMPARE(Cell(0, 5), QStringLiteral("N/A"));
        QCOMPARE(Cell(0, 6), QStringLiteral("N/A"));
        QCOMPARE(Cell(0, 0), QStringLiteral("1"));
        QCOMPARE(Table()->item(0, 0)->checkState(), Qt::Unchecked);
        QVERIFY(m_page->RowButton(0) && m_page->RowButton(0)->isEnabled());
        QCOMPARE(m_main.refreshes, 1);
    }

    void newestOnTopAndUnknownOnesDropped()
    {
        Arrive(Alarm(m_gate, 0, 1, kTime));
        Arrive(Alarm(m_gate, 1, 3, kTime + 60));
        Arrive(12345);                   // no such record
        Arrive(Alarm(777, 0, 1, kTime)); // the device is gone
        QCOMPARE(Table()->rowCount(), 2);
        QCOMPARE(Cell(0, 4), QStringLiteral("Channel 2"));
        QCOMPARE(Cell(1, 4), QStringLiteral("Channel 1"));
        QCOMPARE(Counts()[0], 2);
        QCOMPARE(Counts()[1], 2);
        QCOMPARE(m_main.refreshes, 2);
    }

    void heldWhileRefreshIsStopped()
    {
        CAppContext *context = CAppContext::GetInstance();
        m_page->StopRefreshBox()->setChecked(true);
        QList<long> ids;
        for (int ch = 0; ch < 3; ++ch) {
            ids << Alarm(m_gate, ch, 1);
            Arrive(ids.last());
        }
        QCOMPARE(Table()->rowCount(), 0);
        QCOMPARE(Counts()[0], 0);
        QCOMPARE(m_page->HeldCount(), 3);
        // A held alarm's record waits for its row; a shown one's goes back to the pool.
        for (long id : ids)
            QVERIFY(context->GetEventRecord(int(id)));
        m_page->StopRefreshBox()->setChecked(false);
        QCOMPARE(Table()->rowCount(), 3);
        QCOMPARE(Cell(0, 4), QStringLiteral("Channel 3"));
        QCOMPARE(Cell(2, 4), QStringLiteral("Channel 1"));
        QCOMPARE(Counts()[1], 3);
        QCOMPARE(m_page->HeldCount(), 0);
        for (long id : ids)
            QVERIFY(!context->GetEventRecord(int(id)));
    }

    void handledOnceWhicheverWay()
    {
        Arrive(Alarm(m_gate, 0, 1));
        Arrive(Alarm(m_gate, 1, 1));
        Arrive(Alarm(m_gate, 2, 1));
        Table()->item(1, 7)->setText(QStringLiteral("checked the gate"));
        QVERIFY(Table()->item(1, 7)->flags() & Qt::ItemIsEditable);
        QTest::mouseClick(m_page->RowButton(1), Qt::LeftButton); // needs the page laid out
        QVERIFY(!m_page->RowButton(1)->isEnabled());
        QCOMPARE(Table()->currentRow(), 1);
        Check(1, true);
        m_page->HandleButton()->click();
        QCOMPARE(Counts()[2], 1);
        QCOMPARE(Counts()[1], 2);
        QCOMPARE(Cell(1, 5), QStringLiteral("operator"));
        QVERIFY(Cell(1, 6).endsWith(' '));
        QVERIFY(!(Table()->item(1, 7)->flags() & Qt::ItemIsEditable));
        QCOMPARE(Cell(1, 7), QStringLiteral("checked the gate"));
        QCOMPARE(Cell(0, 5), QStringLiteral("N/A"));
        QCOMPARE(m_page->CountersLabel()->text(), QStringLiteral("Total 3 records. Handled: 1, Unhandled: 2"));
    }

    void checkAllThenHandleAll()
    {
        for (int ch = 0; ch < 3; ++ch)
            Arrive(Alarm(m_gate, ch, 1));
        m_page->HandleRow(2);
        QCOMPARE(m_page->Header()->checkState(), int(Qt::Unchecked));
        // The header's box: a press on column 0's section.
        QTest::mousePress(m_page->Header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(m_page->Header()->sectionPosition(0) + 5, 5));
        QCOMPARE(m_page->Header()->checkState(), int(Qt::Checked));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(Table()->item(row, 0)->checkState(), Qt::Checked);
        m_page->HandleButton()->click();
        QCOMPARE(Counts()[2], 3);
        QCOMPARE(Counts()[1], 0);
        QCOMPARE(Table()->item(0, 0)->checkState(), Qt::Checked); // the marks stay
        Check(1, false);
        QCOMPARE(m_page->Header()->checkState(), int(Qt::PartiallyChecked));
        Check(0, false);
        Check(2, false);
        QCOMPARE(m_page->Header()->checkState(), int(Qt::Unchecked));
        // A new, unchecked row after check-all leaves the header partly checked.
        QTest::mousePress(m_page->Header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        Arrive(Alarm(m_gate, 3, 1));
        QCOMPARE(m_page->Header()->checkState(), int(Qt::PartiallyChecked));
    }

    // Order, numbers, check marks, texts and buttons of every row, however many rows there are and
    // wherever they are scrolled: rows `checked` and `handled` (counted from the top once `first`
    // alarms are listed) are marked and handled through their own buttons, then `later` alarms
    // arrive, live or held and released, with the view at the top or at the bottom.
    void everyRowAsTheOperatorSeesIt_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("handled");
        QTest::addColumn<int>("later");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("scrolledDown");
        QTest::addColumn<int>("header");
        QTest::newRow("one alarm") << 1 << QList<int>{} << QList<int>{} << 0 << false << false << 0;
        QTest::newRow("newest on top") << 3 << QList<int>{} << QList<int>{} << 0 << false << false << 0;
        QTest::newRow("marks follow their alarms down")
            << 3 << QList<int>{0, 2} << QList<int>{1} << 2 << false << false << 1;
        QTest::newRow("held alarms enter newest on top")
            << 2 << QList<int>{1} << QList<int>{0} << 3 << true << false << 1;
        QTest::newRow("all checked") << 4 << QList<int>{0, 1, 2, 3} << QList<int>{2} << 0 << false << false << 2;
        QTest::newRow("all checked, then a new one")
            << 4 << QList<int>{0, 1, 2, 3} << QList<int>{} << 1 << false << false << 1;
        QTest::newRow("rows far beyond the view")
            << 150 << QList<int>{0, 75, 149} << QList<int>{0, 100, 149} << 30 << false << false << 1;
        QTest::newRow("arrivals while scrolled down")
            << 120 << QList<int>{119} << QList<int>{60, 118} << 25 << false << true << 1;
        QTest::newRow("held burst beyond the view") << 40 << QList<int>{} << QList<int>{39} << 90 << true << true << 0;
    }
    void everyRowAsTheOperatorSeesIt()
    {
        QFETCH(int, first);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, handled);
        QFETCH(int, later);
        QFETCH(bool, held);
        QFETCH(bool, scrolledDown);
        QFETCH(int, header);
        // Alarm k (in arrival order) happened k seconds after kTime: its time names it.
        for (int k = 0; k < first; ++k)
            Arrive(Alarm(m_gate, 0, 1, kTime + k));
        QSet<int> checkedAlarms, handledAlarms;
        for (int row : checked) {
            Check(row, true);
            checkedAlarms << first - 1 - row;
        }
        for (int row : handled) {
            ScrollTo(row);
            QTRY_COMPARE(RowOfButton(row), row);
            QTest::mouseClick(m_page->RowButton(row), Qt::LeftButton);
            handledAlarms << first - 1 - row;
        }
        ScrollTo(scrolledDown ? first - 1 : 0);
        m_page->StopRefreshBox()->setChecked(held);
        for (int k = first; k < first + later; ++k)
            Arrive(Alarm(m_gate, 0, 1, kTime + k));
        m_page->StopRefreshBox()->setChecked(false);

        const int total = first + later;
        QCOMPARE(Table()->rowCount(), total);
        for (int row = 0; row < total; ++row) {
            const int alarm = total - 1 - row;
            const bool done = handledAlarms.contains(alarm);
            ScrollTo(row);
            QTRY_COMPARE(RowOfButton(row), row);
            const QString expected =
                QStringList{QString::number(row + 1),       checkedAlarms.contains(alarm) ? "checked" : "unchecked",
                            TimeText(kTime + alarm),        done ? "operator" : "N/A",
                            done ? "handling time" : "N/A", done ? "fixed" : "editable",
                            done ? "disabled" : "enabled"}
                    .join(QLatin1Char('|'));
            QCOMPARE(Seen(row), expected);
        }
        QCOMPARE(m_page->Header()->checkState(), header);
        QCOMPARE(Counts()[0], total);
        QCOMPARE(Counts()[2], handled.size());
        QCOMPARE(Counts()[1], total - handled.size());
    }

    // Rows that a taller page brings into view, without a scroll, have their buttons too.
    void rowsShownByATallerPageHaveButtons()
    {
        for (int k = 0; k < 80; ++k)
            Arrive(Alarm(m_gate, 0, 1, kTime + k));
        const int before = Table()->rowAt(Table()->viewport()->height() - 1);
        m_page->resize(1000, 1100);
        QTRY_VERIFY(Table()->rowAt(Table()->viewport()->height() - 1) > before + 5);
        const int lowest = Table()->rowAt(Table()->viewport()->height() - 1);
        for (int row = 0; row <= lowest; ++row)
            QTRY_COMPARE(RowOfButton(row), row);
    }

    // Rows are never removed: a long storm keeps every alarm, numbered to the last.
    void noLimitOnTheRows()
    {
        const int many = 1100;
        for (int k = 0; k < many; ++k)
            Arrive(Alarm(m_gate, k % 16, 1, kTime + k));
        QCOMPARE(Table()->rowCount(), many);
        QCOMPARE(Cell(0, 0), QString::number(1));
        QCOMPARE(Cell(0, 1), TimeText(kTime + many - 1));
        QCOMPARE(Cell(many - 1, 0), QString::number(many));
        QCOMPARE(Cell(many - 1, 1), TimeText(kTime));
        QCOMPARE(Counts()[0], many);
        QCOMPARE(Counts()[1], many);
        // The oldest row's button, at the very bottom, handles that row.
        ScrollTo(many - 1);
        QTRY_COMPARE(RowOfButton(many - 1), many - 1);
        QTest::mouseClick(m_page->RowButton(many - 1), Qt::LeftButton);
        QCOMPARE(Cell(many - 1, 5), QStringLiteral("operator"));
        QCOMPARE(Cell(many - 2, 5), QStringLiteral("N/A"));
        QCOMPARE(Counts()[2], 1);
    }

    void alarmsFromThePumpArriveQueued()
    {
        const long id = Alarm(m_gate, 0, 2);
        std::thread pump([&] { emit m_main.broadcasts->sig_InsertAlarmInfo(id); });
        pump.join();
        QCOMPARE(Table()->rowCount(), 0);
        QTRY_COMPARE(Table()->rowCount(), 1);
        QCOMPARE(Cell(0, 2), QStringLiteral("Shelter"));
    }
};

QTEST_MAIN(TestEventWidget)
#include "TestEventWidget.moc"
