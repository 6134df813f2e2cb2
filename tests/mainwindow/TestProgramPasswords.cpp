// Known passwords handed to the program as main() builds it: the operator's login (a refused one
// too), a device added on the devices page, a user made on the users page and a cloud account's
// login. Afterwards no file the program wrote (logs, diagnostics, the operation records) holds one
// of them in clear, and the stores that keep enciphered passwords are readable by their owner only.
#include <QtTest>

#include "core/CAppLogger.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/ProgramFixture.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/users/CLogin.h"
#include "pages/users/CUsersWidget.h"
#include "widgets/CUsertreewidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <sys/stat.h>

using namespace ProgramFixture;

namespace {
// The five passwords differ from one another and from any other text the test writes, so a match
// in a written file can come only from the program handling that one password.
const QString kDevicePassword = QStringLiteral("Dev#Cam-4242");
const QString kAddedPassword = QStringLiteral("Add#Cam-5151");
const QString kUserPassword = QStringLiteral("Carol#Pass-66");
const QString kWrongPassword = QStringLiteral("Wrong#Pass-99");
const QString kCloudPassword = QStringLiteral("Cloud#Acct-77");

// The login dialog answered with `user` and `password`, the password remembered.
int LogInAs(const QString &user, const QString &password)
{
    // The seam's scope encloses the exec() below: the callback fills the name and password fields,
    // clicks login, and its return value is the dialog's result, which LogInAs hands back.
    CDialogSeam::Scope seam;
    CDialogSeam::answerWith([&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(user);
        d->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(password);
        if (auto *remember = d->findChild<QCheckBox *>(QStringLiteral("checkRemember")))
            remember->setChecked(true);
        d->findChild<QAbstractButton *>(QStringLiteral("butLogin"))->click();
        return d->result();
    });
    CLogin login;
    return login.exec();
}
} // namespace

class TestProgramPasswords : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

