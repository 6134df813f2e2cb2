/*
 * Drives CIPLineEdit through its four octet editors: typing into one, focus moving to the next,
 * setting and reading octets by index, and the geometry of the cells. FocusedOctet reports which
 * octet holds focus, so each test can follow where the editor has moved it.
 */
#include <QApplication>
#include <QtTest>

#include "widgets/CIPLineEdit.h"
#include "widgets/COneIPLineEdit.h"

// The IPv4 editor: octets of 0 to 255, focus moving on when an octet is full, its layout.
class TestIPLineEdit : public QObject
{
    Q_OBJECT

    static int FocusedOctet(const CIPLineEdit &edit)
    {
        // Returns -1 when no octet has focus.
        for (int i = 0; i < 4; ++i)
            if (edit.octet(i)->hasFocus())
                return i;
        return -1;
    }

private slots:
    void focusMovesWhenNoDigitCanFollow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("text");
        QTest::newRow("three digits") << "192" << 1 << "192";
        // After "34", any third digit would go past 255, so focus moves on after two digits.
        QTest::newRow("34") << "34" << 1 << "34";
        QTest::newRow("26") << "26" << 1 << "26";
        // "25" can still take a 0 to 5, so focus stays on the first octet.
        QTest::newRow("25 may take a third") << "25" << 0 << "25";
        QTest::newRow("19 may take a third") << "19" << 0 << "19";
        // The 6 is refused, because 256 is over 255, so the text stays "25" and focus does not
        // move.
        QTest::newRow("256 is refused") << "256" << 0 << "25";
    }
    void focusMovesWhenNoDigitCanFollow()
    {
        QFETCH(QString, typed);
        QFETCH(int, focus);
        QFETCH(QString, text);
        CIPLineEdit edit;
        edit.resize(140, 24);
        edit.show();
        // The window has to be active, or setFocus and the focus checks have no effect.
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        QCOMPARE(FocusedOctet(edit), 0);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCOMPARE(FocusedOctet(edit), focus);
        QCOMPARE(edit.octet(0)->text(), text);
    }

    void aDigitReplacesALoneZeroAndTheLastOctetKeepsFocus()
    {
        CIPLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        // Arguments are value then index, so this sets octet 3 to 0.
        edit.setOctet(0, 3);
        edit.octet(3)->setFocus();
        edit.octet(3)->deselect();
        // The cursor goes to the end with nothing selected, so the result of typing 7 shows that
        // the digit replaces the lone zero rather than a selection.
        edit.octet(3)->end(false);
        QTest::keyClicks(edit.octet(3), QStringLiteral("7"));
        QCOMPARE(edit.octet(3)->text(), QStringLiteral("7"));
        // The last octet has no next one, so filling it keeps focus there.
        QTest::keyClicks(edit.octet(3), QStringLiteral("99"));
        QCOMPARE(FocusedOctet(edit), 3);
    }

    void octetsByIndex()
    {
        CIPLineEdit edit;
        QVERIFY(edit.setOctet(192, 0));
        QCOMPARE(edit.octet(0)->text(), QStringLiteral("192"));
        // An index outside 0 to 3 is refused with false.
        QVERIFY(!edit.setOctet(1, 4));
        QVERIFY(!edit.setOctet(1, -1));
        // An octet that was never set reads 0; an out-of-range index reads -1.
        QCOMPARE(edit.getOctet(1), 0LL);
        QCOMPARE(edit.getOctet(0), 192LL);
        QCOMPARE(edit.getOctet(7), -1LL);
        // The address is incomplete while octets 1 to 3 are still empty.
        QVERIFY(edit.isIncomplete());
        for (int i = 1; i < 4; ++i)
            edit.setOctet(i * 10, i);
        QCOMPARE(edit.text(), QStringLiteral("192.10.20.30"));
        QVERIFY(!edit.isIncomplete());
    }

    void octetsAreLaidOutInFourCells()
    {
        CIPLineEdit edit;
        edit.resize(105, 24);
        // grab lays the editor out without showing it.
        edit.grab();
        QList<int> xs;
        for (int i = 0; i < 4; ++i) {
            xs << edit.octet(i)->x();
            QCOMPARE(edit.octet(i)->width(), 25);
        }
        // Cells are (105 - 2 border - 3 gaps) / 4 = 25 wide, starting at 1 and stepping by 26, so
        // the last one ends at 104, inside the right border.
        QCOMPARE(xs, (QList<int>{1, 27, 53, 79}));
    }

    // The octets are frameless from the start and follow a resize before any paint.
    void octetsFollowAResize()
    {
        CIPLineEdit edit;
        for (int i = 0; i < 4; ++i)
            QVERIFY(!edit.octet(i)->hasFrame());
        edit.resize(105, 24);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.resize(141, 30);
        QList<QRect> cells;
        for (int i = 0; i < 4; ++i)
            cells << edit.octet(i)->geometry();
        // After resizing to 141 x 30, each cell is (141 - 2 - 3) / 4 = 34 wide and 30 - 2 = 28
        // high, at x = 1, 36, 71 and 106.
        QCOMPARE(
            cells,
            (QList<QRect>{QRect(1, 1, 34, 28), QRect(36, 1, 34, 28), QRect(71, 1, 34, 28), QRect(106, 1, 34, 28)}));
    }
};

QTEST_MAIN(TestIPLineEdit)
#include "TestIPLineEdit.moc"
