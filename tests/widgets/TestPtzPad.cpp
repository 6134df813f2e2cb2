// The round PTZ pad: which area a point belongs to, and the press and release of each button.
#include <QSignalSpy>
#include <QtTest>

#include "widgets/CPTZButtons.h"
#include "widgets/CPushButton.h"

// Each test builds its own CPTZButtons. The area tests ask childAt on a pad that is never shown,
// while the press test shows the pad so that mouse events reach a mapped widget.
class TestPtzPad : public QObject
{
    Q_OBJECT

    // The command of the button a click at the point reaches; -1 for none.
    static int CommandAt(CPTZButtons &pad, const QPoint &point)
    {
        // childAt gives the deepest child under the point, or null. qobject_cast also yields null
        // for a child that is not a CPushButton, so both cases read as -1.
        auto *button = qobject_cast<CPushButton *>(pad.childAt(point));
        return button ? button->id() : -1;
    }

private slots:
    void pointsFallInTheirArea_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("command");
        // The inner edge of the up sector passes through (62, 37), as upSectorCorners checks. So y
        // 36 still falls in sector 0, command 0, while y 40 is already on the centre disc, command
        // 67.
        QTest::newRow("top edge") << QPoint(62, 3) << 0;
        QTest::newRow("above the disc") << QPoint(62, 36) << 0;
        QTest::newRow("disc top") << QPoint(62, 40) << 67;
        QTest::newRow("centre") << QPoint(62, 62) << 67;
        QTest::newRow("up-right") << QPoint(95, 20) << 33;
        QTest::newRow("right") << QPoint(115, 62) << 3;
        QTest::newRow("down-right") << QPoint(100, 100) << 35;
        QTest::newRow("down") << QPoint(62, 115) << 1;
        QTest::newRow("down-left") << QPoint(24, 100) << 34;
        QTest::newRow("left") << QPoint(8, 62) << 2;
        QTest::newRow("up-left") << QPoint(24, 24) << 32;
        // Both corners lie inside the 127 px square but outside the round pad, where no button
        // takes the click.
        QTest::newRow("corner") << QPoint(0, 0) << -1;
        QTest::newRow("far corner") << QPoint(126, 126) << -1;
    }

    void pointsFallInTheirArea()
    {
        QFETCH(QPoint, point);
        QFETCH(int, command);
        CPTZButtons pad;
        QCOMPARE(pad.size(), QSize(127, 127));
        QCOMPARE(CommandAt(pad, point), command);
    }

    void upSectorCorners()
    {
        QCOMPARE(
            CPTZButtons::SectorPolygon(0),
            QPolygon({QPoint(38, 5), QPoint(62, 0), QPoint(86, 5), QPoint(72, 39), QPoint(62, 37), QPoint(52, 39)}));
        // CirclePoints(25) yields 16 points on a circle of radius 25 round (62, 62), 22.5 degrees
        // apart, clockwise from the top. Index 0 is at 62 - 25 = 37 high and index 4 at 62 + 25 =
        // 87 across. Index 6 lies at 135 degrees, 25 × 0.707 ≈ 17.7 from the centre on each axis,
        // which rounds to (80, 80).
        const QVector<QPoint> inner = CPTZButtons::CirclePoints(25);
        QCOMPARE(inner.size(), 16);
        QCOMPARE(inner.at(0), QPoint(62, 37));
        QCOMPARE(inner.at(4), QPoint(87, 62));
        QCOMPARE(inner.at(6), QPoint(80, 80));
    }

    // Eight directions and the centre: a press starts, the release stops, with the button's code.
    void pressAndReleaseCarryTheCode_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("command");
        const QList<QPair<QPoint, int>> areas = {{QPoint(62, 10), 0},    {QPoint(95, 20), 33}, {QPoint(115, 62), 3},
                                                 {QPoint(100, 100), 35}, {QPoint(62, 115), 1}, {QPoint(24, 100), 34},
                                                 {QPoint(8, 62), 2},     {QPoint(24, 24), 32}, {QPoint(62, 62), 67}};
        // Rows are named after the command, so a failing row reads as its code.
        for (const auto &area : areas)
            QTest::newRow(qPrintable(QString::number(area.second))) << area.first << area.second;
    }

    void pressAndReleaseCarryTheCode()
    {
        QFETCH(QPoint, point);
        QFETCH(int, command);
        CPTZButtons pad;
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        auto *button = qobject_cast<CPushButton *>(pad.childAt(point));
        QVERIFY(button);
        QSignalSpy spy(button, &CPushButton::sig_btnClick);
        // The press sends (command, 0) and makes the text bold; the release sends (command, 1) and
        // takes the bold away.
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, point);
        QVERIFY(button->font().bold());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0), (QList<QVariant>{command, 0}));
        QCOMPARE(spy.at(1), (QList<QVariant>{command, 1}));
        QVERIFY(!button->font().bold());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    void withoutIdNothingIsSent()
    {
        // A CPushButton with no id set sends no sig_btnClick at all, even for a whole click.
        CPushButton button;
        button.resize(20, 20);
        QSignalSpy spy(&button, &CPushButton::sig_btnClick);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.size(), 0);
        button.emitChecked(true); // not checkable: only the text turns bold
        QVERIFY(button.font().bold());
        QVERIFY(!button.isChecked());
    }
};

QTEST_MAIN(TestPtzPad)
#include "TestPtzPad.moc"
