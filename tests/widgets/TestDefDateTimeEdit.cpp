// The date-and-time field and its calendar: Ok hands over day and time, the boxes and arrows move
// the shown page within the range, the selected day and the neighbouring months' days are marked.
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/DefDateTimeEdit.h"
#include "widgets/DefineCalendar.h"

class TestDefDateTimeEdit : public QObject
{
    Q_OBJECT

    // The calendar's own drawing of one day's cell.
    struct Probe : DefineCalendar
    {
        QColor Corner(const QDate &date)
        {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::green);
            QPainter painter(&image);
            paintCell(&painter, image.rect(), date);
            painter.end();
            return image.pixelColor(1, 1);
        }
    };

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(2)); }

    void okSetsDayAndTime()
    {
        DefDateTimeEdit edit;
        QCOMPARE(edit.displayFormat(), QStringLiteral("yyyy/M/d H:mm:ss"));
        QCOMPARE(edit.minimumDate(), QDate(2000, 1, 1));
        DefineCalendar *calendar = edit.calendar();
        calendar->setSelectedDate(QDate(2015, 3, 7));
        calendar->timeField()->setTime(QTime(13, 5, 9));
        QTest::mouseClick(calendar->okButton(), Qt::LeftButton);
        QCOMPARE(edit.dateTime(), QDateTime(QDate(2015, 3, 7), QTime(13, 5, 9)));
        QCOMPARE(edit.text(), QStringLiteral("2015/3/7 13:05:09"));
    }

    // A new field holds the first moment of its range (a search from it misses nothing); Today
    // only selects in the calendar, and Ok hands it over.
    void startsAtTheRangeStartAndTodayWaitsForOk()
    {
        DefDateTimeEdit edit;
        const QDateTime first(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(edit.dateTime(), first);
        DefineCalendar *calendar = edit.calendar();
        QTest::mouseClick(calendar->todayButton(), Qt::LeftButton);
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QCOMPARE(edit.dateTime(), first);
        calendar->timeField()->setTime(QTime(8, 0));
        QTest::mouseClick(calendar->okButton(), Qt::LeftButton);
        QCOMPARE(edit.dateTime(), QDateTime(QDate::currentDate(), QTime(8, 0)));
    }

    // The calendar is made when the field first opens: the operator's click on the arrow shows the
    // program's calendar on the field's day, with the time the field was made.
    void firstOpenShowsTheProgramsCalendar()
    {
        const QTime before = QTime::currentTime();
        DefDateTimeEdit edit;
        const QTime after = QTime::currentTime();
        edit.setDateTime(QDateTime(QDate(2015, 3, 7), QTime(13, 5, 9)));
        edit.resize(220, 26);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 4, edit.height() / 2));
        auto *calendar = edit.findChild<DefineCalendar *>();
        QVERIFY(calendar);
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(edit.calendar(), calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2015, 3, 7));
        const QTime shown = calendar->timeField()->time();
        QVERIFY(shown >= QTime(before.hour(), before.minute(), before.second()) && shown <= after);
    }

    void arrowsStayInTheRange()
    {
        DefineCalendar calendar;
        QCOMPARE(calendar.yearBox()->count(), 51);
        calendar.setCurrentPage(2000, 12);
        QCOMPARE(calendar.yearBox()->currentText(), QStringLiteral("2000"));
        QCOMPARE(calendar.monthBox()->currentIndex(), 11);
        const QList<QPushButton *> arrows = calendar.findChildren<QPushButton *>(QStringLiteral("CalPushBtnT1"));
        QCOMPARE(arrows.size(), 4);
        QTest::mouseClick(arrows[0], Qt::LeftButton); // previous year
        QTest::mouseClick(arrows[3], Qt::LeftButton); // next month
        QCOMPARE(calendar.yearShown(), 2000);
        QCOMPARE(calendar.monthShown(), 12);
        calendar.monthBox()->setCurrentIndex(2);
        QCOMPARE(calendar.monthShown(), 3);
    }

    // The marks: the selected day in the skin's colour, the previous month's days dimmed.
    void marksOfTheGrid_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QColor>("selected");
        QTest::addColumn<QColor>("other");
        QTest::newRow("dark") << 1 << QColor(198, 1, 35) << QColor(25, 28, 32);
        QTest::newRow("light") << 2 << QColor(0, 120, 215) << QColor(174, 182, 197);
    }
    void marksOfTheGrid()
    {
        QFETCH(int, skin);
        QFETCH(QColor, selected);
        QFETCH(QColor, other);
        WidgetSkin::Use(skin);
        Probe calendar;
        calendar.setSelectedDate(QDate(2024, 5, 15));
        calendar.setCurrentPage(2024, 5);
        QCOMPARE(calendar.Corner(QDate(2024, 5, 15)), selected);
        QCOMPARE(calendar.Corner(QDate(2024, 4, 30)), other);
        QCOMPARE(calendar.Corner(QDate(2024, 6, 1)), other);
        WidgetSkin::Use(2);
    }
};

QTEST_MAIN(TestDefDateTimeEdit)
#include "TestDefDateTimeEdit.moc"
