// The weekly arming schedule and its exact-time dialog: times typed per section, merged, ended at
// 24:00:00, copied to the chosen days; a section ending before it begins refuses everything.
#include <QCheckBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include "model/CAlarmLinkEvent.h"
#include "pages/events/CDefTimeSet.h"
#include "pages/events/CDefenceTimeWidget.h"
#include "pages/events/CTimeWidget.h"
#include "pages/events/DayText.h"
#include "widgets/CDialogSeam.h"

namespace {
// Types "hh:mm:ss-hh:mm:ss ..." into the dialog's sections, the rest left 00:00:00 to 00:00:00.
void Type(CDefTimeSet *dialog, const QString &sections)
{
    // Sections are split on spaces; SkipEmptyParts keeps a doubled space from inserting an empty
    // entry that would shift every later section down one slot.
    const QStringList pairs = sections.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
        // For an index past the typed pairs, pairs.value supplies a zero-length section. Every
        // section of the dialog is therefore overwritten, so none keeps its opening value. For
        // example, "08:00:00-10:00:00" fills section 0 and sets sections 1 onward to
        // 00:00:00-00:00:00.
        const QStringList ends = pairs.value(i, QStringLiteral("00:00:00-00:00:00")).split(QLatin1Char('-'));
        dialog->BeginEdit(i)->setTime(QTime::fromString(ends.value(0), QStringLiteral("HH:mm:ss")));
        dialog->EndEdit(i)->setTime(QTime::fromString(ends.value(1), QStringLiteral("HH:mm:ss")));
    }
}
} // namespace

class TestDefenceTimeWidget : public QObject
{
    Q_OBJECT

    CAlarmLinkEvent *m_event = nullptr;
    CDefenceTimeWidget *m_week = nullptr;

    // Renders one stored day of the event as text in the form compared throughout, such as
    // "00:00:00-23:59:59".
    QString Day(int d) const { return DayText(m_event->Day(d)); }

private slots:
    // Each case gets a new event with a reset schedule and a new widget bound to it, so no case
    // sees another's changes.
    void init()
    {
        m_event = new CAlarmLinkEvent(1);
        m_event->ResetSchedule();
        m_week = new CDefenceTimeWidget;
        // The widget gets the address of the schedule's first entry and reads and writes the
        // event's days through it; a day button's dialog changes m_event directly.
        m_week->SetSchedule(&m_event->Schedule[0][0]);
    }
    void cleanup()
    {
        // The widget goes first because it holds a pointer into the event's Schedule.
        delete m_week;
        delete m_event;
    }

