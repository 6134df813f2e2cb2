/*
 * Drives the password rules through their static checks and through the first-run set-up dialog.
 * The data rows fix how many character kinds give each grade, which of the three strength boxes
 * light for a grade, and which numbered rule, with its message, a password and confirmation break
 * first. The dialog tests type and paste into the real line edits to show which characters the
 * input refuses, and click Next to see under which edit each rule's tip appears. The skin must be
 * set up once before any slot runs.
 */
#include <QtTest>

#include "LoginFixture.h"
#include "pages/users/CInitialization.h"
#include "pages/users/PasswordRules.h"
#include "widgets/WidgetSkin.h"

class TestPasswordRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    void grade_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("boxes");
        // Grade counts the kinds of character, not the length: one kind gives 1 and four kinds
        // give 4.
        QTest::newRow("empty") << "" << 0 << "...";
        QTest::newRow("lower only") << "abcdefgh" << 1 << "#..";
        QTest::newRow("lower and digit") << "abcdefg1" << 2 << "##.";
        QTest::newRow("upper and lower") << "Abcdefgh" << 2 << "##.";
        QTest::newRow("three kinds") << "Abcdefg1" << 3 << "##.";
        QTest::newRow("four kinds") << "Abcdef1!" << 4 << "###";
        // A character outside Latin-1 counts as the other kind, so lower case plus it gives 2.
        QTest::newRow("outside Latin-1 is other") << QString::fromUtf8("ab\u4e2d") << 2 << "##.";
        // Only "ab" before the zero is graded, so the digit and the capital after it add no kind.
        QTest::newRow("stops at a zero") << QString("ab") + QChar(0) + "1A" << 1 << "#..";
    }
    void grade()
    {
        QFETCH(QString, text);
        QFETCH(int, grade);
        QFETCH(QString, boxes);
        QCOMPARE(PasswordRules::Grade(text), grade);
        QString shown;
        // The lit boxes follow from the grade: box 1 from grade 1, box 2 from grade 2 and box 3
        // only at grade 4, so grade 3 still shows "##.".
        for (int box = 1; box <= 3; ++box)
            shown += PasswordRules::BoxLit(grade, box) ? '#' : '.';
        QCOMPARE(shown, boxes);
    }

    // The five rules in their order, then the length that the login can still read back.
    void rules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty, confirm empty too") << ""
                                                  << "" << 1 << "Password should not be empty!";
        // Three kinds but only three characters: the length rule comes before the kinds rule, so
        // rule 2 is reported.
        QTest::newRow("three characters of three kinds")
            << "aB1"
            << "aB1" << 2 << "Password should not be less than 8 characters!";
        QTest::newRow("no confirmation") << "abcdefg1"
                                         << "" << 3 << "Please confirm password!";
        // The comparison is case-sensitive, so the same letters in capitals still fail rule 4.
        QTest::newRow("confirmation in other case") << "abcdefg1"
                                                    << "ABCDEFG1" << 4 << "The passwords do not match!";
        QTest::newRow("one kind") << "abcdefgh"
                                  << "abcdefgh" << 5 << "Please use at least two different types of characters!";
        // Eight characters of two kinds is the smallest passing password, and rule 0 has an empty
        // message.
        QTest::newRow("seven lower and a digit") << "abcdefg1"
                                                 << "abcdefg1" << 0 << "";
        QTest::newRow("upper and seven lower") << "Abcdefgh"
                                               << "Abcdefgh" << 0 << "";
        // 90 characters is the longest accepted; one more gives rule 6.
        QTest::newRow("90 characters") << QString(89, 'a') + "1" << QString(89, 'a') + "1" << 0 << "";
        QTest::newRow("91 characters") << QString(90, 'a') + "1" << QString(90, 'a') + "1" << 6
                                       << "Password should not be more than 90 characters!";
    }
    void rules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(int, rule);
        QFETCH(QString, message);
        const QString admin = QStringLiteral("qirnu");
        QCOMPARE(PasswordRules::Check(password, confirm, admin), rule);
        QCOMPARE(PasswordRules::Message(rule, "Login.", admin), message);
    }

    void validatorRefusesOtherCharacters()
    {
        CInitialization dialog;
        QLineEdit *password = part<QLineEdit>(&dialog, "linePassword");
        QLineEdit *confirm = part<QLineEdit>(&dialog, "lineConfirm");
        // Space, backslash and square brackets are dropped key by key, while every other printable
        // ASCII character typed here is kept.
        QTest::keyClicks(password, "a b\\c[d]e-`=;',./~!@#$%^&*()_+|{}:\"<>?");
        QCOMPARE(password->text(), QString("abcde-`=;',./~!@#$%^&*()_+|{}:\"<>?"));
        QTest::keyClicks(confirm, "x");
        // A key event carrying é with no Qt key code is refused like the ASCII ones.
        QTest::sendKeyEvent(QTest::Click, confirm, Qt::Key_unknown, QString::fromUtf8("\u00e9"), Qt::NoModifier);
        QTest::keyClicks(confirm, "y");
        QCOMPARE(confirm->text(), QString("xy"));
        confirm->insert("pasted with space"); // a paste is refused whole
        QCOMPARE(confirm->text(), QString("xy"));
        // The kept password has lower case and other characters, so the dialog grades it 2.
        QCOMPARE(dialog.Grade(), 2);
        password->clear();
        QCOMPARE(dialog.Grade(), 0);
        // With nothing typed, the first box takes the unlit style.
        QCOMPARE(part<QLabel>(&dialog, "labGrade1")->styleSheet(), PasswordRules::BoxStyle(false));
    }

    // Rules 1 and 2 speak under the password, 3 to 5 under the confirmation; a tip stays until
    // a later check replaces or hides it.
    void tipsOnTheFirstRunScreen()
    {
        CInitialization dialog;
        dialog.show();
        QLineEdit *password = part<QLineEdit>(&dialog, "linePassword");
        QLineEdit *confirm = part<QLineEdit>(&dialog, "lineConfirm");
        QLabel *passwordTip = part<QLabel>(&dialog, "labError1");
        QLabel *confirmTip = part<QLabel>(&dialog, "labError2");
        QAbstractButton *next = part<QAbstractButton>(&dialog, "btnNext");

        // Nothing is typed, so rule 1 speaks under the password and the confirmation tip stays
        // hidden.
        next->click();
        QVERIFY(passwordTip->isVisible());
        QCOMPARE(passwordTip->text(), QString("Password should not be empty!"));
        QVERIFY(!confirmTip->isVisible());

        password->setText("abcdefg1");
        next->click();
        QVERIFY(!passwordTip->isVisible());
        QCOMPARE(confirmTip->text(), QString("Please confirm password!"));

        // Both tips show at once here: the rule 1 check does not hide the rule 3 tip left by the
        // previous click.
        password->clear();
        next->click();
        QVERIFY(passwordTip->isVisible());
        QVERIFY(confirmTip->isVisible());

        password->setText("abcdefg1");
        confirm->setText("abcdefg1");
        next->click();
        // A valid pair moves the set-up on to its second page.
        QCOMPARE(part<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 1);
    }
};

QTEST_MAIN(TestPasswordRules)
#include "TestPasswordRules.moc"
