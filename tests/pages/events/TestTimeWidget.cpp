// The day schedule bar: periods drawn and erased with the mouse in 15-minute slots, the merge and
// erase rules at the day's ends, the six-period limit, and a bar that is unbound or too narrow.
#include <QtTest>

#include "pages/events/CTimeWidget.h"
#include "pages/events/DayText.h"
#include "widgets/CDialogSeam.h"

namespace {
// 10 px margin and 96 slots of 4 px.
const int kSlot = 4;
// Gives the x at the middle of quarter-hour slot `slot`, two pixels from either edge. For example,
// slot 41 is 10:15 (41 × 15 min = 615 min), so x = 10 + 164 + 2 = 176.
int SlotX(int slot)
{
    return 10 + slot * kSlot + kSlot / 2;
}
} // namespace

// Each test either drives a fresh CTimeWidget with mouse events or calls its static period helpers
// directly. Days go in as text through SetDay and come back as text through DayText.
class TestTimeWidget : public QObject
{
    Q_OBJECT

    DefencePeriod m_day[DEFENCE_PERIODS_PER_DAY] = {};
    // init creates this bar for every test function and data row, and cleanup deletes it, so no
    // edit or resize carries over between them.
    CTimeWidget *m_bar = nullptr;

    // Parses `text` into m_day and binds that array to the bar. Mouse edits then land in m_day,
    // which is why the tests read DayText(m_day) after each gesture.
    void Bind(const QString &text)
    {
        SetDay(m_day, text);
        m_bar->SetPeriods(m_day);
    }

private slots:
    void init()
    {
        m_bar = new CTimeWidget;
        // The width is 10 + 96 × 4 + 3. The check below confirms that SlotWidth is still 4, and
        // that x = 396 (10 + 384 + 2) lies to the right of slot 95.
        m_bar->resize(10 + 96 * kSlot + 3, 30);
        m_bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_bar));
        QCOMPARE(m_bar->SlotWidth(), kSlot);
    }
    void cleanup()
    {
        delete m_bar;
        m_bar = nullptr;
    }

    void clickAddsOrErasesTheSlot_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("after");
        // A free slot becomes a single 15-minute period.
        QTest::newRow("free slot") << "" << SlotX(41) << "10:15:00-10:30:00";
        // A click on a covered slot erases just that slot. Removing slot 40 (10:00–10:15) from
        // 08:00–12:00 leaves two periods.
        QTest::newRow("inside splits") << "08:00:00-12:00:00" << SlotX(40) << "08:00:00-10:00:00 10:15:00-12:00:00";
        QTest::newRow("first slot of a period") << "08:00:00-12:00:00" << SlotX(32) << "08:15:00-12:00:00";
        // Slot 36 starts at 09:00, where the period ends, so the added slot joins the period
        // instead of standing apart.
        QTest::newRow("touching joins") << "08:00:00-09:00:00" << SlotX(36) << "08:00:00-09:15:00";
        // x = 5 lies in the 10 px margin, and x = 396 lies past the last slot. Neither click
        // changes the day.
        QTest::newRow("left margin") << "08:00:00-09:00:00" << 5 << "08:00:00-09:00:00";
        QTest::newRow("right of bar") << "08:00:00-09:00:00" << 10 + 96 * kSlot + 2 << "08:00:00-09:00:00";
        // The period stops a second short of slot 95's end, yet the click adds instead of erasing,
        // and the day then reads to 24:00.
        QTest::newRow("last slot of 23:59:59 ends the day") << "00:00:00-23:59:59" << SlotX(95) << "00:00:00-24:00:00";
        QTest::newRow("first slot") << "00:00:00-24:00:00" << SlotX(0) << "00:15:00-24:00:00";
    }
    // Each row binds `before`, clicks once at `x` on the bar's middle row (y = 15), and compares
    // the day read back.
    void clickAddsOrErasesTheSlot()
    {
        QFETCH(QString, before);
        QFETCH(int, x);
        QFETCH(QString, after);
        Bind(before);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(x, 15));
        QCOMPARE(DayText(m_day), after);
    }

    void dragDrawsAndReadsBack_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("after");
        // Dragging right covers up to the slot before the pointer.
        QTest::newRow("draw") << "" << SlotX(32) << SlotX(40) << "08:00:00-10:00:00";
        // A pointer past the bar's right edge ends the drag at 24:00, so slots 88–95 give
        // 22:00–24:00.
        QTest::newRow("to the right end") << "" << SlotX(88) << 10 + 96 * kSlot + 2 << "22:00:00-24:00:00";
        // A drag to the left keeps both end slots, 32 through 40, so it reads 08:00–10:15. A drag
        // to the right stops before the pointer's slot.
        QTest::newRow("leftwards") << "" << SlotX(40) << SlotX(32) << "08:00:00-10:15:00";
        QTest::newRow("joins two") << "08:00:00-09:00:00 10:00:00-11:00:00" << SlotX(36) << SlotX(41)
                                   << "08:00:00-11:00:00";
        // The press lands on a covered slot (08:00), so the drag erases. Slots 32–40 span
        // 08:00–10:15 and remove both periods.
        QTest::newRow("erase covers both") << "08:00:00-09:00:00 09:30:00-10:00:00" << SlotX(32) << SlotX(41) << "";
    }
    void dragDrawsAndReadsBack()
    {
        QFETCH(QString, before);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, after);
        Bind(before);
        QTest::mousePress(m_bar, Qt::LeftButton, {}, QPoint(from, 15));
        // The pointer passes a midpoint before reaching `to`, so the bar gets a move while the
        // button is down.
        QTest::mouseMove(m_bar, QPoint((from + to) / 2, 15));
        QTest::mouseMove(m_bar, QPoint(to, 15));
        QTest::mouseRelease(m_bar, Qt::LeftButton, {}, QPoint(to, 15));
        QCOMPARE(DayText(m_day), after);
    }

    void rulerBandActsOnTheBar()
    {
        m_bar->SetShowRuler(true);
        m_bar->resize(m_bar->width(), 45);
        // The 15 px ruler band puts the bar's top at 30 in the 45 px widget.
        QCOMPARE(m_bar->BarTop(), 15 + 15);
        Bind("");
        // y = 2 is in the ruler band above the bar, yet the click still adds slot 4 (01:00–01:15).
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(SlotX(4), 2));
        QCOMPARE(DayText(m_day), QStringLiteral("01:00:00-01:15:00"));
    }

    void sixPeriodLimit_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refused");
        // All six places are used. Slots 5 and 6 start at the first period's 01:15 end, so the
        // drag only widens it to 01:45 and no dialog appears.
        QTest::newRow("widening is applied") << SlotX(5) << SlotX(7)
                                             << "01:00:00-01:45:00 03:00:00-04:00:00 "
                                                "05:00:00-06:00:00 07:00:00-08:00:00 "
                                                "09:00:00-10:00:00 11:00:00-12:00:00"
                                             << false;
        // 20:00–21:00 touches no period and would need a seventh place.
        QTest::newRow("free space is refused") << SlotX(80) << SlotX(84) << "" << true;
        // Slot 13 (03:15) lies inside 03:00–04:00. Erasing it would leave two pieces, and seven
        // periods in all.
        QTest::newRow("a split is refused") << SlotX(13) << SlotX(14) << "" << true;
    }
    void sixPeriodLimit()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, after);
        QFETCH(bool, refused);
        const QString six = QStringLiteral("01:00:00-01:15:00 03:00:00-04:00:00 05:00:00-06:00:00 "
                                           "07:00:00-08:00:00 09:00:00-10:00:00 11:00:00-12:00:00");
        Bind(six);
        // The seam records the dialogs shown while it is in scope, so the test can read the
        // refusal's class name and text.
        CDialogSeam::Scope seam;
        QTest::mousePress(m_bar, Qt::LeftButton, {}, QPoint(from, 15));
        QTest::mouseMove(m_bar, QPoint(to, 15));
        QTest::mouseRelease(m_bar, Qt::LeftButton, {}, QPoint(to, 15));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        if (refused) {
            QCOMPARE(DayText(m_day), six);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.at(0).className, QStringLiteral("CInformation"));
            // The refusal's text names the limit of six.
            QVERIFY(shown.at(0).text.contains(QStringLiteral("6")));
        } else {
            QCOMPARE(DayText(m_day), after);
            QVERIFY(shown.isEmpty());
        }
    }

    void addAndMerge_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("merged");
        QTest::newRow("touching joins") << "08:00:00-09:00:00"
                                        << "09:00:00-10:00:00"
                                        << "08:00:00-10:00:00";
        QTest::newRow("contains the period") << "08:00:00-09:00:00"
                                             << "07:00:00-10:00:00"
                                             << "07:00:00-10:00:00";
        QTest::newRow("inside the period") << "08:00:00-12:00:00"
                                           << "09:00:00-10:00:00"
                                           << "08:00:00-12:00:00";
        QTest::newRow("disjoint goes after") << "08:00:00-09:00:00"
                                             << "01:00:00-02:00:00"
                                             << "08:00:00-09:00:00 01:00:00-02:00:00";
        QTest::newRow("to the day's end") << "22:00:00-23:00:00"
                                          << "23:00:00-24:00:00"
                                          << "22:00:00-24:00:00";
        QTest::newRow("from the day's start") << "00:15:00-01:00:00"
                                              << "00:00:00-00:15:00"
                                              << "00:00:00-01:00:00";
        QTest::newRow("empty span places nothing") << "08:00:00-09:00:00"
                                                   << "10:00:00-10:00:00"
                                                   << "08:00:00-09:00:00";
        // A leading space marks the row whose day starts with an empty place; the test below moves
        // the period to place 1 to create it.
        QTest::newRow("free slot first takes the span, merge joins") << " 08:00:00-09:00:00"
                                                                     << "07:00:00-08:30:00"
                                                                     << "07:00:00-09:00:00";
    }
    void addAndMerge()
    {
        QFETCH(QString, day);
        QFETCH(QString, span);
        QFETCH(QString, merged);
        DefencePeriod day6[DEFENCE_PERIODS_PER_DAY];
        SetDay(day6, day);
        if (day.startsWith(QLatin1Char(' '))) {
            // A free slot ahead of a used one, as a file may leave it.
            day6[1] = day6[0];
            day6[0] = DefencePeriod();
        }
        DefencePeriod added[DEFENCE_PERIODS_PER_DAY];
        SetDay(added, span);
        // AddPeriod places the span without joining or sorting, as the disjoint row shows: the new
        // period follows the old one. MergePeriods then joins periods that touch or overlap.
        CTimeWidget::AddPeriod(day6, added[0]);
        CTimeWidget::MergePeriods(day6);
        QCOMPARE(DayText(day6), merged);
        // In every row place 0 ends up used, including the row that began with it empty.
        QVERIFY(!day6[0].IsEmpty());
    }

    void eraseSplitsAndCuts_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("after");
        QTest::newRow("split") << "08:00:00-12:00:00"
                               << "09:00:00-10:00:00"
                               << "08:00:00-09:00:00 10:00:00-12:00:00";
        QTest::newRow("cut the end of the day") << "00:00:00-24:00:00"
                                                << "23:45:00-24:00:00"
                                                << "00:00:00-23:45:00";
        QTest::newRow("cut the start of the day") << "00:00:00-24:00:00"
                                                  << "00:00:00-00:15:00"
                                                  << "00:15:00-24:00:00";
        // 07:00–10:00 covers the first two periods whole, so both go and the third stays.
        QTest::newRow("delete two") << "08:00:00-09:00:00 09:30:00-10:00:00 11:00:00-12:00:00"
                                    << "07:00:00-10:00:00"
                                    << "11:00:00-12:00:00";
        QTest::newRow("untouched") << "08:00:00-09:00:00"
                                   << "10:00:00-11:00:00"
                                   << "08:00:00-09:00:00";
    }
    void eraseSplitsAndCuts()
    {
        QFETCH(QString, day);
        QFETCH(QString, span);
        QFETCH(QString, after);
        DefencePeriod day6[DEFENCE_PERIODS_PER_DAY];
        SetDay(day6, day);
        DefencePeriod cut[DEFENCE_PERIODS_PER_DAY];
        SetDay(cut, span);
        // ErasePeriod answers true here; every row's result fits in six places.
        QVERIFY(CTimeWidget::ErasePeriod(day6, cut[0]));
        QCOMPARE(DayText(day6), after);
    }

    // A one-pass merge may leave two overlapping periods; an erase inside both would split both.
    void eraseNeverWritesPastTheDay()
    {
        // One element past the six holds a guard of 99s that shows any write beyond the day.
        DefencePeriod day6[DEFENCE_PERIODS_PER_DAY + 1];
        SetDay(day6,
               QStringLiteral("08:00:00-12:00:00 09:00:00-13:00:00 01:00:00-02:00:00 "
                              "03:00:00-04:00:00 05:00:00-06:00:00"));
        const DefencePeriod guard{99, 99, 99, 99, 99, 99};
        day6[DEFENCE_PERIODS_PER_DAY] = guard;
        const QString before = DayText(day6);
        DefencePeriod cut[DEFENCE_PERIODS_PER_DAY];
        SetDay(cut, QStringLiteral("10:00:00-11:00:00"));
        // Splitting both overlapping periods would need seven places. ErasePeriod answers false
        // and leaves the day and the guard as they were.
        QVERIFY(!CTimeWidget::ErasePeriod(day6, cut[0]));
        QCOMPARE(DayText(day6), before);
        QCOMPARE(day6[DEFENCE_PERIODS_PER_DAY].BeginHour, 99);
    }

    void paintingNeverWrites()
    {
        // These periods last 30 and 60 seconds, far less than a 15-minute slot.
        Bind(QStringLiteral("10:00:00-10:00:30 11:05:00-11:06:00"));
        const QString before = DayText(m_day);
        m_bar->SetShowRuler(true);
        m_bar->resize(m_bar->width(), 45);
        const QImage picture = m_bar->grab().toImage();
        QCOMPARE(DayText(m_day), before);
        // The 60-second period is drawn one pixel wide.
        const int x = 10 + (11 * 3600 + 300) * 96 * kSlot / 86400;
        const int y = m_bar->BarTop() + m_bar->BarHeight() / 2;
        QVERIFY(picture.pixelColor(x, y) != picture.pixelColor(x + 3, y));
    }

    // The ruler's hour numbers never touch, on a narrow bar (the Event CFG page of the smallest
    // window) or a wide one; the day's ends are always numbered, and every hour where there is room.
    void rulerNumbersKeepApart_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("everyHour");
        // Two font sizes times four slot widths gives eight rows. Only the 8 px slot requires all
        // 25 hour numbers, 0 to 24.
        for (int pixels : {12, 16})
            for (int slot : {1, 2, 4, 8}) {
                const bool wide = slot == 8;
                QTest::addRow("slot %d, %d px", slot, pixels) << slot << pixels << wide;
            }
    }
    void rulerNumbersKeepApart()
    {
        QFETCH(int, slot);
        QFETCH(int, pixels);
        QFETCH(bool, everyHour);
        QFont font;
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const auto labels = CScheduleBar::RulerLabels(metrics, 10, 2 * slot, 20);
        QVERIFY(labels.size() >= 2);
        QCOMPARE(labels.first().first, 0);
        QCOMPARE(labels.last().first, 24);
        if (everyHour)
            QCOMPARE(labels.size(), 25);
        for (int i = 0; i < labels.size(); ++i) {
            const QString text = QString::number(labels[i].first);
            QVERIFY(labels[i].second.width() >= metrics.horizontalAdvance(text));
            // Each number is centred within one pixel of its hour's x. For slot 8, hour 12 sits at
            // 10 + 4 × 8 × 12 = 394.
            QVERIFY(qAbs(labels[i].second.center().x() - (10 + 4 * slot * labels[i].first)) <= 1);
            // Neighbouring labels keep more than 2 px of gap between one's right edge and the next
            // one's left edge.
            if (i > 0)
                QVERIFY2(labels[i - 1].second.right() + 2 < labels[i].second.left(), qPrintable(text));
        }
    }

    void unboundAndNarrowBarsStayQuiet()
    {
        // With no day bound, the click, the move and the paint must leave no slot covered.
        m_bar->SetPeriods(nullptr);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(SlotX(4), 15));
        QTest::mouseMove(m_bar, QPoint(SlotX(8), 15));
        QVERIFY(!m_bar->IsCovered(SlotX(4)));
        m_bar->grab();

        Bind(QStringLiteral("08:00:00-09:00:00"));
        // 60 px leaves only 50 px after the margin, too little for 96 slots of even one pixel.
        // SlotWidth is therefore 0, the mouse is ignored and the bound day stays as it was.
        m_bar->resize(60, 30);
        QCOMPARE(m_bar->SlotWidth(), 0);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(30, 15));
        QTest::mouseMove(m_bar, QPoint(40, 15));
        QVERIFY(!m_bar->IsCovered(30));
        m_bar->grab();
        QCOMPARE(DayText(m_day), QStringLiteral("08:00:00-09:00:00"));
    }
};

QTEST_MAIN(TestTimeWidget)
#include "TestTimeWidget.moc"