private slots:
    void initTestCase()
    {
        // As main() does: every diagnostic of the process goes to the log folder.
        CAppLogger::CaptureQtMessages();
        CAppLogger::GetInstance();
        const QByteArray cloud = "  <cloud service=\"venn\" user=\"alice@venn\" password=\"" + kCloudPassword.toUtf8()
            + "\">\n    <device id=\"VN0100\" name=\"Porch cam\" type=\"2\"/>\n  </cloud>\n";
        // The yard device gets kDevicePassword by textual replacement. If Device()'s text had no
        // password="admin", the replace would change nothing and this password would never reach
        // the program.
        QVERIFY(m_sim.start(
            {Device(QStringLiteral("yard"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)
                 .replace(QStringLiteral("password=\"admin\""), QStringLiteral("password=\"%1\"").arg(kDevicePassword)),
             Device(QStringLiteral("porch"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)
                 .replace(QStringLiteral("password=\"admin\""),
                          QStringLiteral("password=\"qirnu\" cloudId=\"VN0100\""))},
            cloud));
        // The simulator's service port is set in the environment after the simulator has started,
        // so only processes started later can read it.
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        QVERIFY(StartDemoProgram());
        m_window = OpenMainWindow();
    }

    void cleanupTestCase() { Finish(m_window); }

    // Added with a password the device refuses: the add and the refused login are both logged.
    void deviceAdded()
    {
        auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        // ports.value(0) is 0 when the simulator reported no port, which the next check rejects.
        // That port belongs to yard, whose password is kDevicePassword, so kAddedPassword is the
        // refused one.
        const int port = m_sim.ports.value(0);
        QVERIFY(port > 0);
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([port](QDialog *d) {
            auto *add = qobject_cast<CDeviceAddDialog *>(d);
            // Any dialog other than the add dialog is answered with 0, so an unexpected box does
            // not block the click below.
            if (!add)
                return 0;
            const CDeviceAddDialog::Form &f = add->form();
            f.lineDeviceName->setText(QStringLiteral("Gate"));
            f.lineIPDomain->setText(QStringLiteral("localhost"));
            f.linePort->setText(QString::number(port));
            f.lineUserName->setText(QStringLiteral("admin"));
            f.linePassword->setText(kAddedPassword);
            QTest::mouseClick(f.btnadd, Qt::LeftButton);
            return add->result();
        });
        page->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        // The device list is keyed by address and port, e.g. port 8123 gives "localhost:8123";
        // finding the entry shows the add was stored even though the login was refused.
        const QByteArray key = "localhost:" + QByteArray::number(port);
        DEVICE_INFO *added = CDataCenter::GetInstance()->FindDeviceByAddressPort(key.constData());
        QVERIFY(added);
        // Release() follows the lookup, as with each DEVICE_INFO the data center hands out.
        added->Release();
    }

    void userMadeAndLoggedIn()
    {
        auto *page = qobject_cast<CUsersWidget *>(PageOf(*m_window, TAB_USER, QStringLiteral("User")));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        CDialogSeam::Scope seam;
        // The first top-level item is made current before Add User is clicked; an empty tree stops
        // the test here instead of at a missing field.
        QVERIFY(page->Tree()->topLevelItemCount() > 0);
        page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0));
        page->findChild<QAbstractButton *>(QStringLiteral("btnAddUser"))->click();
        page->findChild<QLineEdit *>(QStringLiteral("lineName_2"))->setText(QStringLiteral("carol"));
        page->findChild<QLineEdit *>(QStringLiteral("linePassword_2"))->setText(kUserPassword);
        page->findChild<QLineEdit *>(QStringLiteral("lineConfirm_2"))->setText(kUserPassword);
        page->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();
        QVERIFY(XMLUserInfo::UserExists(QStringLiteral("carol")));

        // The wrong password goes first so its refusal is handled and possibly logged, which makes
        // kWrongPassword worth searching for later.
        QVERIFY(LogInAs(QStringLiteral("carol"), kWrongPassword) != 1);
        QCOMPARE(LogInAs(QStringLiteral("carol"), kUserPassword), 1);
        // Logging back in as the demo operator leaves the remembered login on that account after
        // carol's.
        QCOMPARE(LogInAs(QStringLiteral("qirnu"), DemoPassword()), 1);
    }

    void cloudAccountLoggedIn()
    {
        auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        // Index 2 is the third tab, where the cloud login widget sits.
        page->tabs()->setCurrentIndex(2);
        CLoginvennel *login = page->vennLogin();
        login->userEdit()->setText(QStringLiteral("alice@venn"));
        login->passwordEdit()->setText(kCloudPassword);
        // Kept for the next automatic login: enciphered in the settings.
        if (auto *autoLogin = login->findChild<QCheckBox *>(QStringLiteral("checkAutoLogin")))
            autoLogin->setChecked(true);
        CDialogSeam::Scope seam;
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        // After a successful login the cloud pages switch to index 1 and the table fills with the
        // account's one device.
        QTRY_COMPARE_WITH_TIMEOUT(page->vennPages()->currentIndex(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->tableVenn()->rowCount(), 1, kWait);
    }

    void noPasswordInClearAndStoresOwnerOnly()
    {
        // What the logger still holds reaches its file.
        CAppLogger::ReleaseInstance();
        // The logger is made again so the program keeps a log after the flush.
        CAppLogger::GetInstance();
        const QStringList passwords = {DemoPassword(), kDevicePassword, kAddedPassword,
                                       kUserPassword,  kWrongPassword,  kCloudPassword};
        const QString tree = QStringLiteral(KORVEL_WINDOW_TREE);
        int files = 0;
        // Hidden and System widen the walk to dot-files and special files, since a leaked password
        // could sit in any of them.
        QDirIterator it(tree, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // The links to the runnable tree's skins, languages and adapters are not written here,
            // the device list keeps the devices' own passwords for their logins, and this test's
            // program holds them all.
            if (info.isSymLink() || info.canonicalFilePath() != info.absoluteFilePath() || info.fileName() == "data.xml"
                || info.fileName().startsWith("data.xml.")
                || info.absoluteFilePath() == QCoreApplication::applicationFilePath())
                continue;
            QFile f(path);
            // Files that cannot be opened are skipped and not counted.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            ++files;
            for (const QString &password : passwords) {
                QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(path + " holds " + password + " in clear"));
                // The raw bytes of utf16() are in host order, so on a little-endian host "Cloud"
                // is searched as C,0,l,0,o,0,u,0,d,0.
                QVERIFY2(
                    !bytes.contains(QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)),
                    qPrintable(path + " holds " + password + " in clear (UTF-16)"));
            }
        }
        // Without this check, a tree that yielded no readable file would pass the loop with
        // nothing searched.
        QVERIFY(files > 0);
        QVERIFY2(!QDir(tree + "/bin/log").entryList(QDir::Files).isEmpty(), "no log was written");

        const QString data = WindowDataDir();
        QFile config(data + "/Config.ini");
        QVERIFY(config.open(QIODevice::ReadOnly));
        // The remembered password must be stored in some form; together with the clear-text search
        // above, this shows it is stored enciphered.
        QVERIFY(config.readAll().contains("StrRememberPass"));
        for (const QString &store :
             {QStringLiteral("userinfo.xml"), QStringLiteral("Config.ini"), QStringLiteral("data.xml")}) {
            struct stat st = {};
            // stat() returning 0 also proves the store exists; a missing file fails here rather
            // than passing the mode check.
            QCOMPARE(::stat(QFile::encodeName(data + "/" + store).constData(), &st), 0);
            // The 077 mask keeps the group and other bits: a file of mode 0600 gives 0 and passes,
            // while 0644 gives 044 and fails. The message prints the mode in octal, as 644.
            QVERIFY2((st.st_mode & 077) == 0,
                     qPrintable(QStringLiteral("%1 has mode %2").arg(store).arg(st.st_mode & 0777, 0, 8)));
        }
    }
};

// QTEST_MAIN builds the application and runs the slots in declaration order, so the log check runs
// after every login above.
QTEST_MAIN(TestProgramPasswords)
#include "TestProgramPasswords.moc"
