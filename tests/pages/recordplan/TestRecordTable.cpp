// The record day table: half hours painted and erased per record kind with the mouse, the typed
// merge rule as a table of cases, the erase rule with its splits, and the six-slot limit.
#include <QtTest>

#include "pages/recordplan/CRecordTable.h"
#include "widgets/CDialogSeam.h"

namespace {
const int kCell = 8;
int CellX(int cell)
{
    return 10 + cell * kCell + kCell / 2;
}

// "08:00:00-10:00:00 RM" per used slot, in slot order, ";"-separated; R regular, M motion, A alarm.
QString DayText(const RecordPeriod *day)
{
    QStringList parts;
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i) {
        const RecordPeriod &p = day[i];
        if (p.IsFree())
            continue;
        QString kinds;
        if (p.type & RecordPeriod::REGULAR)
            kinds += QLatin1Char('R');
        if (p.type & RecordPeriod::MD)
            kinds += QLatin1Char('M');
        if (p.type & RecordPeriod::ALARM)
            kinds += QLatin1Char('A');
        parts << QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d ", p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour,
                                   p.EndMin, p.EndSec)
                + kinds;
    }
    return parts.join(QStringLiteral("; "));
}

RecordPeriod Period(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '));
    const QStringList ends = words.value(0).split(QLatin1Char('-'));
    const QStringList b = ends.value(0).split(QLatin1Char(':'));
    const QStringList e = ends.value(1).split(QLatin1Char(':'));
    RecordPeriod p;
    p.BeginHour = b.value(0).toInt();
    p.BeginMin = b.value(1).toInt();
    p.BeginSec = b.value(2).toInt();
    p.EndHour = e.value(0).toInt();
    p.EndMin = e.value(1).toInt();
    p.EndSec = e.value(2).toInt();
    const QString kinds = words.value(1);
    p.type = (kinds.contains(QLatin1Char('R')) ? 4 : 0) | (kinds.contains(QLatin1Char('M')) ? 2 : 0)
        | (kinds.contains(QLatin1Char('A')) ? 1 : 0);
    return p;
}

void SetDay(RecordPeriod *day, const QString &text)
{
    for (int i = 0; i < RECORD_PERIODS_PER_DAY; ++i)
        day[i] = CRecordTable::FreeSlot();
    int i = 0;
    for (const QString &part : text.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        day[i++] = Period(part);
}

int Kind(const QString &letter)
{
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
        m_table->resize(10 + 48 * kCell + 3, 100);
        QCOMPARE(m_table->CellWidth(), kCell);
    }
    void cleanup()
    {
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
        QTest::newRow("wider set over narrower") << "08:00:00-10:00:00 R; 09:00:00-12:00:00 RM"
                                                 << "08:00:00-12:00:00 R; 09:00:00-12:00:00 M";
        QTest::newRow("narrower over wider set") << "09:00:00-12:00:00 RM; 08:00:00-10:00:00 R"
                                                 << "08:00:00-12:00:00 R; 09:00:00-12:00:00 M";
        QTest::newRow("partly shared sets stay apart") << "08:00:00-10:00:00 RM; 09:00:00-11:00:00 MA"
                                                       << "08:00:00-10:00:00 RM; 09:00:00-11:00:00 MA";
        QTest::newRow("painting regular over regular+md") << "01:00:00-05:00:00 RM; 04:00:00-06:00:00 R"
                                                          << "01:00:00-06:00:00 R; 01:00:00-05:00:00 M";
        QTest::newRow("to the day's end") << "22:00:00-23:00:00 A; 23:00:00-24:00:00 A"
                                          << "22:00:00-24:00:00 A";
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
        QTest::newRow("one kind out of two") << "01:00:00-05:00:00 RM"
                                             << "02:00:00-03:00:00 M"
                                             << "01:00:00-02:00:00 M; 01:00:00-05:00:00 R; 03:00:00-05:00:00 M";
        QTest::newRow("two covered go in one pass") << "01:00:00-02:00:00 A; 03:00:00-04:00:00 A; 05:00:00-06:00:00 R"
                                                    << "00:30:00-04:30:00 A"
                                                    << "05:00:00-06:00:00 R";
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
        QTest::newRow("click paints its half hour") << ""
                                                    << "M" << CellX(5) << CellX(5) << "02:30:00-03:00:00 M";
        QTest::newRow("click erases its half hour")
            << "01:00:00-03:00:00 R"
            << "R" << CellX(4) << CellX(4) << "01:00:00-02:00:00 R; 02:30:00-03:00:00 R";
        QTest::newRow("drag to the right end") << ""
                                               << "A" << CellX(44) << 10 + 48 * kCell + 2 << "22:00:00-24:00:00 A";
        QTest::newRow("drag joins its kind") << "01:00:00-02:00:00 M"
                                             << "M" << CellX(4) << CellX(6) << "01:00:00-03:00:00 M";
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
        const QString full = QStringLiteral("00:00:00-01:00:00 R; 02:00:00-04:00:00 R; 05:00:00-06:00:00 R; "
                                            "07:00:00-08:00:00 R; 09:00:00-10:00:00 R; 11:00:00-12:00:00 R");
        QTest::newRow("full day, free gap") << full << "R" << 40 << true;
        QTest::newRow("full day, widening") << full << "R" << 2 << false;
        QTest::newRow("full day, split") << full << "R" << 5 << true;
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
        QCOMPARE(shown.size(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(DayText(m_table->m_periods), before);
        else
            QVERIFY(DayText(m_table->m_periods) != before);
    }

    // Edits the guards let through may still need more than six slots: the day stays whole.
    void neverWritesPastTheSixthSlot()
    {
        RecordPeriod day[RECORD_PERIODS_PER_DAY + 1];
        SetDay(day,
               QStringLiteral("01:00:00-05:00:00 RM; 01:00:00-06:00:00 MA; 07:00:00-08:00:00 R; "
                              "09:00:00-10:00:00 R; 11:00:00-12:00:00 R"));
        day[RECORD_PERIODS_PER_DAY].BeginHour = 99;
        const QString before = DayText(day);
        QVERIFY(!CRecordTable::ErasePeriod(day, Period(QStringLiteral("02:00:00-03:00:00 M"))));
        QCOMPARE(DayText(day), before);
        SetDay(day,
               QStringLiteral("01:00:00-02:00:00 R; 03:00:00-04:00:00 M; 05:00:00-06:00:00 A; "
                              "07:00:00-08:00:00 R; 09:00:00-10:00:00 M; 11:00:00-12:00:00 A"));
        QVERIFY(!CRecordTable::AddTypedPeriod(day, Period(QStringLiteral("13:00:00-14:00:00 RM"))));
        QCOMPARE(day[RECORD_PERIODS_PER_DAY].BeginHour, 99);
    }

    void paintingNeverWrites()
    {
        SetDay(m_table->m_periods, QStringLiteral("10:00:00-10:00:30 R"));
        m_table->m_bShowRuler = true;
        m_table->grab();
        QCOMPARE(DayText(m_table->m_periods), QStringLiteral("10:00:00-10:00:30 R"));
    }
};

QTEST_MAIN(TestRecordTable)
#include "TestRecordTable.moc"
