/*
 * Tests for the two cloud-account login panels (Vennel and Olvar) and the sign-up and
 * password-retrieval dialogs. Each test builds a panel or dialog and drives it with clicks and
 * with result signals emitted through the FakeWindow's broadcasts. It then checks three things:
 * the messages posted to the window, the message boxes the dialog seam recorded instead of
 * showing, and what was written to Config.ini. The FakeWindow is made the page host once for the
 * whole run. Each test starts with a fresh data directory, no Config.ini and an empty posted list,
 * so it sees only its own posts and settings.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include "DevicesFixture.h"
#include "model/UserRights.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CForget.h"
#include "pages/devices/CLoginOlvar.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/devices/CRegistered.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CWaitingDialog.h"

using namespace DevicesFixture;

// The two cloud-account login panels and the sign-up and password retrieval dialogs.
class TestCloudLoginPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // One window for every test; tests emit the cloud results through its broadcasts object, and
    // its posted list collects whatever the panels post.
    FakeWindow m_window;

    // Opens Config.ini in the current data directory and reads it as UTF-8; the caller owns the
    // result and wraps it in a unique_ptr. A new object is made on each call, so it reads what the
    // panels have written since the last one.
    static QSettings *Ini()
    {
        auto *ini = new QSettings(CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini"),
                                  QSettings::IniFormat);
        ini->setIniCodec("UTF-8");
        return ini;
    }

    // Drains the seam's record of shown boxes, so each call returns only the texts shown since the
    // previous call; an empty list means no box appeared.
    static QStringList Boxes()
    {
        QStringList texts;
        for (const CDialogSeam::Shown &s : CDialogSeam::takeShown())
            texts << s.text;
        return texts;
    }

    static void Fill(CCloudLoginPanel &panel, const QString &user, const QString &password)
    {
        panel.userEdit()->setText(user);
        panel.passwordEdit()->setText(password);
    }

private slots:
    // The host must be set before any panel or page is built, because the panels post through it
    // and follow its broadcasts.
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        CDevicesPageHost::Set(&m_window);
    }

    void init()
    {
        // The model, the adapters and the context defaults are set again for every test; see
        // DevicesFixture::Start.
        m_dir = Start();
        // Removed so that a panel built in this test restores nothing left over from an earlier
        // one.
        QFile::remove(CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini"));
        m_window.posted.clear();
        // Ten minutes, so no result timer fires during an ordinary test;
        // aLoginWithoutAnswerTimesOut lowers it, and this line restores it before the next test.
        CCloudLoginPanel::SetResultTimeoutMs(600000);
    }

    // Deletes the temporary data directory together with any Config.ini the test wrote.
    void cleanup() { m_dir.reset(); }

    // Only what the boxes ask for is kept, the password enciphered; a panel built later restores it.
    void remembersOnlyWhatIsTicked_data()
    {
        // All four combinations of the two remember boxes, including a password remembered without
        // its account.
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("password");
        QTest::newRow("neither") << false << false;
        QTest::newRow("account only") << true << false;
        QTest::newRow("both") << true << true;
        QTest::newRow("password only") << false << true;
    }

    void remembersOnlyWhatIsTicked()
    {
        QFETCH(bool, user);
        QFETCH(bool, password);
        {
            // The inner block ends the first panel, and the seam with it, before the settings are
            // read and a second panel is built from them.
            CDialogSeam::Scope seam;
            CLoginvennel panel;
            Fill(panel, QStringLiteral("alice@venn"), QStringLiteral("s3cret pw"));
            panel.rememberUser()->setChecked(user);
            panel.rememberPassword()->setChecked(password);
            QTest::mouseClick(panel.loginButton(), Qt::LeftButton);
            // A filled login posts exactly one message whatever the boxes say; remembering does
            // not stop the login.
            QCOMPARE(m_window.posted.size(), 1);
        }
        std::unique_ptr<QSettings> ini(Ini());
        QCOMPARE(ini->value("VennP2P/IsRememberUser").toInt(), user ? 1 : 0);
        QCOMPARE(ini->value("VennP2P/IsRememberPass").toInt(), password ? 1 : 0);
        // Each remembered value is written only when its box is ticked; an unticked value is
        // absent, not stored empty.
        QCOMPARE(ini->contains("VennP2P/StrRememberUser"), user);
        QCOMPARE(ini->contains("VennP2P/StrRememberPass"), password);
        // The stored password must not contain the clear text.
        QVERIFY(!ini->value("VennP2P/StrRememberPass").toString().contains(QStringLiteral("s3cret")));

        // A panel built later reads Config.ini at construction; ticks and fields come back only as
        // they were saved.
        CLoginvennel later;
        QCOMPARE(later.rememberUser()->isChecked(), user);
        QCOMPARE(later.rememberPassword()->isChecked(), password);
        QCOMPARE(later.userEdit()->text(), user ? QStringLiteral("alice@venn") : QString());
        QCOMPARE(later.passwordEdit()->text(), password ? QStringLiteral("s3cret pw") : QString());
    }

    // Both boxes show their whole text and neither lies over the other.
    void rememberBoxesReadWhole()
    {
        CLoginvennel panel;
        // A wide panel, shown and exposed, so that the layout has given the boxes their real
        // geometry before it is measured.
        panel.resize(1000, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCheckBox *boxes[] = {panel.rememberUser(), panel.rememberPassword()};
        // A size hint wider than the box would mean its text is clipped.
        for (QCheckBox *box : boxes)
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        QCOMPARE(boxes[0]->text(), QStringLiteral("Remember Username"));
        QVERIFY(!boxes[0]->geometry().intersects(boxes[1]->geometry()));
        // Nothing shown lies over them either (the login's spinner waits hidden).
        for (QCheckBox *box : boxes)
            for (QWidget *other : box->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (other != box && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(box->geometry()),
                             qPrintable(other->objectName() + QStringLiteral(" over ") + box->text()));
    }

    // A stored "true" is not a number, and a password kept in clear by an older version is not restored.
    void storedValuesThatAreNotOursRestoreNothing()
    {
        {
            // Ending this block destroys the QSettings, which writes the values to the file before
            // the panel reads it.
            std::unique_ptr<QSettings> ini(Ini());
            // The string "true" is not read as the number 1, so the user box stays unticked and
            // the stored name is not restored.
            ini->setValue("OlvarP2P/IsRememberUser", "true");
            ini->setValue("OlvarP2P/StrRememberUser", "olga");
            // The numeric 1 ticks the password box, but the clear-text "plain" is not accepted as
            // a stored password, so the field stays empty.
            ini->setValue("OlvarP2P/IsRememberPass", 1);
            ini->setValue("OlvarP2P/StrRememberPass", "plain");
        }
        CLoginOlvar panel;
        QVERIFY(!panel.rememberUser()->isChecked());
        QCOMPARE(panel.userEdit()->text(), QString());
        QVERIFY(panel.rememberPassword()->isChecked());
        QCOMPARE(panel.passwordEdit()->text(), QString());
    }

    void emptyFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("box");
        // The account is checked first: the "nothing" row shows only the account box, not both.
        QTest::newRow("no account") << QString() << QStringLiteral("pw")
                                    << QStringLiteral("Account cannot be empty, please enter it");
        QTest::newRow("nothing") << QString() << QString()
                                 << QStringLiteral("Account cannot be empty, please enter it");
        QTest::newRow("no password") << QStringLiteral("a") << QString()
                                     << QStringLiteral("Password cannot be empty, please enter it");
    }

    void emptyFieldsAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, box);
        CDialogSeam::Scope seam;
        CLoginOlvar panel;
        Fill(panel, user, password);
        QTest::mouseClick(panel.loginButton(), Qt::LeftButton);
        QCOMPARE(Boxes(), QStringList{box});
        QVERIFY(m_window.posted.isEmpty());
        // A refused login leaves the panel enabled; it never started waiting.
        QVERIFY(panel.isEnabled());
        // A refused login writes no settings at all.
        QVERIFY(!QFile::exists(CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini")));
    }

    // A login waits, disabled, for its own result only; texts are cut to their areas whole.
    void loginPostsItsMessageAndWaitsForItsResult()
    {
        CDialogSeam::Scope seam;
        CLoginvennel panel;
        QSignalSpy success(&panel, &CCloudLoginPanel::sig_LoginSuccess);
        // Each é is two bytes in UTF-8, so 200 of them make 400 bytes.
        const QString longAccount = QString(200, QChar(0x00e9)); // 400 bytes of UTF-8
        // Two spaces count as a password; they are posted unchanged, not trimmed.
        Fill(panel, longAccount, QStringLiteral("  "));
        QTest::mouseClick(panel.loginButton(), Qt::LeftButton);
        QCOMPARE(m_window.posted.size(), 1);
        const Inner_Msg_t msg = m_window.posted.first();
        QCOMPARE(msg.msgId, int(MSG_VENN_LOGIN));
        QCOMPARE(msg.kind, int(MSG_KIND_NOTIFY));
        // The account is cut to 127 characters, 254 bytes, and the cut never splits an é.
        QCOMPARE(QString::fromUtf8(msg.text[0]), QString(127, QChar(0x00e9)));
        QCOMPARE(QByteArray(msg.text[1]), QByteArray("  "));
        QVERIFY(!panel.isEnabled());
        QVERIFY(panel.isWaiting());
        auto *spinner = panel.findChild<CWaitingDialog *>();
        QVERIFY(spinner && !spinner->isHidden());

        // A result of another type does not end the wait.
        emit m_window.broadcasts->sig_VennResult(MSG_NTF_CLOUD_EDIT, 0);
        QVERIFY(!panel.isEnabled());
        // The login's own result with error 1004 ends the wait, hides the spinner and shows the
        // context's text for that code.
        emit m_window.broadcasts->sig_VennResult(MSG_NTF_VENN_LOGIN, 1004);
        QVERIFY(panel.isEnabled());
        QVERIFY(!panel.isWaiting());
        QVERIFY(spinner->isHidden());
        QCOMPARE(Boxes(), QStringList{CAppContext::GetInstance()->GetCloudErrorText(1004)});
        QCOMPARE(success.count(), 0);

        // A second login, answered with error 0, emits sig_LoginSuccess and shows no box.
        QTest::mouseClick(panel.loginButton(), Qt::LeftButton);
        emit m_window.broadcasts->sig_VennResult(MSG_NTF_VENN_LOGIN, 0);
        QCOMPARE(success.count(), 1);
        QVERIFY(Boxes().isEmpty());
    }

    void vennResultsAreShown_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("box");
        // codes counts sig_code emissions and tables counts sig_updataTable emissions for each
        // result.
        QTest::addColumn<int>("codes");
        QTest::addColumn<int>("tables");
        const QString wrongCode = CAppContext::GetInstance()->GetCloudErrorText(2150);
        // A code sent with no error is passed on through sig_code without a box, while a refused
        // code shows the context's error text. Successful adds and deletes ask for the table to be
        // refreshed; a successful rename emits nothing and shows nothing.
        QTest::newRow("code sent") << int(MSG_NTF_REGISTER_CODE) << 0 << QString() << 1 << 0;
        QTest::newRow("code refused") << int(MSG_NTF_FORGET_CODE) << 2150 << wrongCode << 0 << 0;
        QTest::newRow("registered") << int(MSG_NTF_REGISTER) << 0 << QStringLiteral("User registered successfully") << 0
                                    << 0;
        QTest::newRow("password set") << int(MSG_NTF_FORGET) << 0 << QStringLiteral("Password retrieved successfully")
                                      << 0 << 0;
        QTest::newRow("added") << int(MSG_NTF_CLOUD_ADD) << 0 << QString() << 0 << 1;
        QTest::newRow("deleted") << int(MSG_NTF_CLOUD_DEL) << 0 << QString() << 0 << 1;
        QTest::newRow("renamed") << int(MSG_NTF_CLOUD_EDIT) << 0 << QString() << 0 << 0;
        QTest::newRow("share refused") << int(MSG_NTF_CLOUD_SHARE) << 5010
                                       << CAppContext::GetInstance()->GetCloudErrorText(5010) << 0 << 0;
    }

    void vennResultsAreShown()
    {
        QFETCH(int, type);
        QFETCH(int, error);
        QFETCH(QString, box);
        QFETCH(int, codes);
        QFETCH(int, tables);
        CDialogSeam::Scope seam;
        CLoginvennel panel;
        QSignalSpy code(&panel, &CLoginvennel::sig_code);
        QSignalSpy table(&panel, &CLoginvennel::sig_updataTable);
        emit m_window.broadcasts->sig_VennResult(type, error);
        QCOMPARE(Boxes(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(code.count(), codes);
        QCOMPARE(table.count(), tables);
    }

    void olvarResultsAreShown_data()
    {
        QTest::addColumn<int>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("box");
        // Olvar reports success as a flag: ok 1 succeeds whatever the code. A failure with code
        // 1004 has its own text, and a failure with code 0 reads as a network error.
        QTest::newRow("signed in") << 1 << 77 << QString();
        QTest::newRow("refused") << 0 << 1004 << QStringLiteral("Login failed: invalid user name or password!");
        QTest::newRow("no answer") << 0 << 0 << QStringLiteral("Network error");
    }

    void olvarResultsAreShown()
    {
        QFETCH(int, ok);
        QFETCH(int, code);
        QFETCH(QString, box);
        CDialogSeam::Scope seam;
        CLoginOlvar panel;
        QSignalSpy success(&panel, &CCloudLoginPanel::sig_LoginSuccess);
        Fill(panel, QStringLiteral("olga"), QStringLiteral("pw"));
        QTest::mouseClick(panel.loginButton(), Qt::LeftButton);
        QCOMPARE(m_window.posted.first().msgId, int(MSG_OLVAR_LOGIN));
        emit m_window.broadcasts->sig_OlvarLoginResult(ok, code);
        QVERIFY(panel.isEnabled());
        // ok is 0 or 1, so it is also the expected number of success signals.
        QCOMPARE(success.count(), ok);
        QCOMPARE(Boxes(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    // With no answer (no cloud plug-in, a service that never replies) the panel gives up.
    void aLoginWithoutAnswerTimesOut()
    {
        // Shortened so that the panels give up after 20 ms without an answer; init restores it for
        // the next test.
        CCloudLoginPanel::SetResultTimeoutMs(20);
        CDialogSeam::Scope seam;
        CLoginvennel venn;
        CLoginOlvar olvar;
        // The two panels are tried in turn: each must disable itself on the click and enable
        // itself again when its timer fires.
        for (CCloudLoginPanel *panel :
             {static_cast<CCloudLoginPanel *>(&venn), static_cast<CCloudLoginPanel *>(&olvar)}) {
            Fill(*panel, QStringLiteral("a"), QStringLiteral("b"));
            QTest::mouseClick(panel->loginButton(), Qt::LeftButton);
            QVERIFY(!panel->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(panel->isEnabled(), 30000);
        }
        // The boxes come in loop order: Vennel shows the context's text for code 8009, and Olvar
        // shows its network error.
        QCOMPARE(Boxes(),
                 (QStringList{CAppContext::GetInstance()->GetCloudErrorText(8009), QStringLiteral("Network error")}));
    }

    void dialogsCheckAndPost_data()
    {
        QTest::addColumn<bool>("forget");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("box");
        // Every row is made twice, once for sign-up and once for password retrieval, with the kind
        // in the row's name.
        for (bool forget : {false, true}) {
            const char *kind = forget ? "forget" : "register";
            QTest::addRow("%s: all empty", kind)
                << forget << QString() << QString() << QString() << QStringLiteral("Phone/email cannot be empty");
            QTest::addRow("%s: no code", kind) << forget << QStringLiteral("a@b") << QString() << QStringLiteral("pw")
                                               << QStringLiteral("Verification code cannot be empty");
            QTest::addRow("%s: no password", kind) << forget << QStringLiteral("a@b") << QStringLiteral("123")
                                                   << QString() << QStringLiteral("Password cannot be empty");
            // The account's surrounding spaces are kept; the posted text is compared with the
            // account exactly as it was typed.
            QTest::addRow("%s: complete", kind)
                << forget << QStringLiteral(" a@b ") << QStringLiteral("123") << QStringLiteral("pw") << QString();
        }
    }

    void dialogsCheckAndPost()
    {
        QFETCH(bool, forget);
        QFETCH(QString, account);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, box);
        CDialogSeam::Scope seam;
        // The test owns the dialog through its common base, so both kinds run through the same
        // steps.
        std::unique_ptr<CCloudAccountDialog> dialog(forget ? static_cast<CCloudAccountDialog *>(new CForget)
                                                           : new CRegistered);
        dialog->accountEdit()->setText(account);
        dialog->codeEdit()->setText(code);
        dialog->passwordEdit()->setText(password);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(Boxes(), box.isEmpty() ? QStringList() : QStringList{box});
        if (!box.isEmpty()) {
            QVERIFY(m_window.posted.isEmpty());
            // A refused dialog is not accepted, so result() keeps 0, and nothing is posted.
            QCOMPARE(dialog->result(), 0);
            return;
        }
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_window.posted.size(), 1);
        const Inner_Msg_t msg = m_window.posted.first();
        // The message id depends on the dialog kind. The texts are the account in slot 0, the
        // password in slot 1 and the code in slot 2.
        QCOMPARE(msg.msgId, int(forget ? MSG_CLOUD_FORGET : MSG_CLOUD_REGISTER));
        QCOMPARE(QByteArray(msg.text[0]), account.toUtf8());
        QCOMPARE(QByteArray(msg.text[1]), password.toUtf8());
        QCOMPARE(QByteArray(msg.text[2]), code.toUtf8());
    }

    // The code button waits for the panel's word that a code was sent.
    void codeButtonWaitsForTheCode()
    {
        CDialogSeam::Scope seam;
        CLoginvennel panel;
        CRegistered dialog;
        // The dialog learns that a code was sent only through the panel's sig_code, so the two are
        // connected here.
        connect(&panel, &CLoginvennel::sig_code, &dialog, &CCloudAccountDialog::slot_code);
        // With no account the request is refused with a box, and the button stays enabled.
        QTest::mouseClick(dialog.codeButton(), Qt::LeftButton);
        QCOMPARE(Boxes(), QStringList{QStringLiteral("Phone/email cannot be empty")});
        QVERIFY(dialog.codeButton()->isEnabled());
        dialog.accountEdit()->setText(QStringLiteral("dave@venn"));
        QTest::mouseClick(dialog.codeButton(), Qt::LeftButton);
        QCOMPARE(m_window.posted.last().msgId, int(MSG_CLOUD_REGISTER_CODE));
        QCOMPARE(QByteArray(m_window.posted.last().text[0]), QByteArray("dave@venn"));
        // Once the request is posted, the button stays disabled until a result arrives.
        QVERIFY(!dialog.codeButton()->isEnabled());
        // An error result leaves the button disabled; only a result with error 0 enables it again.
        emit m_window.broadcasts->sig_VennResult(MSG_NTF_REGISTER_CODE, 2152);
        QVERIFY(!dialog.codeButton()->isEnabled());
        emit m_window.broadcasts->sig_VennResult(MSG_NTF_REGISTER_CODE, 0);
        QVERIFY(dialog.codeButton()->isEnabled());
    }

    // The panel's buttons open the dialogs; the device page shows the account's table on success.
    void thePageHoldsThePanels()
    {
        CDialogSeam::Scope seam;
        CDevicesWidget page;
        QCOMPARE(page.vennLogin()->objectName(), QStringLiteral("LoginVennel"));
        QCOMPARE(page.olvarLogin()->objectName(), QStringLiteral("LoginOlvar"));
        QCOMPARE(page.vennPages()->currentIndex(), 0);
        // Each click opens a modal dialog; the seam answers it with its cancel button, so nothing
        // is posted.
        CDialogSeam::answerButton(QStringLiteral("btnCancel"));
        QTest::mouseClick(page.vennLogin()->registerButton(), Qt::LeftButton);
        CDialogSeam::answerButton(QStringLiteral("btnCancel"));
        QTest::mouseClick(page.vennLogin()->forgetButton(), Qt::LeftButton);
        // The seam recorded both dialogs by class name, in the order in which they were opened.
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).className, QStringLiteral("CRegistered"));
        QCOMPARE(shown.at(1).className, QStringLiteral("CForget"));
        QVERIFY(m_window.posted.isEmpty());
        // A login success switches the account's stacked pages from the login panel at index 0 to
        // the table at index 1.
        emit page.vennLogin()->sig_LoginSuccess();
        QCOMPARE(page.vennPages()->currentIndex(), 1);
        emit page.olvarLogin()->sig_LoginSuccess();
        QCOMPARE(page.olvarPages()->currentIndex(), 1);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCloudLoginPanels)
#include "TestCloudLoginPanels.moc"
