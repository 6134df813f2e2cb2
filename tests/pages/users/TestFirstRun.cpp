/*
 * Drives the first-run set-up dialog through its two steps, then checks what it leaves on disk and
 * in the application context. Each test builds a LoginFixture, so the data center points at a
 * fresh data folder and the context has no user. The fill helper types step one, presses Next and
 * fills step two. OK is then clicked either directly on a shown dialog or by a CDialogSeam answer
 * running inside exec(). The checks read the role, user, device and view stores and Config.ini
 * back through the fixture; alarmSounds calls FirstRunSetup::AlarmSounds alone, without a dialog.
 */
#include <QtTest>

#include "LoginFixture.h"
#include "model/XMLRoleInfo.h"
#include "pages/users/CInitialization.h"
#include "pages/users/FirstRunSetup.h"
#include "widgets/CDialogSeam.h"
#include "widgets/WidgetSkin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStackedWidget>

namespace {
// Used for both the password and its confirmation, so step one always passes its match check; the
// expected stores encipher this same text.
const QString kPassword = QStringLiteral("Secret#2024");

// Fills step 1, moves on and fills step 2 as the operator would.
void fill(CInitialization &dialog, bool autoLogin, const QStringList &answers)
{
    part<QLineEdit>(&dialog, "linePassword")->setText(kPassword);
    part<QLineEdit>(&dialog, "lineConfirm")->setText(kPassword);
    part<QCheckBox>(&dialog, "checkLogin")->setChecked(autoLogin);
    // Step two is filled only after Next is clicked, as an operator would. The question combos are
    // set to indices 2 and 0, and the expected Question2 and Question3 texts in the first test
    // depend on these indices.
    part<QAbstractButton>(&dialog, "btnNext")->click();
    part<QComboBox>(&dialog, "comQuestion2")->setCurrentIndex(2);
    part<QComboBox>(&dialog, "comQuestion3")->setCurrentIndex(0);
    // answers.value(i) gives an empty string for a missing entry, so a shorter list leaves the
    // later answers empty.
    const char *edits[3] = {"lineAnswer1", "lineAnswer2", "lineAnswer3"};
    for (int i = 0; i < 3; ++i)
        part<QLineEdit>(&dialog, edits[i])->setText(answers.value(i));
}

// The administrator name the set-up writes, as the expected stores and settings spell it.
QString admin()
{
    return QStringLiteral("qirnu");
}
} // namespace

