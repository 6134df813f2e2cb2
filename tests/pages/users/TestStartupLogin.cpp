/*
 * Tests StartupLogin::Admit, which decides at start-up whether the program goes on, by answering
 * each dialog it shows through the dialog seam. The answers are queued in the order the dialogs
 * are expected to appear. finishSetup and logIn fill the set-up and login dialogs as an operator
 * would, and shownClasses lists which dialogs appeared. A first run passes through the set-up and
 * then the login, unless automatic login was ticked; closing either dialog makes Admit return
 * false. The tests then read the logged-in user from the application context and the stores
 * through the fixture.
 */
#include <QtTest>

#include "LoginFixture.h"
#include "app/AppStartup.h"
#include "app/StoreDamageReport.h"
#include "pages/users/StartupLogin.h"
#include "widgets/CDialogSeam.h"
#include "widgets/WidgetSkin.h"

#include <QCheckBox>
#include <QDialog>

namespace {
const QString kPassword = QStringLiteral("Start#2024");

// The operator finishes the set-up, with or without the automatic login.
CDialogSeam::Answer finishSetup(bool autoLogin)
{
    // The lambda fills both set-up pages in turn, with Next on the password page and then all
    // three answers and Ok; it returns the dialog's result.
    return [autoLogin](QDialog *d) {
        part<QLineEdit>(d, "linePassword")->setText(kPassword);
        part<QLineEdit>(d, "lineConfirm")->setText(kPassword);
        part<QCheckBox>(d, "checkLogin")->setChecked(autoLogin);
        part<QAbstractButton>(d, "btnNext")->click();
        for (const char *edit : {"lineAnswer1", "lineAnswer2", "lineAnswer3"})
            part<QLineEdit>(d, edit)->setText("x");
        part<QAbstractButton>(d, "btnOk")->click();
        return d->result();
    };
}

CDialogSeam::Answer logIn(const QString &password)
{
    return [password](QDialog *d) {
        part<QLineEdit>(d, "lineUserName")->setText(QStringLiteral("qirnu"));
        part<QLineEdit>(d, "linePassword")->setText(password);
        part<QAbstractButton>(d, "butLogin")->click();
        return d->result();
    };
}

QStringList shownClasses()
{
    QStringList classes;
    for (const CDialogSeam::Shown &s : CDialogSeam::shown())
        classes << s.className;
    return classes;
}
} // namespace

class TestStartupLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    void firstRunThenLogin()
    {
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith(finishSetup(false));
        CDialogSeam::answerWith(logIn(kPassword));
        QVERIFY(StartupLogin::Admit(true, "Korvel VMS"));
        // The administrator made by the set-up is the one logged in, with the rights value 65535.
        QCOMPARE(shownClasses(), QStringList({"CInitialization", "CLogin"}));
        QCOMPARE(CAppContext::GetInstance()->m_strUserName, QStringLiteral("qirnu"));
        QCOMPARE(CAppContext::GetInstance()->m_nMenuRights, 65535);
    }

    void firstRunWithAutomaticLoginSkipsTheLogin()
    {
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith(finishSetup(true));
        QVERIFY(StartupLogin::Admit(true, "Korvel VMS"));
        // With automatic login ticked, the set-up alone admits and no login dialog is shown.
        QCOMPARE(shownClasses(), QStringList({"CInitialization"}));
        QCOMPARE(CAppContext::GetInstance()->m_strUserName, QStringLiteral("qirnu"));
    }

    // "Login/First" set back to "true" over a folder in use: the set-up starts the stores afresh,
    // but the devices and users they held are kept beside them first and reported.
    void firstRunOverAFolderInUseKeepsTheOldStores()
    {
        LoginFixture fixture;
        // Earlier reports are cleared, so TakeUntold returns only what this set-up reports.
        StoreDamageReport::Clear();
        QCOMPARE(LoginFixture::addUser("guard", "Guard#123", 65535), 0);
        const QByteArray devices = "<GlobalID ID=\"8\" /><DeviceInfo><Device ID=\"7\" /></DeviceInfo>";
        QVERIFY(fixture.data.write("data.xml", devices));
        const QByteArray users = fixture.data.read("userinfo.xml");
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith(finishSetup(true));
        QVERIFY(StartupLogin::Admit(true, "Korvel VMS"));
        // Each old store is kept byte for byte under a .before-setup name, while the set-up writes
        // a fresh one in its place.
        QCOMPARE(fixture.data.read("data.xml.before-setup"), devices);
        QCOMPARE(fixture.data.read("userinfo.xml.before-setup"), users);
        QVERIFY(!fixture.data.read("userinfo.xml").contains("guard")); // the fresh store
        // The report text names both kept files by full path, and the text is printed if a check
        // fails.
        const QString told = AppStartup::DamageReportText(StoreDamageReport::TakeUntold());
        QVERIFY2(told.contains(fixture.data.path("data.xml.before-setup")), qPrintable(told));
        QVERIFY2(told.contains(fixture.data.path("userinfo.xml.before-setup")), qPrintable(told));
    }

    void closedDialogsEndTheProgram_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("button");
        // Closing or cancelling the set-up, or closing the login, makes Admit return false after
        // that one dialog.
        QTest::newRow("set-up closed") << true << "close";
        QTest::newRow("set-up cancelled") << true << "butCancel";
        QTest::newRow("login closed") << false << "butclose";
    }
    void closedDialogsEndTheProgram()
    {
        QFETCH(bool, firstRun);
        QFETCH(QString, button);
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig(firstRun ? "[Login]\nFirst=true\n" : "[Login]\nFirst=false\n"));
        CDialogSeam::Scope seam;
        CDialogSeam::answerButton(button);
        QVERIFY(!StartupLogin::Admit(firstRun, "Korvel VMS"));
        QCOMPARE(CDialogSeam::shown().size(), 1);
        // No user is recorded in the context when Admit refuses.
        QVERIFY(CAppContext::GetInstance()->m_strUserName.isEmpty());
    }

    void automaticLoginNeedsNoInput()
    {
        LoginFixture fixture;
        QCOMPARE(LoginFixture::addUser(QStringLiteral("qirnu"), kPassword, 65535), 0);
        // The remembered password is enciphered with the user name as key; with RemeberPW and
        // AutoLogin both true, Admit passes without showing any dialog.
        QVERIFY(fixture.writeConfig("[Login]\nFirst=false\nUser=" + QStringLiteral("qirnu").toLatin1()
                                    + "\nPW=" + UserRights::Encipher(kPassword, QStringLiteral("qirnu")).toLatin1()
                                    + "\nRemeberPW=true\nAutoLogin=true\n"));
        CDialogSeam::Scope seam;
        QVERIFY(StartupLogin::Admit(false, "Korvel VMS"));
        QVERIFY(CDialogSeam::shown().isEmpty());
    }
};

QTEST_MAIN(TestStartupLogin)
#include "TestStartupLogin.moc"
