// The writers of "Config.ini" in the program as main() builds it, after a restore that left the
// file at exactly the bound the start reads: a login that remembers its password, a cloud account
// remembered with a user name of 32,767 characters, Switch User, a settings save of one character
// more, and a record folder with an emoji. Each is refused and told why, the file stays as it was,
// and the program started again on the same data folder reads every setting.
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "app/CAlarmTypes.h"
#include "app/ProgramRun.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/SettingsRestoreRoad.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/settings/CSystemConfig.h"
#include "pages/settings/SettingsFixture.h"
#include "pages/users/CLogin.h"
#include "widgets/CFileLineEdit.h"

#include <QCheckBox>

using namespace ProgramFixture;
using namespace SettingsFixture;

namespace {
QString Config()
{
    return WindowDataDir() + QStringLiteral("/Config.ini");
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString Tr(const char *key)
{
    return CInitLanguage::GetInstance()->translate(QLatin1String(key));
}

// A backup whose restore makes "Config.ini" about a megabyte: ten alarm sounds of 32,767 "€" (three
// bytes each), one of 17,000, and one of `tune` "a" to bring it to the byte.
QByteArray Backup(int tune, bool autoLogin)
{
    QByteArray text = "[VMS]\nConfigType=SystemConfig\n[Login]\nAutoLogin=" + QByteArray(autoLogin ? "true" : "false")
        + "\n[Alarm]\n";
    const QByteArray euro("\xe2\x82\xac");
    int n = 0;
    for (int code = 0; code < 13; ++code) {
        const char *key = CAlarmTypes::SoundKey(code);
        if (!key)
            continue;
        const QByteArray value = n < 10 ? euro.repeated(32767) : n == 10 ? euro.repeated(17000) : QByteArray(tune, 'a');
        text += QByteArray(key) + "=" + value + "\n";
        ++n;
    }
    return text;
}
} // namespace

class TestProgramConfigBound : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FatherTabWidget> m_window;
    QString m_program; // a copy of the program in this test's tree, beside its data folder
    // "Config.ini" as the set-up and the login left it, then at exactly the bound as restores left
    // it with the automatic login off and on.
    QByteArray m_files[3];

