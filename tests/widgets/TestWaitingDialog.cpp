/*
 * Tests CWaitingDialog, an indicator of twelve bars that turns one bar per timer tick. Bar sizes
 * come from a static calculation on the widget's width and height, so they are checked without
 * painting. Opacity is checked by rendering the widget into a transparent image and reading pixels
 * in given directions. Timers are read from the event dispatcher, and ticks are delivered by
 * sending a QTimerEvent with the widget's own timer id, so no test waits for real time.
 */
#include <QtTest>

#include "widgets/CWaitingDialog.h"

#include <QAbstractEventDispatcher>
#include <QPainter>

namespace {

// The indicator drawn alone on a transparent picture.
QImage paint(CWaitingDialog &waiting)
{
    QImage image(waiting.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, so only the bars leave any alpha in the image.
    waiting.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Opacity of the picture at radius 35 (mid-bar) in the direction `degrees` clockwise from up,
// on a 101 x 101 indicator; bars there are 30 long from radius 20, 9 wide centred at x + 0.5.
int alphaAt(const QImage &image, int degrees)
{
    // For example, at 0 degrees the point is (50.5, 15), and at 90 degrees it is (85, 50.5), to
    // the right of the centre.
    const QPointF p = QTransform().translate(50, 50).rotate(degrees).map(QPointF(0.5, -35));
    // The int() conversion truncates, so 0 degrees reads pixel (50, 15).
    return qAlpha(image.pixel(int(p.x()), int(p.y())));
}

QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject *object)
{
    // This lists the timers registered for the object on the current thread's dispatcher.
    return QAbstractEventDispatcher::instance()->registeredTimers(object);
}

} // namespace

class TestWaitingDialog : public QObject
{
    Q_OBJECT

private slots:
    void barGeometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("expected"); // outer, inner, length, width, radius, x
        QTest::newRow("35 x 35") << QSize(35, 35) << QList<int>{17, 6, 11, 3, 1, -1};
        QTest::newRow("30 x 30, small factor") << QSize(30, 30) << QList<int>{14, 5, 9, 3, 1, -1};
        QTest::newRow("64 x 48, smaller side") << QSize(64, 48) << QList<int>{23, 9, 14, 4, 2, -2};
        QTest::newRow("32 x 32, small factor") << QSize(32, 32) << QList<int>{15, 6, 9, 3, 1, -1};
    }
    void barGeometry()
    {
        QFETCH(QSize, size);
        QFETCH(QList<int>, expected);
        // barGeometry is static, so no widget is built for these rows.
        const CWaitingDialog::BarGeometry g = CWaitingDialog::barGeometry(size.width(), size.height());
        QCOMPARE(QList<int>({g.outer, g.inner, g.length, g.width, g.radius, g.x}), expected);
    }

    void childWidgetWithoutFocus()
    {
        QWidget page;
        CWaitingDialog waiting(&page);
        QVERIFY(!waiting.isWindow());
        // With no focus, the indicator never takes the keyboard from its page.
        QCOMPARE(waiting.focusPolicy(), Qt::NoFocus);
        QCOMPARE(waiting.sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    }

    // Bar 0 is opaque and points at the angle; each bar behind it is a twelfth lighter.
    void patternTurnsOneBarPerTick()
    {
        CWaitingDialog waiting;
        waiting.resize(101, 101);
        waiting.start();
        QImage image = paint(waiting);
        QCOMPARE(alphaAt(image, 0), 255);
        // One step behind at -30 degrees gives round(233.75) = 234, and the last bar at -330 (that
        // is, +30) gives round(21.25) = 21.
        QCOMPARE(alphaAt(image, -30), qRound(255 * 11 / 12.0));
        QCOMPARE(alphaAt(image, -330), qRound(255 * 1 / 12.0));
        QCOMPARE(alphaAt(image, 15), 0); // between bars

        // Sending the event directly advances exactly one step, turning the pattern 30 degrees
        // clockwise.
        QTimerEvent tick(timersOf(&waiting).first().timerId);
        QCoreApplication::sendEvent(&waiting, &tick);
        image = paint(waiting);
        QCOMPARE(alphaAt(image, 30), 255);
        QCOMPARE(alphaAt(image, 0), qRound(255 * 11 / 12.0));
    }

    void stoppedShowsNothingUnlessAsked()
    {
        CWaitingDialog waiting;
        waiting.resize(101, 101);
        waiting.start();
        QTimerEvent tick(timersOf(&waiting).first().timerId);
        QCoreApplication::sendEvent(&waiting, &tick);
        waiting.stop();
        QVERIFY(!waiting.isAnimated());
        QVERIFY(timersOf(&waiting).isEmpty());
        QImage empty(waiting.size(), QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        // Once stopped, the widget paints nothing at all.
        QCOMPARE(paint(waiting), empty);

        waiting.setShowWhenStopped(true);
        QVERIFY(waiting.isShowWhenStopped());
        // The tick before stop() left the opaque bar at 30 degrees.
        QCOMPARE(alphaAt(paint(waiting), 30), 255); // standing still at the last angle
    }

    void startTwiceKeepsOneTimer()
    {
        CWaitingDialog waiting;
        QVERIFY(!waiting.isAnimated());
        // The default tick interval is 40 ms.
        QCOMPARE(waiting.animationDelay(), 40);
        waiting.start();
        waiting.start();
        // A second start() replaces the timer rather than adding one.
        QCOMPARE(timersOf(&waiting).size(), 1);
        QCOMPARE(timersOf(&waiting).first().interval, 40);
        QVERIFY(waiting.isAnimated());
        waiting.stop();
        QVERIFY(timersOf(&waiting).isEmpty());
    }

    void delayChangeRestartsARunningTimer()
    {
        CWaitingDialog waiting;
        waiting.setAnimationDelay(100);
        // A new delay does not start a stopped indicator.
        QVERIFY(timersOf(&waiting).isEmpty()); // stopped stays stopped
        waiting.start();
        QCOMPARE(timersOf(&waiting).first().interval, 100);
        // Changing the delay while running swaps the timer for one with the new interval.
        waiting.setAnimationDelay(25);
        QCOMPARE(timersOf(&waiting).size(), 1);
        QCOMPARE(timersOf(&waiting).first().interval, 25);
        QCOMPARE(waiting.animationDelay(), 25);
    }
};

QTEST_MAIN(TestWaitingDialog)
#include "TestWaitingDialog.moc"