class TestFirstRun : public QObject
{
    Q_OBJECT
private slots:
    // The skin must be set up before any dialog is built; every test below except alarmSounds
    // builds one.
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    // The stores and the settings exactly as the set-up leaves them.
    void finishWritesTheFirstRunFiles()
    {
        LoginFixture fixture;
        // The existing role store, with MaxID 9 and a role 9, shows that the set-up replaces it:
        // the expected file holds only role 1 with MaxID 1.
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\nAutoLogin=false\n[System]\nLanguage=English\n"));
        QVERIFY(fixture.data.write(
            "roleinfo.xml", "<RoleInfo><MaxID value=\"9\"/><Roles><Role id=\"9\" name=\"old\"/></Roles></RoleInfo>"));

        CDialogSeam::Scope seam;
        // The seam hands the dialog run by exec() to this lambda, so the clicks happen inside
        // exec() and exec() returns the dialog's result.
        CDialogSeam::answerWith([](QDialog *d) {
            // The second answer is a single space. It counts as filled and is stored enciphered
            // exactly as typed, as Answer2 checks below.
            fill(*static_cast<CInitialization *>(d), false, {"Blue", " ", "Paris"});
            part<QAbstractButton>(d, "btnOk")->click();
            return d->result();
        });
        CInitialization dialog;
        // The alarm sound paths follow the program directory: with bin under KORVEL_TREE, the
        // English sounds are expected in KORVEL_TREE/sound/en.
        dialog.SetProgramDir(QStringLiteral(KORVEL_TREE "/bin"));
        QCOMPARE(dialog.exec(), 1);

        // The role and user records carry the same stored mask, 65535 passed through
        // StoredMenuMask with the administrator name. The user's password is enciphered with that
        // name.
        const QString right = UserRights::StoredMenuMask(65535, admin());
        const QString pwd = UserRights::Encipher(kPassword, admin());
        // The whole file is compared, including indentation and the XML declaration, so any change
        // in how the store is written shows here.
        QCOMPARE(
            QString::fromUtf8(fixture.data.read("roleinfo.xml")),
            QString("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<RoleInfo>\n    <MaxID value=\"1\" />\n    <Roles>\n"
                    "        <Role id=\"1\" name=\"%1\" right=\"%2\" desc=\"%1 role\" />\n    </Roles>\n</RoleInfo>\n")
                .arg(admin(), right));
        QCOMPARE(
            QString::fromUtf8(fixture.data.read("userinfo.xml")),
            QString("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserInfo>\n    <MaxID value=\"1\" />\n    <Users>\n"
                    "        <User id=\"1\" name=\"%1\" pwd=\"%2\" roleID=\"1\" right=\"%3\" desc=\"%1 user\" />\n"
                    "    </Users>\n</UserInfo>\n")
                .arg(admin(), pwd, right));
        // Only the presence of the org section is pinned in the device store.
        QVERIFY(fixture.data.read("data.xml").contains("<OrgInfo>"));
        QCOMPARE(QString::fromUtf8(fixture.data.read("viewinfo.xml")),
                 QString("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo>\n    <MaxID value=\"1\" />\n"
                         "    <ViewGroud>\n        <Groud id=\"0\" Name=\"View Group\" />\n    </ViewGroud>\n"
                         "    <View />\n</ViewInfo>\n"));

        // First turns false only once the stores are written; failedWritesLeaveFirstRun checks
        // that it stays true when one of them fails.
        QCOMPARE(fixture.setting("Login/First"), QString("false"));
        QCOMPARE(fixture.setting("Login/Question1"), QString("What is your favorite children's book?"));
        QCOMPARE(fixture.setting("Login/Question2"), QString("What was the name of your first pet?"));
        QCOMPARE(fixture.setting("Login/Question3"), QString("What is the name of your favorite film?"));
        // Answers are enciphered with the fixed kAnswerSuffix rather than a user name, and the
        // single-space answer is not trimmed away.
        const QString suffix = UserRights::kAnswerSuffix;
        QCOMPARE(fixture.setting("Login/Answer1"), UserRights::Encipher("Blue", suffix));
        QCOMPARE(fixture.setting("Login/Answer2"), UserRights::Encipher(" ", suffix));
        QCOMPARE(fixture.setting("Login/Answer3"), UserRights::Encipher("Paris", suffix));
        QString plain;
        // The stored answer also deciphers back to its plain text with this literal key.
        QVERIFY(UserRights::Decipher(fixture.setting("Login/Answer1"), "mqwhrlbk", &plain));
        QCOMPARE(plain, QString("Blue"));
        // The storage folders sit inside the data folder itself. The backup folder's last part is
        // the key's full name, BackupRecordPath.
        const QString data = fixture.data.dir.path();
        QCOMPARE(fixture.setting("Storage/PicturePath"), data + "/Picture");
        QCOMPARE(fixture.setting("Storage/HandleRecordPath"), data + "/HandleRecord");
        QCOMPARE(fixture.setting("Storage/RemoteRecordPath"), data + "/RemoteRecord");
        QCOMPARE(fixture.setting("Storage/BackupRecordPath"), data + "/BackupRecordPath");
        // Language=English in the written config selects the en folder. absolutePath is used
        // because the setting holds an absolute path.
        const QString sounds = QDir(KORVEL_TREE "/sound/en").absolutePath();
        QCOMPARE(fixture.setting("Alarm/Alarm_DiskFul"), sounds + "/diskfull.wav");
        QCOMPARE(fixture.setting("Alarm/Alarm_Motion"), sounds + "/motion detect.wav");

        // Without automatic login the remembered login stays as it was and the login dialog follows.
        QVERIFY(!fixture.hasSetting("Login/User"));
        QVERIFY(!fixture.hasSetting("Login/PW"));
        QCOMPARE(fixture.setting("Login/AutoLogin"), QString("false"));
        CAppContext *context = CAppContext::GetInstance();
        // First-run login set and no user name: the login dialog is left to follow instead of
        // logging anyone in.
        QVERIFY(context->m_bFirstRunLogin);
        QVERIFY(context->m_strUserName.isEmpty());
        QCOMPARE(context->m_strPicturePath, data + "/Picture"); // the context read the file again
    }

