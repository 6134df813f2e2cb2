/*
 * Drives the lock dialog and the About box without the main window. Each unlock test gets its own
 * user store from a UserDataDir. It adds the user "operator" with a stored password through
 * AddUser and names that user in CAppContext, because the dialog checks the typed text against
 * that user's record. Expected texts come from the same translator the dialogs use, through Tr.
 * The helpers send keys to QApplication::focusWidget, as a keyboard does, so focus must be settled
 * before typing. The About tests set the CAppContext fields and check that each line is shown only
 * when its value is not empty.
 */
#include <QtTest>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CAboutDialog.h"
#include "mainwindow/CLockDialog.h"
#include "model/UserRights.h"
#include "model/UserStoreFixture.h"
#include "model/XMLUserInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString Tr(const char *key)
{
    // Looked up through the program's language instance, so the comparisons hold whatever language
    // is loaded.
    return CInitLanguage::GetInstance()->translate(QLatin1String(key));
}

// Shows the dialog as the active window, puts the focus in `field` and types `text` there.
bool TypeIntoFocused(QDialog *dialog, QLineEdit *field, const char *text)
{
    dialog->show();
    // Key clicks go to the focus widget, and there is none until the window is active; each step
    // returns false rather than failing, so the caller's QVERIFY reports it.
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitForWindowActive(dialog))
        return false;
    field->setFocus();
    // setFocus alone may not have moved the focus yet, so this waits until the application reports
    // the field as focused.
    if (!QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }))
        return false;
    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(text));
    // Confirms the keys landed in the field and nowhere else.
    return field->text() == QLatin1String(text);
}

int AddUser(const QString &name, const QString &storedPassword)
{
    UserInfoRecord user;
    user.name = name;
    // Stored as given. Callers pass either an enciphered password or a raw value, to test how the
    // dialog treats it.
    user.pwd = storedPassword;
    user.roleID = 1;
    user.right = UserRights::StoredMenuMask(0xFF, name);
    // Callers treat 0 as success.
    return XMLUserInfo::AddUser(user);
}

// The user "operator" with the password "Secret1", logged in.
bool LogInOperator()
{
    // Enciphered with the user name as second argument, which is the form the dialog accepts for
    // "Secret1".
    if (AddUser(QStringLiteral("operator"), UserRights::Encipher(QStringLiteral("Secret1"), QStringLiteral("operator")))
        != 0)
        return false;
    // The dialog checks the typed password against the record of the user named here.
    CAppContext::GetInstance()->m_strUserName = QStringLiteral("operator");
    return true;
}
} // namespace

