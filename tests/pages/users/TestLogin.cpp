/*
 * Exercises the login dialog CLogin and the UserLogin checks behind it, against user stores and
 * Config.ini in a LoginFixture data folder. Dialog tests queue answers with CDialogSeam:
 * typeAndLogin fills the name and password and presses Login, and answerButton presses OK on a
 * message box opened during exec. shown() then lists the dialogs that appeared. After each run the
 * tests compare Config.ini, the context's user, menu rights and channel map, and the data center's
 * current user with what the outcome should leave. Some tests call UserLogin::Check and
 * AdmitStored directly, with no dialog.
 */
#include <QtTest>

#include "LoginFixture.h"
#include "app/AppStartup.h"
#include "pages/users/CLogin.h"
#include "pages/users/UserLogin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/WidgetSkin.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {
// The same text for a wrong password and an unknown user, so the refusal does not reveal which one
// failed.
const QString kRefused = QStringLiteral("Login failed: invalid user name or password!");

QString admin()
{
    return QStringLiteral("qirnu");
}

// The operator types a name and password and presses Login.
CDialogSeam::Answer typeAndLogin(const QString &name, const QString &password)
{
    // Name and password are captured by value because the answer runs later, during exec, after
    // this function has returned.
    return [=](QDialog *d) {
        part<QLineEdit>(d, "lineUserName")->setText(name);
        part<QLineEdit>(d, "linePassword")->setText(password);
        part<QAbstractButton>(d, "butLogin")->click();
        return d->result();
    };
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    // An unknown user and a wrong password look the same, and nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "ann"
                                        << "wrongpass1";
        QTest::newRow("unknown user") << "zed"
                                      << "annpass12";
        // The name is matched with its case, so Ann is refused like an unknown user.
        QTest::newRow("name in other case") << "Ann"
                                            << "annpass12";
        QTest::newRow("empty password") << "ann"
                                        << "";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        LoginFixture fixture;
        // addUser returns 0 when the user was stored.
        QCOMPARE(LoginFixture::addUser("ann", "annpass12", 0x8000), 0);
        // A remembered user with neither remember nor automatic login, so the dialog opens; the
        // file is copied to check it stays untouched.
        QVERIFY(fixture.writeConfig("[Login]\nUser=ann\nPW=ABCD\nRemeberPW=false\nAutoLogin=false\n"));
        const QByteArray config = fixture.config();

        CDialogSeam::Scope seam;
        CDialogSeam::answerWith(typeAndLogin(name, password));
        CDialogSeam::answerButton("btnOk"); // the failure box, shown while the dialog runs
        CLogin login;
        QCOMPARE(login.exec(), 0);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        // The failure box is listed first and the login second, and both queued answers are used
        // up.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].className, QString("CInformation"));
        QCOMPARE(shown[0].text, kRefused);
        QCOMPARE(shown[1].className, QString("CLogin"));
        QCOMPARE(CDialogSeam::pendingAnswers(), 0);
        // A refusal writes nothing, and neither the context nor the data center gets a user.
        QVERIFY(login.LoginFailed());
        QCOMPARE(fixture.config(), config);
        QVERIFY(CAppContext::GetInstance()->m_strUserName.isEmpty());
        QVERIFY(CDataCenter::GetInstance()->m_strCurrentUser.isEmpty());
    }

    // Every box the login opens stands centred on the login, wherever the login stands: its refusal,
    // the login it could not remember (a "Config.ini" at its bound) and the forgotten password. The
    // operator types into the focused fields and clicks.
    void boxesStandOnTheLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("button");
        QTest::newRow("refusal") << "Wrong#123"
                                 << "butLogin";
        QTest::newRow("login not remembered") << "Admin#123"
                                              << "butLogin";
        QTest::newRow("forgotten password") << ""
                                            << "butForget";
    }
    void boxesStandOnTheLogin()
    {
        QFETCH(QString, password);
        QFETCH(QString, button);
        LoginFixture fixture;
        QCOMPARE(LoginFixture::addUser(admin(), "Admin#123", 65535), 0);
        // An empty remembered user, then a [Pad] section padded so the file is kMaxConfigBytes
        // minus 9 bytes in all, too close to the bound to take the remembered login.
        const QByteArray head("[Login]\nUser=\n[Pad]\nfill=");
        QVERIFY(
            fixture.writeConfig(head + QByteArray(int(AppStartup::kMaxConfigBytes) - head.size() - 10, 'a') + "\n"));
        CLogin login;
        // Away from the screen's centre, where a box without its owner would stand.
        login.move(0, 0);
        QString failed = QStringLiteral("no box");
        bool typed = false;
        // exec blocks, so the operator's typing and clicking come from this 10 ms poll, which runs
        // inside exec's event loop.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The operator types once the login has the focus.
            if (modal == &login && !typed && QApplication::focusWidget()) {
                typed = true;
                // The name goes into the focused field, Tab moves on, then the password; the
                // forgotten-password row types no password.
                QTest::keyClicks(QApplication::focusWidget(), admin());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClicks(QApplication::focusWidget(), password);
                auto *target = part<QPushButton>(&login, qPrintable(button));
                // The box runs inside the click: after this tick, so that the poll sees it.
                QTimer::singleShot(0, target, [target] { QTest::mouseClick(target, Qt::LeftButton); });
            } else if (modal && modal != &login) {
                poll.stop();
                // A box counts as centred when its frame centre lies within 2 pixels, by Manhattan
                // distance, of the login's. Otherwise failed names the box class and both centres.
                const QPoint centre = modal->frameGeometry().center(), wanted = login.frameGeometry().center();
                failed = (centre - wanted).manhattanLength() <= 2
                    ? QString()
                    : QStringLiteral("%1 centred at %2,%3, the login at %4,%5")
                          .arg(modal->metaObject()->className())
                          .arg(centre.x())
                          .arg(centre.y())
                          .arg(wanted.x())
                          .arg(wanted.y());
                // The box is rejected; on a later tick the login is closed through its close
                // button if still shown, so exec returns.
                qobject_cast<QDialog *>(modal)->reject();
                QTimer::singleShot(0, &login, [&login] {
                    if (login.isVisible())
                        QTest::mouseClick(part<QPushButton>(&login, "butclose"), Qt::LeftButton);
                });
            }
        });
        poll.start();
        login.exec();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // A stored password that is missing or does not decipher must not let the empty password in.
    void unreadableStoredPasswordRefuses_data()
    {
        QTest::addColumn<QString>("pwd");
        // A pwd that is not hexadecimal, an empty one, and the cipher of 120 characters, which is
        // too long to read back.
        QTest::newRow("not hexadecimal") << "ZZZZ";
        QTest::newRow("empty") << "";
        QTest::newRow("too long to read back") << UserRights::Encipher(QString(120, 'a'), "ann");
    }
    void unreadableStoredPasswordRefuses()
    {
        QFETCH(QString, pwd);
        LoginFixture fixture;
        QVERIFY(fixture.data.write("userinfo.xml",
                                   "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"ann\" pwd=\""
                                       + pwd.toLatin1() + "\" roleID=\"1\"/></Users></UserInfo>"));
        // Neither the empty password nor a guess gets in; a record with no pwd attribute is
        // refused for the empty password too.
        QCOMPARE(UserLogin::Check("ann", ""), int(UserLogin::REFUSED));
        QCOMPARE(UserLogin::Check("ann", "a"), int(UserLogin::REFUSED));
        QVERIFY(fixture.data.write(
            "userinfo.xml",
            "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"ann\" roleID=\"1\"/></Users></UserInfo>"));
        QCOMPARE(UserLogin::Check("ann", ""), int(UserLogin::REFUSED));
    }

    void tooLongIsRefusedWithItsOwnMessage()
    {
        LoginFixture fixture;
        // The limit is on name and password together: ann plus 92 characters is 95 and is merely
        // refused, while 93 makes 96 and is reported as too long.
        QCOMPARE(UserLogin::Check("ann", QString(92, 'a')), int(UserLogin::REFUSED));
        QCOMPARE(UserLogin::Check("ann", QString(93, 'a')), int(UserLogin::TOO_LONG));
        QCOMPARE(UserLogin::Message(UserLogin::TOO_LONG), QString("User name and password together are too long!"));
    }

    void damagedUserStoreIsReported()
    {
        LoginFixture fixture;
        // A cut-off store that cannot be parsed; the message must name the .damaged copy, and the
        // original must stay byte for byte.
        QVERIFY(fixture.data.write("userinfo.xml", "<UserInfo><Users><User name=\"ann\""));
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith(typeAndLogin("ann", "annpass12"));
        CDialogSeam::answerButton("btnOk");
        CLogin login;
        QCOMPARE(login.exec(), 0);
        const QString copy = QDir::toNativeSeparators(fixture.data.path("userinfo.xml.damaged"));
        QCOMPARE(CDialogSeam::shown().value(0).text,
                 QString("The user file cannot be read. It was kept as %1.").arg(copy));
        QCOMPARE(fixture.data.read("userinfo.xml"), QByteArray("<UserInfo><Users><User name=\"ann\""));
    }

    // A login writes the remembered login, and keeps the password only when asked to.
    void acceptedLogin_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("neither") << false << false;
        QTest::newRow("remember") << true << false;
        QTest::newRow("automatic") << true << true;
    }
    void acceptedLogin()
    {
        QFETCH(bool, remember);
        QFETCH(bool, autoLogin);
        LoginFixture fixture;
        const QMap<QString, QString> channels{{"3:0", "3"}, {"3:1", "1"}};
        // A mask of 0x8100, two channel rights, and a stale remembered password that the login
        // must replace or remove.
        QCOMPARE(LoginFixture::addUser("ann", "annpass12", 0x8100, channels), 0);
        QVERIFY(fixture.writeConfig("[Login]\nUser=ann\nPW=" + UserRights::Encipher("stale", "ann").toLatin1() + "\n"));

        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([&](QDialog *d) {
            // The name is not typed, so Login succeeds only because the dialog starts with the
            // remembered user ann.
            part<QLineEdit>(d, "linePassword")->setText("annpass12");
            if (remember)
                part<QAbstractButton>(d, "checkRemember")->click();
            // Remember is ticked before automatic login, and ticking automatic login then keeps it
            // ticked.
            if (autoLogin)
                part<QAbstractButton>(d, "checkAutoLogin")->click();
            part<QAbstractButton>(d, "butLogin")->click();
            return d->result();
        });
        CLogin login;
        QCOMPARE(login.exec(), 1);
        // Only the login itself was shown; no box appeared.
        QCOMPARE(CDialogSeam::shown().size(), 1);

        QCOMPARE(fixture.setting("Login/User"), QString("ann"));
        QCOMPARE(fixture.setting("Login/RemeberPW"), QString(remember ? "true" : "false"));
        QCOMPARE(fixture.setting("Login/AutoLogin"), QString(autoLogin ? "true" : "false"));
        // The password is kept only when remember or automatic login was ticked; otherwise the
        // stale PW is removed.
        if (remember || autoLogin)
            QCOMPARE(fixture.setting("Login/PW"), UserRights::Encipher("annpass12", "ann"));
        else
            QVERIFY(!fixture.hasSetting("Login/PW"));

        CAppContext *context = CAppContext::GetInstance();
        QCOMPARE(context->m_strUserName, QString("ann"));
        QCOMPARE(context->m_nMenuRights, 0x8100);
        QCOMPARE(context->m_mapChannelRights, channels);
        QCOMPARE(context->m_bAutoLogin, autoLogin);
        QCOMPARE(CDataCenter::GetInstance()->m_strCurrentUser, QString("ann"));
    }

    // The administrator's channel map is the mark of every right, whatever its record holds.
    void administratorRights()
    {
        LoginFixture fixture;
        // The record grants channel 1:0, yet admission replaces the map with the single
        // name-to-itself entry.
        QCOMPARE(LoginFixture::addUser(admin(), "Admin#123", 65535, {{"1:0", "1"}}), 0);
        QCOMPARE(UserLogin::Check(admin(), "Admin#123"), int(UserLogin::ADMITTED));
        // Check only answers; the rights reach the context through AdmitStored, called here once
        // Check admits.
        UserLogin::AdmitStored(admin(), false);
        CAppContext *context = CAppContext::GetInstance();
        QCOMPARE(context->m_nMenuRights, 65535);
        QCOMPARE(context->m_mapChannelRights, (QMap<QString, QString>{{"qirnu", "qirnu"}}));
    }

    void automaticLoginShowsNothing()
    {
        LoginFixture fixture;
        QCOMPARE(LoginFixture::addUser("ann", "annpass12", 0x8000), 0);
        QVERIFY(fixture.writeConfig("[Login]\nUser=ann\nPW=" + UserRights::Encipher("annpass12", "ann").toLatin1()
                                    + "\nRemeberPW=true\nAutoLogin=true\n"));
        CDialogSeam::Scope seam;
        // No answers are queued: a valid remembered password with AutoLogin makes exec return 1
        // with no dialog shown, and PW stays as it was.
        CLogin login;
        QCOMPARE(login.exec(), 1);
        QVERIFY(CDialogSeam::shown().isEmpty());
        QCOMPARE(CAppContext::GetInstance()->m_strUserName, QString("ann"));
        QVERIFY(CAppContext::GetInstance()->m_bAutoLogin);
        QCOMPARE(fixture.setting("Login/PW"), UserRights::Encipher("annpass12", "ann"));
    }

    // A failed automatic login shows its box first, then the dialog with the old fields.
    void failedAutomaticLoginShowsTheDialog_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("password changed since") << true;
        QTest::newRow("automatic without remember") << false;
    }
    void failedAutomaticLoginShowsTheDialog()
    {
        QFETCH(bool, remembered);
        LoginFixture fixture;
        // The stored password differs from the one remembered in Config.ini, so automatic login
        // must fail.
        QCOMPARE(LoginFixture::addUser("ann", "newpass12", 0x8000), 0);
        QVERIFY(fixture.writeConfig("[Login]\nUser=ann\nPW=" + UserRights::Encipher("oldpass12", "ann").toLatin1()
                                    + "\nRemeberPW=" + (remembered ? "true" : "false") + "\nAutoLogin=true\n"));
        const QByteArray config = fixture.config();
        CDialogSeam::Scope seam;
        CDialogSeam::answerButton("btnOk");
        QString shownPassword;
        bool rememberTicked = true, autoTicked = false;
        // The refusal box is answered with OK. The login's answer records its fields and returns 0
        // without clicking anything.
        CDialogSeam::answerWith([&](QDialog *d) {
            shownPassword = part<QLineEdit>(d, "linePassword")->text();
            rememberTicked = part<QCheckBox>(d, "checkRemember")->isChecked();
            autoTicked = part<QCheckBox>(d, "checkAutoLogin")->isChecked();
            return 0;
        });
        CLogin login;
        QCOMPARE(login.exec(), 0);
        QCOMPARE(CDialogSeam::shown().value(0).text, kRefused);
        QCOMPARE(CDialogSeam::shown().value(1).className, QString("CLogin"));
        // The password field shows the old password only when it was remembered; automatic login
        // stays ticked either way, and Config.ini is unchanged.
        QCOMPARE(shownPassword, remembered ? QString("oldpass12") : QString());
        QCOMPARE(rememberTicked, remembered);
        QVERIFY(autoTicked);
        QCOMPARE(fixture.config(), config);
    }

    void checkBoxesAndForgetButton()
    {
        LoginFixture fixture;
        CLogin login;
        login.show();
        QCheckBox *remember = part<QCheckBox>(&login, "checkRemember");
        QCheckBox *autoLogin = part<QCheckBox>(&login, "checkAutoLogin");
        // Ticking automatic login also ticks remember, and unticking it leaves remember ticked.
        // Unticking remember also unticks automatic login, and ticking remember again leaves it
        // off.
        autoLogin->click();
        QVERIFY(remember->isChecked());
        autoLogin->click();
        QVERIFY(remember->isChecked());
        autoLogin->click();
        remember->click();
        QVERIFY(!autoLogin->isChecked());
        remember->click();
        QVERIFY(!autoLogin->isChecked());

        QAbstractButton *forget = part<QAbstractButton>(&login, "butForget");
        QLineEdit *name = part<QLineEdit>(&login, "lineUserName");
        // Forget shows only for the administrator's exact name: a trailing space or upper case
        // hides it again.
        QVERIFY(!forget->isVisible());
        name->setText(admin());
        QVERIFY(forget->isVisible());
        name->setText(admin() + " ");
        QVERIFY(!forget->isVisible());
        name->setText(admin().toUpper());
        QVERIFY(!forget->isVisible());

        QAbstractButton *see = part<QAbstractButton>(&login, "btnSee");
        // The see button switches the password field between plain and hidden text on each click.
        see->click();
        QCOMPARE(part<QLineEdit>(&login, "linePassword")->echoMode(), QLineEdit::Normal);
        see->click();
        QCOMPARE(part<QLineEdit>(&login, "linePassword")->echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(TestLogin)
#include "TestLogin.moc"