    // Here the dialog is shown and driven directly, without the seam, so the result is read after
    // the OK click rather than taken from exec().
    void autoLoginAdmitsTheAdministrator()
    {
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        CInitialization dialog;
        dialog.show();
        fill(dialog, true, {"a", "b", "c"});
        part<QAbstractButton>(&dialog, "btnOk")->click();
        QCOMPARE(dialog.result(), 1);

        // Automatic login writes the user, the enciphered password and both flags, under the key
        // spelt RemeberPW, and logs the administrator in at once.
        QCOMPARE(fixture.setting("Login/User"), admin());
        QCOMPARE(fixture.setting("Login/PW"), UserRights::Encipher(kPassword, admin()));
        QCOMPARE(fixture.setting("Login/RemeberPW"), QString("true"));
        QCOMPARE(fixture.setting("Login/AutoLogin"), QString("true"));
        CAppContext *context = CAppContext::GetInstance();
        QVERIFY(!context->m_bFirstRunLogin);
        QVERIFY(context->m_bAutoLogin);
        QCOMPARE(context->m_strUserName, admin());
        QCOMPARE(context->m_nMenuRights, 65535);
        // The administrator's channel map holds one entry mapping the name to itself, in place of
        // per-channel rights; administratorRights in TestLogin checks the same.
        QCOMPARE(context->m_mapChannelRights, (QMap<QString, QString>{{"qirnu", "qirnu"}}));
        QCOMPARE(CDataCenter::GetInstance()->m_strCurrentUser, admin());
    }

