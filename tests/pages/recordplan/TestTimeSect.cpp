// The record period dialog: typed sections merged by the day table's rule, the end of the day,
// copying to other days from the week, and a section ending before it begins refused.
#include <QCheckBox>
#include <QTimeEdit>
#include <QtTest>

#include "model/CXmlBackupPeriodTimeManager.h"
#include "pages/PageDevices.h"
#include "pages/recordplan/CRecordTable.h"
#include "pages/recordplan/CRecordTimeWidget.h"
#include "pages/recordplan/CTimeSect.h"
#include "pages/recordplan/RecordDayText.h"
#include "widgets/CDialogSeam.h"

namespace {
// Types "hh:mm:ss-hh:mm:ss KINDS; ..." into the sections; the others are left as they are.
void Type(CTimeSect *dialog, const QString &sections)
{
    // i follows the typed sections in order; sections after the last typed one keep what the
    // dialog opened with.
    int i = 0;
    for (const QString &part : sections.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList words = part.split(QLatin1Char(' '));
        const QStringList ends = words.value(0).split(QLatin1Char('-'));
        dialog->BeginEdit(i)->setTime(QTime::fromString(ends.value(0), QStringLiteral("HH:mm:ss")));
        dialog->EndEdit(i)->setTime(QTime::fromString(ends.value(1), QStringLiteral("HH:mm:ss")));
        const QString kinds = words.value(1);
        // Boxes 0, 1 and 2 are set from the letters R, M and A.
        dialog->TypeBox(i, 0)->setChecked(kinds.contains(QLatin1Char('R')));
        dialog->TypeBox(i, 1)->setChecked(kinds.contains(QLatin1Char('M')));
        dialog->TypeBox(i, 2)->setChecked(kinds.contains(QLatin1Char('A')));
        ++i;
    }
}

void ClickOk(QDialog *dialog)
{
    // OK is found by its object name; the dialog itself decides whether to accept.
    dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
}
} // namespace

class TestTimeSect : public QObject
{
    Q_OBJECT

    PageDevices m_devices;

private slots:
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        // The weeks are cleared so the week widgets built below open with free days.
        CDataCenter::GetInstance()->GetBackupPeriodManager()->ClearWeeks();
    }

    void sectionsAreMergedByKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing ticked") << ""
                                        << "";
        // The dialog's last second, 23:59:59, is stored as the end of the day, 24:00:00.
        QTest::newRow("regular all day") << "00:00:00-23:59:59 R"
                                         << "00:00:00-24:00:00 R";
        QTest::newRow("23:59 with seconds ends the day") << "20:00:00-23:59:30 A"
                                                         << "20:00:00-24:00:00 A";
        QTest::newRow("same kinds join") << "08:00:00-10:00:00 R; 09:00:00-12:00:00 R"
                                         << "08:00:00-12:00:00 R";
        QTest::newRow("nested") << "08:00:00-12:00:00 RM; 09:00:00-10:00:00 R"
                                << "08:00:00-12:00:00 RM";
        QTest::newRow("surplus kind keeps a slot") << "08:00:00-10:00:00 R; 09:00:00-12:00:00 RM"
                                                   << "08:00:00-12:00:00 R; 09:00:00-12:00:00 M";
        QTest::newRow("partly shared stay apart") << "08:00:00-10:00:00 RM; 09:00:00-11:00:00 MA"
                                                  << "08:00:00-10:00:00 RM; 09:00:00-11:00:00 MA";
        QTest::newRow("times without a kind are dropped") << "08:00:00-10:00:00 ; 11:00:00-12:00:00 M"
                                                          << "11:00:00-12:00:00 M";
    }
    void sectionsAreMergedByKind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        RecordPeriod day[RECORD_PERIODS_PER_DAY];
        CTimeSect dialog;
        dialog.SetPeriods(day);
        // A free day opens as six sections of the whole day without a kind.
        QCOMPARE(dialog.EndEdit(5)->time(), QTime(23, 59, 59));
        QVERIFY(!dialog.TypeBox(5, 0)->isChecked());
        dialog.SetDay(2);
        Type(&dialog, typed);
        // The scope catches any box that OK might raise, so the test never blocks on it.
        CDialogSeam::Scope seam;
        ClickOk(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Compared after OK has accepted, so the result reflects the merge done on acceptance.
        QCOMPARE(DayText(dialog.Periods()), stored);
    }

    void weekCopiesTheDayAndKeepsReserved()
    {
        CRecordTimeWidget week;
        // Slot 0 of day 5 gets a reserved value of 77 and an alarm kind; copying into that day
        // must replace the kind but keep the reserved value.
        week.DayTable(5)->m_periods[0].reserved = 77;
        week.DayTable(5)->m_periods[0].type = RecordPeriod::ALARM;
        CDialogSeam::Scope seam;
        // Runs when the period dialog opens as a modal, typing into it as an operator would.
        CDialogSeam::answerWith([](QDialog *d) {
            auto *dialog = qobject_cast<CTimeSect *>(d);
            Type(dialog, QStringLiteral("18:00:00-23:59:00 R"));
            // Ticks day 5 so that OK also copies the section there.
            dialog->DayBox(5)->click();
            ClickOk(dialog);
            return dialog->result();
        });
        // Opens the period dialog for day 3; the lambda answers it.
        week.DayButton(3)->click();
        QCOMPARE(DayText(week.DayTable(3)->m_periods), QStringLiteral("18:00:00-24:00:00 R"));
        // 23:59:00 is stored as 24:00:00 as well, on both days.
        QCOMPARE(DayText(week.DayTable(5)->m_periods), QStringLiteral("18:00:00-24:00:00 R"));
        QCOMPARE(week.DayTable(5)->m_periods[0].reserved, 77);
        // Day 4 was not ticked and stays free.
        QCOMPARE(DayText(week.DayTable(4)->m_periods), QString());
    }

    void beginAfterEndRefusesAndCancelKeeps()
    {
        CRecordTimeWidget week;
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *d) {
            auto *dialog = qobject_cast<CTimeSect *>(d);
            // The begin is after the end, so OK is refused and the dialog stays open; Cancel is
            // what closes it.
            Type(dialog, QStringLiteral("12:00:00-11:00:00 R"));
            ClickOk(dialog);
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
            return dialog->result();
        });
        week.DayButton(0)->click();
        // Two are shown: the period dialog and the box refusing the times.
        QCOMPARE(CDialogSeam::takeShown().size(), 2);
        // Cancel leaves day 0 free.
        QCOMPARE(DayText(week.DayTable(0)->m_periods), QString());
    }
};

QTEST_MAIN(TestTimeSect)
#include "TestTimeSect.moc"