    // Each row pairs what is typed into the sections with the text the day then holds: an end of
    // 23:59:59 (with any seconds) becomes 24:00:00, overlapping or touching sections merge, and
    // zero-length sections are dropped.
    void typedSectionsAreStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("all day as shown") << "00:00:00-23:59:59"
                                          << "00:00:00-24:00:00";
        QTest::newRow("23:59 with seconds ends the day") << "20:00:00-23:59:30"
                                                         << "20:00:00-24:00:00";
        QTest::newRow("overlapping join") << "08:00:00-10:00:00 09:00:00-12:00:00"
                                          << "08:00:00-12:00:00";
        QTest::newRow("touching join") << "08:00:00-09:00:00 09:00:00-10:00:00"
                                       << "08:00:00-10:00:00";
        QTest::newRow("empty sections vanish") << "00:00:00-00:00:00 01:00:00-02:00:00"
                                               << "01:00:00-02:00:00";
    }
    void typedSectionsAreStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The seam hands the dialog opened by the day button to the lambda, which fills it and
        // presses OK, in place of a modal run.
        CDialogSeam::Scope seam;
        QString shownEnd;
        CDialogSeam::answerWith([&](QDialog *d) {
            auto *dialog = qobject_cast<CDefTimeSet *>(d);
            // Read before typing, so it records how a reset day's end is shown when the dialog
            // opens.
            shownEnd = dialog->EndEdit(0)->time().toString(QStringLiteral("HH:mm:ss"));
            Type(dialog, typed);
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
            // The dialog's result code is returned as the outcome the widget acts on.
            return dialog->result();
        });
        m_week->DayButton(2)->click();
        QCOMPARE(shownEnd, QStringLiteral("23:59:59"));
        QCOMPARE(Day(2), stored);
        // Day 1 was not chosen, so it keeps the reset default.
        QCOMPARE(Day(1), QStringLiteral("00:00:00-23:59:59"));
    }

    // The reverse of the rounding: a stored end of 24:00:00, which a QTime cannot hold, opens in
    // the editor as 23:59:59.
    void storedEndOf24OpensAs235959()
    {
        m_event->Day(0)[0].EndHour = 24;
        m_event->Day(0)[0].EndMin = 0;
        m_event->Day(0)[0].EndSec = 0;
        CDefTimeSet dialog;
        dialog.SetPeriods(m_event->Day(0));
        QCOMPARE(dialog.EndEdit(0)->time(), QTime(23, 59, 59));
    }

    // Day 5 starts with two other sections; after copying, it holds only the new one, so a copy
    // replaces a day rather than merging into it.
    void copyReplacesTheChosenDays()
    {
        SetDay(m_event->Day(5), QStringLiteral("01:00:00-02:00:00 20:00:00-21:00:00"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *d) {
            auto *dialog = qobject_cast<CDefTimeSet *>(d);
            Type(dialog, QStringLiteral("08:00:00-18:00:00"));
            dialog->DayBox(5)->click();
            dialog->DayBox(6)->click();
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
            return dialog->result();
        });
        m_week->DayButton(1)->click();
        QCOMPARE(Day(1), QStringLiteral("08:00:00-18:00:00"));
        QCOMPARE(Day(5), QStringLiteral("08:00:00-18:00:00"));
        QCOMPARE(Day(6), QStringLiteral("08:00:00-18:00:00"));
        // Day 0 was neither the edited day nor ticked, so it is unchanged.
        QCOMPARE(Day(0), QStringLiteral("00:00:00-23:59:59"));
    }

    // Section 1 ends before it begins. OK shows a message and leaves the dialog open, and Cancel
    // then closes it. No day changes, even though copy-all was ticked.
    void invalidSectionRefusesAndCancelKeepsAll()
    {
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *d) {
            auto *dialog = qobject_cast<CDefTimeSet *>(d);
            Type(dialog, QStringLiteral("08:00:00-09:00:00 12:00:00-11:00:00"));
            dialog->CopyAllBox()->click();
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
            // Still open after the message; the operator gives up.
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
            return dialog->result();
        });
        m_week->DayButton(0)->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        // Two dialogs pass the seam, the time dialog and the message; their order is left open, so
        // CInformation may be either entry.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(0).className == QLatin1String("CInformation")
                || shown.at(1).className == QLatin1String("CInformation"));
        for (int d = 0; d < DEFENCE_DAYS; ++d)
            QCOMPARE(Day(d), QStringLiteral("00:00:00-23:59:59"));
    }

    // The dialog's own day box is checked and disabled. Copy-all checks every box. Clearing any
    // box clears copy-all, and checking it again restores copy-all. Clearing copy-all leaves only
    // the own day chosen.
    void dayBoxes()
    {
        CDefTimeSet dialog;
        dialog.SetDay(3);
        QVERIFY(dialog.DayBox(3)->isChecked());
        QVERIFY(!dialog.DayBox(3)->isEnabled());
        dialog.CopyAllBox()->click();
        for (int d = 0; d < DEFENCE_DAYS; ++d) {
            QVERIFY(dialog.DayBox(d)->isChecked());
            QVERIFY(dialog.DayChosen(d));
        }
        dialog.DayBox(0)->click();
        QVERIFY(!dialog.CopyAllBox()->isChecked());
        dialog.DayBox(0)->click();
        QVERIFY(dialog.CopyAllBox()->isChecked());
        dialog.CopyAllBox()->click();
        for (int d = 0; d < DEFENCE_DAYS; ++d)
            QCOMPARE(dialog.DayChosen(d), d == 3);
        QVERIFY(dialog.DayBox(3)->isChecked());
    }

    // Binding merges what is already stored, and SetSchedule writes the result back to the event.
    void bindingMergesTheStoredDays()
    {
        SetDay(m_event->Day(4), QStringLiteral("08:00:00-10:00:00 09:00:00-12:00:00"));
        // Moves the second section to slot 3 and empties slot 1, so the merge has to reach across
        // an empty slot.
        m_event->Day(4)[3] = m_event->Day(4)[1];
        m_event->Day(4)[1] = DefencePeriod();
        m_week->SetSchedule(&m_event->Schedule[0][0]);
        QCOMPARE(Day(4), QStringLiteral("08:00:00-12:00:00"));
        // Only day 0's bar draws the ruler.
        QVERIFY(m_week->DayBar(0)->ShowRuler());
        QVERIFY(!m_week->DayBar(1)->ShowRuler());
        // Day 4's bar shows the merged periods, the same ones the event now holds.
        QCOMPARE(m_week->DayBar(4)->Periods(), m_event->Day(4));
    }
};

// QTEST_MAIN provides main, creating the application and running each private slot as a test.
QTEST_MAIN(TestDefenceTimeWidget)
#include "TestDefenceTimeWidget.moc"
