// The alarm pop-up: its count, its blink, dragging by its top band and the double click that asks
// for the event page.
#include <QLabel>
#include <QLayout>
#include <QtTest>

#include "app/CAppContext.h"
#include "pages/events/CAlarmEventDialog.h"
#include "widgets/WidgetSkin.h"

class TestAlarmEventDialog : public QObject
{
    Q_OBJECT

    void SetUnhandled(int n) { CAppContext::GetInstance()->m_nEventCount[1] = n; }

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }
    // Each test starts with no unhandled alarms, so counts set by one test never reach the next.
    void init() { SetUnhandled(0); }

    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("99") << 99 << "99";
        // The label holds at most two digits: anything from 100 up reads "99+".
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("250") << 250 << "99+";
    }
    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        CAlarmEventDialog dialog;
        SetUnhandled(count);
        dialog.UpdateAlarmCount();
        QCOMPARE(dialog.CountLabel()->text(), text);
        // The same text from the start, before the first tick.
        CAlarmEventDialog fresh;
        QCOMPARE(fresh.CountLabel()->text(), text);
    }

    void blinksOnlyWhileAlarmsAreUnhandled()
    {
        CAlarmEventDialog dialog;
        // The dialog takes the bell image's size.
        QCOMPARE(dialog.size(),
                 QPixmap(CAppContext::GetInstance()->m_strResourceDir + "/TabImages/alarm_widget.png").size());
        // With nothing unhandled, Blink stays true after every tick, as the last check shows.
        dialog.Tick();
        QVERIFY(dialog.Blink());
        SetUnhandled(2);
        QCOMPARE(dialog.CountLabel()->text(), QStringLiteral("0")); // until the next refresh or tick
        // The tick reads the count again; from then on Blink flips each tick, false and then true,
        // while alarms remain unhandled.
        dialog.Tick();
        QCOMPARE(dialog.CountLabel()->text(), QStringLiteral("2"));
        QVERIFY(!dialog.Blink());
        dialog.Tick();
        QVERIFY(dialog.Blink());
        dialog.Tick();
        SetUnhandled(0);
        dialog.Tick();
        QVERIFY(dialog.Blink());
        QCOMPARE(dialog.CountLabel()->text(), QStringLiteral("0"));
    }

    // Under a window manager without compositing the translucent corners showed black squares.
    void takesTheBellsShapeInEachSkin_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void takesTheBellsShapeInEachSkin()
    {
        QFETCH(int, skin);
        WidgetSkin::Use(skin);
        CAlarmEventDialog dialog;
        const QImage bell = QImage(CAppContext::GetInstance()->m_strResourceDir + "/TabImages/alarm_widget.png")
                                .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!bell.isNull());
        // The mask must follow the bell's alpha: its centre inside, and each corner, which the
        // image keeps fully transparent, outside.
        const QRegion shape = dialog.mask();
        QVERIFY(!shape.isEmpty());
        QVERIFY(shape.contains(bell.rect().center()));
        for (const QPoint corner :
             {bell.rect().topLeft(), bell.rect().topRight(), bell.rect().bottomLeft(), bell.rect().bottomRight()}) {
            QCOMPARE(qAlpha(bell.pixel(corner)), 0);
            QVERIFY2(!shape.contains(corner),
                     qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
        }
        // Skin 1 is put back so later tests see the skin initTestCase set up.
        WidgetSkin::Use(1);
    }

    void dragsByItsTopBandWithTheLeftButton_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        // Rows 0 to 49 make the drag band; row 50 is already below it, and the right button never
        // drags.
        QTest::newRow("top band") << 49 << int(Qt::LeftButton) << true;
        QTest::newRow("below the band") << 50 << int(Qt::LeftButton) << false;
        QTest::newRow("right button") << 10 << int(Qt::RightButton) << false;
    }
    void dragsByItsTopBandWithTheLeftButton()
    {
        QFETCH(int, y);
        QFETCH(int, button);
        QFETCH(bool, moves);
        CAlarmEventDialog dialog;
        dialog.move(300, 200);
        const QPoint start = dialog.pos();
        const QPoint press(10, y);
        // Events are sent by hand so the move carries the pressed button in its button state.
        QMouseEvent down(QEvent::MouseButtonPress, press, dialog.mapToGlobal(press), Qt::MouseButton(button),
                         Qt::MouseButton(button), Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &down);
        QMouseEvent move(QEvent::MouseMove, press + QPoint(30, 40), dialog.mapToGlobal(press) + QPoint(30, 40),
                         Qt::NoButton, Qt::MouseButton(button), Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &move);
        QCOMPARE(dialog.pos(), moves ? start + QPoint(30, 40) : start);
        QMouseEvent up(QEvent::MouseButtonRelease, press, dialog.mapToGlobal(press), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &up);
        // Whatever the press did, the release must leave the dialog out of dragging.
        QVERIFY(!dialog.Dragging());
    }

    void doubleClickAsksForTheEventPage_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
    }
    void doubleClickAsksForTheEventPage()
    {
        QFETCH(int, button);
        CAlarmEventDialog dialog;
        QSignalSpy open(&dialog, &CAlarmEventDialog::sig_TabOpen);
        QTest::mouseDClick(&dialog, Qt::MouseButton(button), Qt::NoModifier, QPoint(60, 60));
        QCOMPARE(open.size(), 1);
        // Either button asks for the same page, with the arguments 5 and 1.
        QCOMPARE(open.first(), (QList<QVariant>{5, 1}));
    }

    void whiteSkinPutsTheCountLower()
    {
        // Indexed by skin number 1 and 2, so entry 0 is never used.
        int y[3] = {0, 0, 0};
        for (int skin : {1, 2}) {
            WidgetSkin::Use(skin);
            CAlarmEventDialog dialog;
            // Both skins get the same size, so only the skin can move the label.
            dialog.resize(96, 74); // the same size for both
            // Activating the layout gives the label its geometry without showing the dialog.
            dialog.layout()->activate();
            y[skin] = dialog.CountLabel()->geometry().center().y();
        }
        WidgetSkin::Use(1);
        QVERIFY2(y[2] > y[1], qPrintable(QStringLiteral("%1 vs %2").arg(y[2]).arg(y[1])));
    }
};

QTEST_MAIN(TestAlarmEventDialog)
#include "TestAlarmEventDialog.moc"
