// The record day table: half hours painted and erased per record kind with the mouse, the typed
// merge rule as a table of cases, the erase rule with its splits, and the six-slot limit.
#include <QtTest>

#include "pages/recordplan/CRecordTable.h"
#include "pages/recordplan/RecordDayText.h"
#include "widgets/CDialogSeam.h"

namespace {
const int kCell = 8;
int CellX(int cell)
{
    // A 10-pixel left margin, then the centre of the cell: cell 5 gives 10 + 40 + 4 = 54, which is
    // the half hour 02:30-03:00.
    return 10 + cell * kCell + kCell / 2;
}

int Kind(const QString &letter)
{
    // Any letter but R or M gives 1, the same value Period gives A.
    return letter == QLatin1String("R") ? 4 : letter == QLatin1String("M") ? 2 : 1;
}
} // namespace

class TestRecordTable : public QObject
{
    Q_OBJECT

    CRecordTable *m_table = nullptr;

private slots:
    void init()
    {
        m_table = new CRecordTable;
        // The table is 397 pixels wide; the check that follows makes sure the table derives
        // 8-pixel cells from that width, which every x position in these tests assumes.
        m_table->resize(10 + 48 * kCell + 3, 100);
        QCOMPARE(m_table->CellWidth(), kCell);
    }
    void cleanup()
    {
        // Each test gets a fresh table, so one row's slots never carry into the next.
        delete m_table;
        m_table = nullptr;
    }

