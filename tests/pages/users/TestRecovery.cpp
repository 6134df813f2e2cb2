/*
 * Tests the forgotten-password dialog against an installation written by install: three questions,
 * their enciphered answers, and an administrator whose password is remembered in the config.
 * Answers are typed into the questions page and Next is clicked. Once all three match, the dialog
 * turns to the new-password page, whose Ok applies the password rules and stores the new password
 * in the user store. Failures reach the operator as messages shown through the dialog seam, and
 * the tests check that neither the config nor the user store changed.
 */
#include <QtTest>

#include "LoginFixture.h"
#include "pages/users/CForgotpwd.h"
#include "pages/users/PasswordRecovery.h"
#include "pages/users/PasswordRules.h"
#include "widgets/CDialogSeam.h"
#include "widgets/WidgetSkin.h"

#include <QStackedWidget>

namespace {
const QString kWrong = QStringLiteral("The answer you entered is incorrect,please re-enter the answer!");

QString admin()
{
    return QStringLiteral("qirnu");
}

void answer(QWidget *dialog, const QStringList &answers)
{
    const char *edits[3] = {"lineAnswer1", "lineAnswer2", "lineAnswer3"};
    // An answer list shorter than three leaves the missing edits empty, since value() returns an
    // empty string past the end.
    for (int i = 0; i < 3; ++i)
        part<QLineEdit>(dialog, edits[i])->setText(answers.value(i));
    part<QAbstractButton>(dialog, "btnNext")->click();
}

void newPassword(QWidget *dialog, const QString &password)
{
    part<QLineEdit>(dialog, "linePassword")->setText(password);
    part<QLineEdit>(dialog, "lineConfirm")->setText(password);
    part<QAbstractButton>(dialog, "btnOk")->click();
}

// A set-up installation: the administrator, the questions and the enciphered answers.
void install(LoginFixture &fixture)
{
    QCOMPARE(LoginFixture::addUser(admin(), "OldPass#1", 65535), 0);
    // Each answer is enciphered with the answer suffix as key, and the remembered password with
    // the administrator's name as key.
    QByteArray ini = "[Login]\nQuestion1=Pet?\nQuestion2=Town?\nQuestion3=Car?\n";
    const QStringList answers{"Rex", "Lyon", "blue car"};
    for (int i = 0; i < 3; ++i)
        ini += QString("Answer%1=%2\n")
                   .arg(i + 1)
                   .arg(UserRights::Encipher(answers[i], UserRights::kAnswerSuffix))
                   .toLatin1();
    ini += "User=" + admin().toLatin1() + "\nPW=" + UserRights::Encipher("OldPass#1", admin()).toLatin1()
        + "\nRemeberPW=true\n";
    QVERIFY(fixture.writeConfig(ini));
}
} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    void answersInAnotherCaseAreRefusedThenTheResetWorks()
    {
        LoginFixture fixture;
        install(fixture);
        const QByteArray config = fixture.config();
        CForgotpwd dialog;
        dialog.show();
        QStackedWidget *pages = part<QStackedWidget>(&dialog, "stackedWidget");
        // With questions in the config, the dialog opens on page 1, the questions; page 0 is the
        // new password.
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(part<QLabel>(&dialog, "labQuestion22")->text(), QString("Town?"));
        QCOMPARE(part<QLabel>(&dialog, "labGrade3")->styleSheet(), PasswordRules::BoxStyle(false));

        // The answer check is case-sensitive and keeps trailing spaces, so both of these tries
        // stay on the questions page.
        answer(&dialog, {"Rex", "lyon", "blue car"});
        QCOMPARE(part<QLabel>(&dialog, "labError")->text(), kWrong);
        QCOMPARE(pages->currentIndex(), 1);
        answer(&dialog, {"Rex", "Lyon", "blue car "});
        QCOMPARE(pages->currentIndex(), 1);
        answer(&dialog, {"Rex", "Lyon", ""});
        QCOMPARE(part<QLabel>(&dialog, "labError")->text(), QString("Please fill in the answer!"));
        // An answer of 112 characters is refused with its own message.
        answer(&dialog, {"Rex", "Lyon", QString(112, 'x')});
        QCOMPARE(part<QLabel>(&dialog, "labError")->text(), QString("The answer is too long!"));

        answer(&dialog, {"Rex", "Lyon", "blue car"});
        QCOMPARE(pages->currentIndex(), 0);

        // The new password goes through the same rules as the set-up, and the tip shows under the
        // password edit.
        newPassword(&dialog, "short");
        QCOMPARE(part<QLabel>(&dialog, "labError1")->text(), QString("Password should not be less than 8 characters!"));
        QVERIFY(dialog.isVisible());

        newPassword(&dialog, "NewPass#2");
        QVERIFY(!dialog.isVisible());
        // When the new password is accepted, the dialog closes with result 1 and the user store
        // holds the new password under the administrator's key.
        QCOMPARE(dialog.result(), 1);
        QString stored;
        QVERIFY(UserRights::Decipher(XMLUserInfo::GetUserPassword(admin()), admin(), &stored));
        QCOMPARE(stored, QString("NewPass#2"));
        QCOMPARE(fixture.config(), config); // the remembered old password stays as it was
    }

    void noStoredAnswersMatchNothing()
    {
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nQuestion1=Pet?\n"));
        const QString typed[3] = {"a", "b", "c"};
        // Questions without stored answers give WRONG even for non-empty typed answers.
        QCOMPARE(PasswordRecovery::CheckAnswers(fixture.configPath(), typed), int(PasswordRecovery::WRONG));
    }

    // A reset that was not stored is reported and the dialog stays open, so the operator knows.
    void failedResetIsReportedAndStaysOpen_data()
    {
        QTest::addColumn<QByteArray>("users");
        QTest::addColumn<QString>("message");
        QTest::newRow("no administrator") << QByteArray(
            "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"ann\" pwd=\"AA\"/></Users></UserInfo>")
                                          << "The administrator account was not found; the password was not changed!";
        QTest::newRow("damaged user store")
            << QByteArray("<UserInfo><Users") << "The user file cannot be read; the password was not changed!";
    }
    void failedResetIsReportedAndStaysOpen()
    {
        QFETCH(QByteArray, users);
        QFETCH(QString, message);
        LoginFixture fixture;
        install(fixture);
        // The user store is overwritten after install, so the reset finds either no administrator
        // or a file it cannot read.
        QVERIFY(fixture.data.write("userinfo.xml", users));

        CDialogSeam::Scope seam;
        CDialogSeam::answerButton("btnOk");
        CForgotpwd dialog;
        dialog.show();
        answer(&dialog, {"Rex", "Lyon", "blue car"});
        newPassword(&dialog, "NewPass#2");
        // Exactly one message is shown, the failure text; the dialog stays open with result 0, and
        // the store file is unchanged byte for byte.
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown()[0].text, message);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(fixture.data.read("userinfo.xml"), users);
    }

    void cancelChangesNothing()
    {
        LoginFixture fixture;
        install(fixture);
        const QByteArray users = fixture.data.read("userinfo.xml");
        CDialogSeam::Scope seam;
        CDialogSeam::answerButton("butCancel");
        CForgotpwd dialog;
        // Cancelling at once, before any answer, ends exec() with 0 and leaves the user store
        // untouched.
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(fixture.data.read("userinfo.xml"), users);
    }
};

QTEST_MAIN(TestRecovery)
#include "TestRecovery.moc"