// The lock screen and the About box, without the main window.
class TestLockAndAbout : public QObject
{
    Q_OBJECT
private slots:
    // Hiding a dialog that is the last visible window must not make the application quit between
    // tests.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void unlock_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("unlocked");
        const QString good = UserRights::Encipher(QStringLiteral("Secret1"), QStringLiteral("operator"));
        // An accepted password leaves the error label empty.
        QTest::newRow("right password") << good << "Secret1"
                                        << "" << true;
        QTest::newRow("empty field") << good << "" << Tr("Main.Please input password!") << false;
        // Case is significant: "secret1" is refused against a stored "Secret1".
        QTest::newRow("letter case differs") << good << "secret1" << Tr("Main.Invalid Password!") << false;
        QTest::newRow("wrong password") << good << "Secret2" << Tr("Main.Invalid Password!") << false;
        // A stored value that cannot be deciphered refuses every typed password, the right one
        // included.
        QTest::newRow("stored value does not decipher") << "XYZ"
                                                        << "Secret1" << Tr("Main.Invalid Password!") << false;
        // Far longer than any deciphering area: refused, nothing written past it.
        QTest::newRow("stored value too long")
            << QString(1200, QLatin1Char('A')) << "Secret1" << Tr("Main.Invalid Password!") << false;
        // Even a non-empty typed password is refused when nothing is stored.
        QTest::newRow("empty stored password admits nothing") << ""
                                                              << "x" << Tr("Main.Invalid Password!") << false;
    }
    void unlock()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(bool, unlocked);
        // A fresh user store for this row, so adding "operator" again returns 0 in every row.
        UserDataDir data;
        QCOMPARE(AddUser(QStringLiteral("operator"), stored), 0);
        CAppContext::GetInstance()->m_strUserName = QStringLiteral("operator");

        CLockDialog dialog;
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel *>("labPassword")->text(), Tr("Main.Input password to unlock:"));
        QCOMPARE(dialog.form().linePassword->echoMode(), QLineEdit::Password);
        dialog.form().linePassword->setText(typed);
        QTest::mouseClick(dialog.form().btnOk, Qt::LeftButton);
        // The dialog hides only on success.
        QCOMPARE(dialog.isVisible(), !unlocked);
        QCOMPARE(dialog.form().labError->text(), error);
        // A refused password is left in the field rather than cleared.
        if (!unlocked)
            QCOMPARE(dialog.form().linePassword->text(), typed);
    }

    // Escape typed in the password field, as a keyboard sends it to the focused widget: the whole
    // screen stays, form included.
    void escapeKeepsItLockedAndTheRightPasswordUnlocksAfterAWrongOne()
    {
        UserDataDir data;
        QVERIFY(LogInOperator());
        CLockDialog dialog;
        QVERIFY(TypeIntoFocused(&dialog, dialog.form().linePassword, "nope"));
        // Escape sent to the field must not close or hide any part of the lock screen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.form().linePassword->isVisible());
        QVERIFY(dialog.form().btnOk->isVisible());
        // Return in the field submits "nope", which is refused and shows the error.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.form().labError->text(), Tr("Main.Invalid Password!"));
        dialog.form().linePassword->clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    }

    // Return in the password field unlocks wherever the focus was before: after the OK button had
    // it (by Tab, or by a click on OK with a wrong password) and the operator clicked back into the
    // field.
    void returnInTheFieldUnlocksAfterTheButtonHadTheFocus_data()
    {
        QTest::addColumn<bool>("tabToOk");
        QTest::addColumn<bool>("clickOkFirst");
        QTest::newRow("focus never on OK") << false << false;
        QTest::newRow("Tab to OK and back by a click") << true << false;
        QTest::newRow("OK clicked with a wrong password") << false << true;
        QTest::newRow("both") << true << true;
    }
    void returnInTheFieldUnlocksAfterTheButtonHadTheFocus()
    {
        QFETCH(bool, tabToOk);
        QFETCH(bool, clickOkFirst);
        UserDataDir data;
        QVERIFY(LogInOperator());
        CLockDialog dialog;
        QLineEdit *field = dialog.form().linePassword;
        QPushButton *ok = dialog.form().btnOk;
        QVERIFY(TypeIntoFocused(&dialog, field, "nope"));
        if (tabToOk) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Focus changes may be delivered after the key, so QTRY polls until OK has it.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ok));
        }
        if (clickOkFirst) {
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(dialog.form().labError->text(), Tr("Main.Invalid Password!"));
        }
        QTest::mouseClick(field, Qt::LeftButton);
        // Clicking the field must bring the focus back before Return is typed there.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        // Ctrl+A selects the refused "nope", so the typing below replaces it; the next check
        // confirms that.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret1"));
        QCOMPARE(field->text(), QStringLiteral("Secret1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    }

    // After a refusal, by a click on OK or Return in the field, the next typing goes into the field
    // over the refused text, and Return checks what was typed then.
    void theNextTryIsTypedOverTheRefusedText_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("byClick");
        QTest::newRow("wrong password, OK clicked") << "nope" << true;
        QTest::newRow("wrong password, Return") << "nope" << false;
        QTest::newRow("empty field, OK clicked") << "" << true;
    }
    void theNextTryIsTypedOverTheRefusedText()
    {
        QFETCH(QString, refused);
        QFETCH(bool, byClick);
        UserDataDir data;
        QVERIFY(LogInOperator());
        CLockDialog dialog;
        QLineEdit *field = dialog.form().linePassword;
        // For the empty row nothing is typed, and TypeIntoFocused still succeeds because the field
        // text equals "".
        QVERIFY(TypeIntoFocused(&dialog, field, qPrintable(refused)));
        if (byClick)
            QTest::mouseClick(dialog.form().btnOk, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.form().labError->text().isEmpty());
        // Checked at once, not polled: after a refusal the focus is already back in the field,
        // whether the try came from a click or from Return.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret1"));
        // Without the refused text being replaced, "nope" would become "nopeSecret1" here.
        QCOMPARE(field->text(), QStringLiteral("Secret1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    }

    // Escape in the About box closes the box, not only its content.
    void escapeClosesTheAboutBoxWhole()
    {
        CAppContext::GetInstance()->m_strAboutVersion = QStringLiteral("3.1.4");
        CAboutDialog dialog;
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // With no focused widget the key goes to the dialog itself; either way it arrives inside
        // the box.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
        QVERIFY(focused == &dialog || dialog.isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        // The box is rejected exactly once.
        QCOMPARE(rejected.count(), 1);
        // Opened again it shows its lines.
        dialog.show();
        QVERIFY(dialog.valueLabel(1)->isVisible());
    }

    void aboutShowsOnlyTheSetLines_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""};
        QTest::newRow("only the version") << QStringList{"", "3.1.4", "", "", "", ""};
        QTest::newRow("all set") << QStringList{"Korvel", "3.1.4", "2026-12-01", "a@b.c", "http://127.0.0.1", "123"};
    }
    void aboutShowsOnlyTheSetLines()
    {
        QFETCH(QStringList, values);
        CAppContext *context = CAppContext::GetInstance();
        context->m_strAboutName = values[0];
        context->m_strAboutVersion = values[1];
        context->m_strAboutReleaseDate = values[2];
        context->m_strAboutEmail = values[3];
        context->m_strAboutHome = values[4];
        context->m_strAboutContact = values[5];
        // The caption keys are in the same order as the values, so index i names line i of the
        // box.
        const char *captions[] = {"Main.User Name:", "Main.Version:",   "Main.Realse Data:",
                                  "Main.Email:",     "Main.Home Page:", "Main.Contact No:"};
        CAboutDialog dialog;
        dialog.show();
        // values has six entries, so LineCount must not exceed six for this loop.
        for (int i = 0; i < CAboutDialog::LineCount; ++i) {
            // Captions and values are filled in whether or not they are empty; only the line's
            // visibility follows the value.
            QCOMPARE(dialog.lineWidget(i)->isVisible(), !values[i].isEmpty());
            QCOMPARE(dialog.captionLabel(i)->text(), Tr(captions[i]));
            QCOMPARE(dialog.valueLabel(i)->text(), values[i]);
        }
    }
};

QTEST_MAIN(TestLockAndAbout)
#include "TestLockAndAbout.moc"