    // A restore as the operator makes it: the title strip's settings icon, the restore button, the
    // backup chosen. True when the dialog closed restored.
    bool Restore(const QByteArray &backup)
    {
        const QString file = m_dir.filePath(QStringLiteral("SystemConfig.ini"));
        if (!WriteAll(file, backup))
            return false;
        CDialogSeam::Scope seam;
        RestoreSeen seen;
        CDialogSeam::answerWith(RestoreInSettings(&seen));
        CDialogSeam::answerPath(file);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          TitleStripPoint(*m_window, CTitleStrip::SETTING));
        return !seen.stayedOpen && seen.toasts == QStringList{Tr("Main.System config is restore successfully.")};
    }

    // Restored twice: the size the first leaves tells how long the tuning value must be.
    QByteArray RestoreToTheBound(bool autoLogin)
    {
        const int first = 10000;
        if (!Restore(Backup(first, autoLogin)))
            return QByteArray();
        const qint64 size = QFileInfo(Config()).size();
        if (!Restore(Backup(int(first + AppStartup::kMaxConfigBytes - size), autoLogin)))
            return QByteArray();
        return ReadAll(Config());
    }

    // The boxes shown since the scope began.
    static QStringList Boxes()
    {
        QStringList texts;
        for (const CDialogSeam::Shown &shown : CDialogSeam::shown()) {
            if (shown.kind == CDialogSeam::Modal && shown.className == QLatin1String("CInformation"))
                texts << shown.text;
        }
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(StartDemoWithoutDevices(m_dir.path()));
        QVERIFY(CopyProgramBesideTheData(&m_program));
        m_window = OpenMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_files[0] = ReadAll(Config());
        for (bool autoLogin : {false, true}) {
            m_files[1 + autoLogin] = RestoreToTheBound(autoLogin);
            QCOMPARE(m_files[1 + autoLogin].size(), int(AppStartup::kMaxConfigBytes));
            QCOMPARE(Value(Config(), "Login/AutoLogin").toString(), QString(autoLogin ? "true" : "false"));
        }
    }
    void cleanupTestCase()
    {
        if (m_window) {
            CDialogSeam::Scope seam;
            Finish(m_window);
        }
        m_window.reset();
    }

    void aWriteOverTheBoundIsRefusedAndTold_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("file");       // as installed; at the bound, the automatic login off; on
        QTest::addColumn<QString>("first");  // what the box begins with
        QTest::addColumn<QString>("reason"); // what it says further
        const QString over =
            QStringLiteral("Config.ini would be %1 bytes long, more than the %2 bytes the program reads");
        const qint64 bound = AppStartup::kMaxConfigBytes;
        QTest::newRow("a login remembering its password")
            << "login" << 1 << Tr("Login.The login could not be remembered:") + QLatin1Char('\n')
            << QStringLiteral("more than the %1 bytes the program reads").arg(bound);
        QTest::newRow("a cloud account remembered")
            << "cloud" << 1 << Tr("Device.The login could not be remembered:") + QLatin1Char('\n')
            << QStringLiteral("more than the %1 bytes the program reads").arg(bound);
        // Refused where it is typed, not kept without its emoji.
        QTest::newRow("a cloud account with an emoji remembered")
            << "cloud emoji" << 0 << Tr("Device.The login could not be remembered:") + QLatin1Char('\n')
            << QStringLiteral("Config.ini cannot keep the value of VennP2P/StrRememberUser as it is");
        // From "true" to "false": one byte over.
        QTest::newRow("Switch User") << "switch" << 2 << Tr("Main.The user could not be switched:") + QLatin1Char('\n')
                                     << over.arg(bound + 1).arg(bound);
        QTest::newRow("a settings save one byte over")
            << "settings" << 1 << QStringLiteral("Config.ini") << over.arg(bound + 1).arg(bound);
        QTest::newRow("a record folder with an emoji")
            << "emoji" << 0
            << Tr("Main.%1 holds characters that the settings file cannot keep (emoji, for example); nothing was saved.")
                   .arg(Tr("Main.Time/Alaem record Path:").remove(QLatin1Char(':')))
            << QString();
    }
    void aWriteOverTheBoundIsRefusedAndTold()
    {
        QFETCH(QString, writer);
        QFETCH(int, file);
        QFETCH(QString, first);
        QFETCH(QString, reason);
        const QByteArray full = m_files[file];
        QVERIFY(WriteAll(Config(), full));
        CAppContext *context = CAppContext::GetInstance();
        context->ReadConfig();
        const QString recordFolder = context->m_strBackupRecordPath;
        QStringList restarted;
        CMainWindowMenu::SetRestartLauncher([&restarted](const QString &program) {
            restarted << program;
            return true;
        });

        CDialogSeam::Scope seam;
        if (writer == QLatin1String("login")) {
            CDialogSeam::answerWith([](QDialog *d) {
                d->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QStringLiteral("qirnu"));
                d->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(DemoPassword());
                QTest::mouseClick(d->findChild<QCheckBox *>(QStringLiteral("checkRemember")), Qt::LeftButton);
                QTest::mouseClick(d->findChild<QAbstractButton *>(QStringLiteral("butLogin")), Qt::LeftButton);
                return d->result();
            });
            CLogin login;
            QCOMPARE(login.exec(), 1); // admitted all the same
        } else if (writer.startsWith(QLatin1String("cloud"))) {
            auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
            QVERIFY(page);
            m_window->setCurrentWidget(page);
            CLoginvennel *login = page->vennLogin();
            int tab = 0;
            while (tab < page->tabs()->count() && !page->tabs()->widget(tab)->isAncestorOf(login))
                ++tab;
            QTabBar *bar = page->tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
            QTRY_VERIFY(login->isVisible());
            QApplication::setActiveWindow(m_window.get());
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            // The longest name the field takes, or one with an emoji, pasted.
            const QString name = writer == QLatin1String("cloud")
                ? QString(32767, QLatin1Char('u'))
                : QStringLiteral("cam") + QString::fromUtf8("\xf0\x9f\x93\xb9");
            QApplication::clipboard()->setText(name);
            QTest::mouseClick(login->userEdit(), Qt::LeftButton);
            // Over what an earlier row left there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(login->userEdit()->text(), name);
            QTest::mouseClick(login->passwordEdit(), Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cloud#1"));
            if (!login->rememberUser()->isChecked())
                QTest::mouseClick(login->rememberUser(), Qt::LeftButton);
            QTest::mouseClick(login->loginButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!login->isWaiting(), kWait);
        } else if (writer == QLatin1String("switch")) {
            CDialogSeam::answerResult(1); // "Are you sure to switch user now?"
            // The user menu of the title strip, its Switch User clicked.
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&watch] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                watch.stop();
                for (QAction *action : menu->actions()) {
                    if (action->objectName() == QLatin1String("Main.Switch User"))
                        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                }
                if (menu->isVisible())
                    menu->close();
            });
            watch.start(10);
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                              TitleStripPoint(*m_window, CTitleStrip::USER));
            QVERIFY(!watch.isActive());
            QVERIFY(m_window->isVisible());
        } else {
            const bool emoji = writer == QLatin1String("emoji");
            const QString chosen = emoji ? WindowDataDir() + QString::fromUtf8("/rec-\xf0\x9f\x93\xb9-yard")
                                         : context->m_strPicturePath + QLatin1Char('2');
            QStringList toasts;
            CDialogSeam::answerWith([&](QDialog *dialog) {
                auto *settings = qobject_cast<CSystemConfig *>(dialog);
                if (!settings)
                    return 0;
                settings->show();
                auto *field = settings->findChild<CFileLineEdit *>(emoji ? QStringLiteral("lineBackupRdPath")
                                                                         : QStringLiteral("linePicturePath"));
                CDialogSeam::answerPath(chosen);
                QTest::mouseClick(field->browseButton(), Qt::LeftButton);
                QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnApple")), Qt::LeftButton);
                toasts = TakeToasts(); // the dialog's own: they go with it
                if (settings->isVisible())
                    QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
                return 0;
            });
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                              TitleStripPoint(*m_window, CTitleStrip::SETTING));
            QCOMPARE(toasts, QStringList() << Tr("Main.System config could not be saved."));
        }

        // Told once, why among it; other boxes are the question asked before and the cloud's answer.
        const QStringList boxes = Boxes();
        QStringList told;
        for (const QString &box : boxes) {
            if (box.startsWith(first) && box.contains(reason))
                told << box;
        }
        QVERIFY2(told.size() == 1, qPrintable(boxes.join(QStringLiteral("\n--\n")).left(3000)));
        QVERIFY(ReadAll(Config()) == full);
        QCOMPARE(context->m_strBackupRecordPath, recordFolder);
        QCOMPARE(restarted, QStringList());

        // Started again, the program reads the file whole and leaves it as it was.
        const ProgramRun start = RunProgram(m_program);
        QVERIFY2(start.exitCode == 0, start.all().right(3000).constData());
        QVERIFY2(start.log.contains("/Language/English.ini\""), start.all().right(3000).constData());
        QVERIFY2(!start.log.contains("could not be read"), start.all().right(3000).constData());
        QVERIFY(!QFileInfo::exists(Config() + QStringLiteral(".damaged")));
        QVERIFY(ReadAll(Config()) == full);
    }

    // A file over the bound met at the start (as a writer of old left it): moved aside, and the
    // operator is told in the installation's language and skin, this start and the next.
    void aFileOverTheBoundIsToldInTheInstallationsLanguageAndSkin()
    {
        const QByteArray over = m_files[1] + "; one line more\n";
        QVERIFY(WriteAll(Config(), over));
        const QString file = QFileInfo(Config()).absoluteFilePath();
        const QString aside = file + QStringLiteral(".damaged");
        const QString told = Tr("Main.%1 could not be read; what it held was kept as %2")
                                 .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside));
        for (int start = 0; start < 2; ++start) {
            const ProgramRun run = RunProgram(m_program);
            QVERIFY2(run.exitCode == 0, run.all().right(3000).constData());
            QVERIFY2(run.log.contains("/Language/English.ini\""), run.all().right(3000).constData());
            // The skin's style sheet, not none.
            QVERIFY2(!run.log.contains("style sheet 0 characters"), run.all().right(3000).constData());
            // Told once, in words.
            QCOMPARE(run.log.count(("CInformation: " + told).toUtf8()), start == 0 ? 1 : 0);
        }
        QVERIFY(ReadAll(aside) == over);
        QFile::remove(aside);
    }
};

QTEST_MAIN(TestProgramConfigBound)
#include "TestProgramConfigBound.moc"