    void typedMerge_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("merged");
        QTest::newRow("same kinds join") << "08:00:00-10:00:00 R; 09:00:00-12:00:00 R"
                                         << "08:00:00-12:00:00 R";
        QTest::newRow("touching joins") << "01:00:00-02:00:00 M; 02:00:00-03:00:00 M"
                                        << "01:00:00-03:00:00 M";
        QTest::newRow("nested inside the wider set") << "08:00:00-12:00:00 RM; 09:00:00-10:00:00 R"
                                                     << "08:00:00-12:00:00 RM";
        // The R part of the wider RM period joins the R period to make 08:00-12:00, and the
        // surplus M keeps its own slot over 09:00-12:00.
        QTest::newRow("wider set over narrower") << "08:00:00-10:00:00 R; 09:00:00-12:00:00 RM"
                                                 << "08:00:00-12:00:00 R; 09:00:00-12:00:00 M";
        QTest::newRow("narrower over wider set") << "09:00:00-12:00:00 RM; 08:00:00-10:00:00 R"
                                                 << "08:00:00-12:00:00 R; 09:00:00-12:00:00 M";
        QTest::newRow("partly shared sets stay apart") << "08:00:00-10:00:00 RM; 09:00:00-11:00:00 MA"
                                                       << "08:00:00-10:00:00 RM; 09:00:00-11:00:00 MA";
        // The regular kind joins across 01:00-06:00, while the motion kind keeps 01:00-05:00 on
        // its own.
        QTest::newRow("painting regular over regular+md") << "01:00:00-05:00:00 RM; 04:00:00-06:00:00 R"
                                                          << "01:00:00-06:00:00 R; 01:00:00-05:00:00 M";
        QTest::newRow("to the day's end") << "22:00:00-23:00:00 A; 23:00:00-24:00:00 A"
                                          << "22:00:00-24:00:00 A";
        // Periods that neither touch nor overlap stay in their slots and are not sorted by time.
        QTest::newRow("apart keep their order") << "10:00:00-11:00:00 R; 01:00:00-02:00:00 R"
                                                << "10:00:00-11:00:00 R; 01:00:00-02:00:00 R";
    }
    void typedMerge()
    {
        QFETCH(QString, sections);
        QFETCH(QString, merged);
        RecordPeriod day[RECORD_PERIODS_PER_DAY];
        SetDay(day, sections);
        QVERIFY(CRecordTable::MergePeriods(day));
        QCOMPARE(DayText(day), merged);
    }

    void erase_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("after");
        QTest::newRow("split") << "01:00:00-03:00:00 R"
                               << "02:00:00-02:30:00 R"
                               << "01:00:00-02:00:00 R; 02:30:00-03:00:00 R";
        // Erasing M from 02:00-03:00 turns one RM slot into three: M before the span, R whole, and
        // M after it.
        QTest::newRow("one kind out of two") << "01:00:00-05:00:00 RM"
                                             << "02:00:00-03:00:00 M"
                                             << "01:00:00-02:00:00 M; 01:00:00-05:00:00 R; 03:00:00-05:00:00 M";
        QTest::newRow("two covered go in one pass") << "01:00:00-02:00:00 A; 03:00:00-04:00:00 A; 05:00:00-06:00:00 R"
                                                    << "00:30:00-04:30:00 A"
                                                    << "05:00:00-06:00:00 R";
        // Erasing a kind the period lacks changes nothing, even when the span covers the whole
        // day.
        QTest::newRow("other kinds untouched") << "01:00:00-02:00:00 R"
                                               << "00:00:00-24:00:00 M"
                                               << "01:00:00-02:00:00 R";
        QTest::newRow("end of the day") << "20:00:00-24:00:00 R"
                                        << "23:30:00-24:00:00 R"
                                        << "20:00:00-23:30:00 R";
    }
    void erase()
    {
        QFETCH(QString, day);
        QFETCH(QString, span);
        QFETCH(QString, after);
        RecordPeriod slots6[RECORD_PERIODS_PER_DAY];
        SetDay(slots6, day);
        QVERIFY(CRecordTable::ErasePeriod(slots6, Period(span)));
        QCOMPARE(DayText(slots6), after);
    }

    void clicksAndDrags_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("after");
        // An empty day text leaves all six slots free.
        QTest::newRow("click paints its half hour") << ""
                                                    << "M" << CellX(5) << CellX(5) << "02:30:00-03:00:00 M";
        // Clicking a half hour that already has the chosen kind erases it; cell 4 is 02:00-02:30,
        // so R 01:00-03:00 is split.
        QTest::newRow("click erases its half hour")
            << "01:00:00-03:00:00 R"
            << "R" << CellX(4) << CellX(4) << "01:00:00-02:00:00 R; 02:30:00-03:00:00 R";
        // Cell 44 starts at 22:00; the release at x = 396 lies past the last cell's centre but
        // inside the 397-pixel widget, and the period still ends at 24:00.
        QTest::newRow("drag to the right end") << ""
                                               << "A" << CellX(44) << 10 + 48 * kCell + 2 << "22:00:00-24:00:00 A";
        QTest::newRow("drag joins its kind") << "01:00:00-02:00:00 M"
                                             << "M" << CellX(4) << CellX(6) << "01:00:00-03:00:00 M";
        // x = 4 lies in the 10-pixel margin, so nothing is painted.
        QTest::newRow("left margin does nothing") << ""
                                                  << "R" << 4 << 4 << "";
    }
    void clicksAndDrags()
    {
        QFETCH(QString, day);
        QFETCH(QString, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, after);
        SetDay(m_table->m_periods, day);
        m_table->m_nType = Kind(kind);
        QTest::mousePress(m_table, Qt::LeftButton, {}, QPoint(from, 50));
        // The move between press and release is what makes a drag; when from equals to, the
        // sequence is a click.
        QTest::mouseMove(m_table, QPoint(to, 50));
        QTest::mouseRelease(m_table, Qt::LeftButton, {}, QPoint(to, 50));
        QCOMPARE(DayText(m_table->m_periods), after);
    }

    void sixSlotLimit_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("refused");
        // Six R periods, so no free slot is left.
        const QString full = QStringLiteral("00:00:00-01:00:00 R; 02:00:00-04:00:00 R; 05:00:00-06:00:00 R; "
                                            "07:00:00-08:00:00 R; 09:00:00-10:00:00 R; 11:00:00-12:00:00 R");
        // Cell 40 (20:00) lies in a free gap and would need a seventh slot, so the edit is
        // refused.
        QTest::newRow("full day, free gap") << full << "R" << 40 << true;
        // Cell 2 (01:00-01:30) touches 00:00-01:00 R and widens it without using a new slot.
        QTest::newRow("full day, widening") << full << "R" << 2 << false;
        // Cell 5 (02:30-03:00) lies inside 02:00-04:00 R; erasing it would split that period in
        // two.
        QTest::newRow("full day, split") << full << "R" << 5 << true;
        // Cell 4 is 02:00-02:30, inside the RM period, with the M kind chosen; this edit is
        // refused as well.
        QTest::newRow("two free, split with surplus kind")
            << "01:00:00-05:00:00 RM; 06:00:00-07:00:00 A; 08:00:00-09:00:00 A; 10:00:00-11:00:00 A"
            << "M" << 4 << true;
    }
    void sixSlotLimit()
    {
        QFETCH(QString, day);
        QFETCH(QString, kind);
        QFETCH(int, cell);
        QFETCH(bool, refused);
        SetDay(m_table->m_periods, day);
        m_table->m_nType = Kind(kind);
        const QString before = DayText(m_table->m_periods);
        CDialogSeam::Scope seam;
        QTest::mouseClick(m_table, Qt::LeftButton, {}, QPoint(CellX(cell), 50));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        // A refused edit shows exactly one box and leaves the day as it was; an accepted edit
        // shows no box and changes the day.
        QCOMPARE(shown.size(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(DayText(m_table->m_periods), before);
        else
            QVERIFY(DayText(m_table->m_periods) != before);
    }

    // Edits the guards let through may still need more than six slots: the day stays whole.
    void neverWritesPastTheSixthSlot()
    {
        // The array holds one element more than a day; its BeginHour of 99 shows whether anything
        // wrote past the sixth slot, which DayText never prints.
        RecordPeriod day[RECORD_PERIODS_PER_DAY + 1];
        SetDay(day,
               QStringLiteral("01:00:00-05:00:00 RM; 01:00:00-06:00:00 MA; 07:00:00-08:00:00 R; "
                              "09:00:00-10:00:00 R; 11:00:00-12:00:00 R"));
        day[RECORD_PERIODS_PER_DAY].BeginHour = 99;
        const QString before = DayText(day);
        // ErasePeriod reports false here and leaves the six slots as they were.
        QVERIFY(!CRecordTable::ErasePeriod(day, Period(QStringLiteral("02:00:00-03:00:00 M"))));
        QCOMPARE(DayText(day), before);
        // SetDay resets only the first six slots, so the 99 stays.
        SetDay(day,
               QStringLiteral("01:00:00-02:00:00 R; 03:00:00-04:00:00 M; 05:00:00-06:00:00 A; "
                              "07:00:00-08:00:00 R; 09:00:00-10:00:00 M; 11:00:00-12:00:00 A"));
        // All six slots are in use and the new period touches none of them, so adding it is
        // refused.
        QVERIFY(!CRecordTable::AddTypedPeriod(day, Period(QStringLiteral("13:00:00-14:00:00 RM"))));
        QCOMPARE(day[RECORD_PERIODS_PER_DAY].BeginHour, 99);
    }

    void paintingNeverWrites()
    {
        SetDay(m_table->m_periods, QStringLiteral("10:00:00-10:00:30 R"));
        // The ruler is switched on so that grab() runs that part of the paint too; the half-minute
        // period is narrower than one cell.
        m_table->m_bShowRuler = true;
        m_table->grab();
        QCOMPARE(DayText(m_table->m_periods), QStringLiteral("10:00:00-10:00:30 R"));
    }
};

QTEST_MAIN(TestRecordTable)
#include "TestRecordTable.moc"