    // Each row gives the index, 0 to 2, of the one tip label among labError3 to labError5 that
    // must be visible, and its text.
    void answerTips_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("text");
        // When several answers are empty, only the first empty one is reported: here answers 2 and
        // 3 are empty and tip 1 shows.
        QTest::newRow("second and third empty") << QStringList{"a", "", ""} << 1 << "Please fill in the answer!";
        QTest::newRow("first empty") << QStringList{"", "b", "c"} << 0 << "Please fill in the answer!";
        // The limit counts bytes: 112 ASCII characters are too long, and so are 56 characters of
        // U+00E9, which take two bytes each in UTF-8, 112 bytes.
        QTest::newRow("third too long") << QStringList{"a", "b", QString(112, 'x')} << 2 << "The answer is too long!";
        QTest::newRow("two-byte characters too long")
            << QStringList{QString(56, QChar(0x00e9)), "b", "c"} << 0 << "The answer is too long!";
    }
    void answerTips()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, tip);
        QFETCH(QString, text);
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        CInitialization dialog;
        dialog.show();
        fill(dialog, false, answers);
        part<QAbstractButton>(&dialog, "btnOk")->click();
        // Exactly one label is visible, the one at index tip; the other two stay hidden.
        const char *tips[3] = {"labError3", "labError4", "labError5"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(part<QLabel>(&dialog, tips[i])->isVisible(), i == tip);
        QCOMPARE(part<QLabel>(&dialog, tips[tip])->text(), text);
        // A rejected answer keeps result 0 and writes no administrator, and First stays true.
        QCOMPARE(dialog.result(), 0);
        // The user store may be absent, or present without the administrator; either passes.
        QVERIFY(!fixture.data.exists("userinfo.xml") || !XMLUserInfo::UserExists(admin()));
        QCOMPARE(fixture.setting("Login/First"), QString("true"));
    }

    // A set-up whose writes failed must not mark itself done: the installation would have no
    // administrator and would never run the set-up again.
    void failedWritesLeaveFirstRun_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("role store") << "roleinfo.xml";
        QTest::newRow("user store") << "userinfo.xml";
        QTest::newRow("device store") << "data.xml";
        QTest::newRow("view store") << "viewinfo.xml";
    }
    void failedWritesLeaveFirstRun()
    {
        QFETCH(QString, blocked);
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        // The store file is replaced by a directory that holds a subfolder, so the set-up's write
        // of that file must fail.
        QFile::remove(fixture.data.path(blocked));
        QVERIFY(QDir().mkpath(fixture.data.path(blocked + "/sub"))); // a folder no file can replace

        CDialogSeam::Scope seam;
        // OK is pressed on the message box the failure opens; shown() then lists that box with its
        // text.
        CDialogSeam::answerButton("btnOk");
        CInitialization dialog;
        dialog.show();
        fill(dialog, true, {"a", "b", "c"});
        part<QAbstractButton>(&dialog, "btnOk")->click();

        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 1);
        // The message names the failing store by its file name only.
        QCOMPARE(shown[0].text, QString("The set-up could not be saved: %1 could not be written.").arg(blocked));
        QCOMPARE(dialog.result(), 0);
        // The dialog stays open for another try. Even with automatic login ticked, AutoLogin is
        // not written and no user is logged in.
        QVERIFY(dialog.isVisible());
        QCOMPARE(fixture.setting("Login/First"), QString("true"));
        QVERIFY(!fixture.hasSetting("Login/AutoLogin"));
        QVERIFY(CAppContext::GetInstance()->m_strUserName.isEmpty());
    }

    void failedSettingsWriteLeavesFirstRun()
    {
        LoginFixture fixture;
        // Config.ini itself is a directory here, so the settings write fails; the message gains a
        // second line saying nothing was saved.
        QVERIFY(QDir().mkpath(fixture.data.path("Config.ini/sub")));
        CDialogSeam::Scope seam;
        CDialogSeam::answerButton("btnOk");
        CInitialization dialog;
        dialog.show();
        fill(dialog, false, {"a", "b", "c"});
        part<QAbstractButton>(&dialog, "btnOk")->click();
        QCOMPARE(CDialogSeam::shown().size(), 1);
        // And why.
        QCOMPARE(CDialogSeam::shown()[0].text,
                 QString("The set-up could not be saved: Config.ini could not be written.\n"
                         "Config.ini is not a regular file; nothing was saved."));
        QCOMPARE(dialog.result(), 0);
    }

    void cancelAndCloseWriteNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("onStepTwo");
        // Rows: Cancel on step one, the close button on step one, and the close button after step
        // two is filled.
        QTest::newRow("cancel") << "butCancel" << false;
        QTest::newRow("close on step one") << "close" << false;
        QTest::newRow("close on step two") << "close" << true;
    }
    void cancelAndCloseWriteNothing()
    {
        QFETCH(QString, button);
        QFETCH(bool, onStepTwo);
        LoginFixture fixture;
        QVERIFY(fixture.writeConfig("[Login]\nFirst=true\n"));
        const QByteArray config = fixture.config();
        CDialogSeam::Scope seam;
        // The lambda captures by reference, so it reads this row's button and onStepTwo.
        CDialogSeam::answerWith([&](QDialog *d) {
            if (onStepTwo)
                fill(*static_cast<CInitialization *>(d), false, {"a", "b", "c"});
            // part() takes a char name, so the QString button is turned into Latin-1 bytes first.
            part<QAbstractButton>(d, button.toLatin1().constData())->click();
            return d->result();
        });
        CInitialization dialog;
        // Every row ends with 0. Config.ini stays byte for byte as written, and no role store
        // appears.
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(fixture.config(), config);
        QVERIFY(!fixture.data.exists("roleinfo.xml"));
    }

    void alarmSounds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("diskFull");
        // Each row maps a language to a sound folder and the expected disk-full file: English to
        // en and Chinese to zh_cn; any other language, empty included, maps to else with a
        // different file.
        QTest::newRow("English") << "English"
                                 << "en"
                                 << "/diskfull.wav";
        QTest::newRow("Chinese") << "Chinese"
                                 << "zh_cn"
                                 << "/diskfull.wav";
        QTest::newRow("other") << "Deutsch"
                               << "else"
                               << "/alarm sensor.wav";
        QTest::newRow("empty") << ""
                               << "else"
                               << "/alarm sensor.wav";
    }
    void alarmSounds()
    {
        QFETCH(QString, language);
        QFETCH(QString, folder);
        QFETCH(QString, diskFull);
        // A fresh tree holding only bin, so the sound folder does not exist at first.
        QTemporaryDir tree;
        QVERIFY(QDir(tree.path()).mkpath("bin"));
        const QString bin = tree.path() + "/bin";
        // Missing folder: only the file names.
        QList<QPair<QString, QString>> sounds = FirstRunSetup::AlarmSounds(bin, language);
        // Ten key and file pairs in a fixed order: index 0 is motion, 7 is disk full and 9 is
        // disconnect.
        QCOMPARE(sounds.size(), 10);
        QCOMPARE(sounds[0].first, QString("Alarm/Alarm_Motion"));
        // Without the folder, each value is just the file name with its leading slash.
        QCOMPARE(sounds[7], qMakePair(QString("Alarm/Alarm_DiskFul"), diskFull));
        // Once the folder exists, the value becomes the full path, found as bin's parent, then
        // sound/folder, then the file.
        QVERIFY(QDir(tree.path()).mkpath("sound/" + folder));
        sounds = FirstRunSetup::AlarmSounds(bin, language);
        QCOMPARE(sounds[7].second, tree.path() + "/sound/" + folder + diskFull);
        QCOMPARE(sounds[9].first, QString("Alarm/Alarm_Disconnect"));
    }
};

QTEST_MAIN(TestFirstRun)
#include "TestFirstRun.moc"
