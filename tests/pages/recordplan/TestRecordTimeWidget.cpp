// The record plan week: loaded from the plan model, painted with the chosen record kind, saved to
// "backupPeriod.xml" with six periods a day, and a save that fails said so.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "model/CDataCenter.h"
#include "model/CXmlBackupPeriod.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"
#include "pages/PageDevices.h"
#include "pages/recordplan/CRecordTable.h"
#include "pages/recordplan/CRecordTimeWidget.h"
#include "widgets/CDialogSeam.h"

class TestRecordTimeWidget : public QObject
{
    Q_OBJECT

    PageDevices m_devices;

    // The week widget loads from this shared manager when it is built, and saves through it.
    static CXmlBackupPeriodTimeManager *Model() { return CDataCenter::GetInstance()->GetBackupPeriodManager(); }
    static QString PlanPath() { return QString::fromUtf8(Model()->GetPath()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        // The failure test relies on this path to put a directory in the file's place.
        QVERIFY(!PlanPath().isEmpty());
    }

    void loadsPaintsAndSaves()
    {
        Model()->ClearWeeks();
        CXmlBackupWeek *wednesday = Model()->AddWeek(3);
        // 32400 and 37800 seconds are 09:00 and 10:30; 79200 and 86400 below are 22:00 and the end
        // of the day.
        wednesday->AddPeriod(0, 2, 32400, 37800, RecordPeriod::REGULAR);
        wednesday->AddPeriod(1, 2, 0, 0, 0);
        wednesday->AddPeriod(2, 2, 79200, 86400, RecordPeriod::ALARM);
        CRecordTimeWidget week;
        const RecordPeriod *loaded = week.DayTable(3)->m_periods;
        QCOMPARE(loaded[0].BeginHour, 9);
        QCOMPARE(loaded[0].EndHour, 10);
        QCOMPARE(loaded[0].EndMin, 30);
        QCOMPARE(loaded[1].EndHour, 24); // the empty one was skipped
        QCOMPARE(loaded[1].type, int(RecordPeriod::ALARM));
        QVERIFY(loaded[2].IsFree());
        QVERIFY(week.DayTable(0)->m_bShowRuler);

        // Motion chosen: painting on Monday writes motion.
        week.MDBox()->click();
        // Choosing motion unchecks regular, and a second click on the checked box leaves it
        // checked.
        QVERIFY(!week.RegularBox()->isChecked());
        QVERIFY(week.MDBox()->isChecked());
        week.MDBox()->click();
        QVERIFY(week.MDBox()->isChecked());
        CRecordTable *monday = week.DayTable(1);
        // 394 pixels give 8-pixel cells after the 10-pixel margin; x = 54 is cell 5, which is
        // 02:30-03:00.
        monday->resize(10 + 48 * 8, 100);
        QTest::mouseClick(monday, Qt::LeftButton, {}, QPoint(10 + 5 * 8 + 4, 50));
        QCOMPARE(monday->m_periods[0].type, int(RecordPeriod::MD));

        QSignalSpy saved(&week, &CRecordTimeWidget::sig_save);
        week.SaveButton()->click();
        QCOMPARE(saved.count(), 1);
        CXmlBackupPeriodTimeManager file;
        QCOMPARE(file.Load(PlanPath().toUtf8().constData()), 0);
        CXmlBackupWeek *storedMonday = file.FindWeek(1);
        QVERIFY(storedMonday);
        QCOMPARE(storedMonday->PeriodCount(), 6);
        // Times are stored in seconds from midnight: 9000 is 02:30 and 10800 is 03:00.
        QCOMPARE(storedMonday->PeriodAt(0)->StartTime, 9000);
        QCOMPARE(storedMonday->PeriodAt(0)->EndTime, 10800);
        QCOMPARE(storedMonday->PeriodAt(0)->type, int(RecordPeriod::MD));
        // Unused slots are stored as 0 to 86399 with type 0, so each stored day has six periods;
        // Wednesday's alarm keeps its end of 86400.
        QCOMPARE(storedMonday->PeriodAt(5)->StartTime, 0);
        QCOMPARE(storedMonday->PeriodAt(5)->EndTime, 86399);
        QCOMPARE(storedMonday->PeriodAt(5)->type, 0);
        QCOMPARE(file.FindWeek(3)->PeriodAt(1)->EndTime, 86400);
    }

    void failedSaveIsReported()
    {
        const QString path = PlanPath();
        QFile::remove(path);
        // A directory at the plan's path makes the save fail; it is removed before the checks so
        // that a failing check cannot leave it behind.
        QVERIFY(QDir().mkpath(path));
        CRecordTimeWidget week;
        QSignalSpy saved(&week, &CRecordTimeWidget::sig_save);
        CDialogSeam::Scope seam;
        week.SaveButton()->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QVERIFY(QDir().rmdir(path));
        // A failed save emits no sig_save, and one information box reports the failure.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).className, QStringLiteral("CInformation"));
    }
};

QTEST_MAIN(TestRecordTimeWidget)
#include "TestRecordTimeWidget.moc"
