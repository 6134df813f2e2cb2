// A settings restore as the operator makes it in the program as main() builds it (the title strip's
// settings icon, the restore button, the file chosen), then the program started again on the same
// data folder: whatever a backup holds, the next start reads every setting; what the restore did
// not take is told to the operator before anything is saved.
#include <QPushButton>
#include <QtTest>

#include "ChooserListing.h"
#include "CloseByButton.h"
#include "app/CAlarmTypes.h"
#include "app/ProgramRun.h"
#include "mainwindow/CTitleStrip.h"
#include "mainwindow/DemoInstallation.h"
#include "mainwindow/SettingsRestoreRoad.h"
#include "pages/settings/CSystemConfig.h"
#include "pages/settings/SettingsFixture.h"
#include "pages/settings/SystemConfigValues.h"
#include "widgets/CDialogSeam.h"
#include "widgets/MessageBoxCheck.h"

#include <memory>

using namespace SettingsFixture;

namespace {
const int kWait = 60000;

QString Config()
{
    return WindowDataDir() + QStringLiteral("/Config.ini");
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A backup of exactly `size` bytes: the marker, a picture folder and a retention to restore, then
// `bulk` sharing the rest, each value `unit` repeated (and a few bytes of "a" where a unit does
// not fit whole).
QByteArray Backup(const QStringList &bulk, const QByteArray &unit, qint64 size)
{
    QByteArray text("[VMS]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/restored\n[Logs]\nAlarmLogSaveTime=30\n");
    QList<QByteArray> heads;
    qint64 rest = size - text.size();
    for (const QString &key : bulk) {
        const QStringList parts = key.split(QLatin1Char('/'));
        heads << "[" + parts[0].toUtf8() + "]\n" + parts[1].toUtf8() + "=";
        rest -= heads.last().size() + 1;
    }
    const int share = int(rest / bulk.size());
    for (const QByteArray &head : heads) {
        QByteArray value = unit.repeated(share / unit.size());
        value += QByteArray(share - value.size(), 'a');
        text += head + value + "\n";
    }
    return text + QByteArray(int(size - text.size()), '\n');
}

// The keys the settings dialog writes.
QStringList DialogKeys()
{
    SystemConfigValues values;
    values.alarmLogDays = values.systemLogDays = 0;
    QStringList keys;
    for (const ConfigWrite::Change &change : values.Changes())
        keys << change.key;
    return keys;
}

// The keys of the settings dialog whose values are texts.
QStringList TextKeys()
{
    QStringList keys;
    for (int code = 0; code < 13; ++code) {
        if (const char *key = CAlarmTypes::SoundKey(code))
            keys << QStringLiteral("Alarm/") + QLatin1String(key);
    }
    return keys << QStringLiteral("Device/Port") << QStringLiteral("Device/UserName")
                << QStringLiteral("Device/PassWord") << QStringLiteral("Storage/HandleRecordPath")
                << QStringLiteral("Storage/RemoteRecordPath") << QStringLiteral("Storage/BackupRecordPath");
}
} // namespace

class TestProgramSettingsRestore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FatherTabWidget> m_window;
    QByteArray m_installed; // "Config.ini" as the set-up and the login left it
    QString m_program;      // a copy of the program in this test's tree, beside its data folder

private slots:
    void initTestCase()
    {
        QVERIFY(StartDemoWithoutDevices(m_dir.path()));
        m_installed = ReadAll(Config());
        QVERIFY(m_installed.contains("Answer1="));
        QVERIFY(CopyProgramBesideTheData(&m_program));
        m_window = std::make_unique<FatherTabWidget>();
        m_window->resize(1024, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase()
    {
        if (m_window) {
            CDialogSeam::Scope seam;
            ClickCloseButton(*m_window);
        }
        m_window.reset();
    }

    // A backup saved under the proposed name "SystemConfig" is a file Restore's chooser lists.
    void aBackupUnderTheProposedNameIsListedByRestore()
    {
        const QString folder = m_dir.filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        CDialogSeam::Scope seam;
        QStringList toasts;
        CDialogSeam::answerWith([&](QDialog *dialog) {
            auto *settings = qobject_cast<CSystemConfig *>(dialog);
            if (!settings)
                return 0;
            settings->show();
            CDialogSeam::answerPath(folder + QStringLiteral("/SystemConfig"));
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnBackup")), Qt::LeftButton);
            CDialogSeam::answerPath(QString()); // Restore's chooser, cancelled once read
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnRestore")), Qt::LeftButton);
            toasts = TakeToasts();
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
            return 0;
        });
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          TitleStripPoint(*m_window, CTitleStrip::SETTING));
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, CDialogSeam::SaveFile);
        QCOMPARE(shown[0].directory, QStringLiteral("SystemConfig"));
        QVERIFY2(toasts.contains(CInitLanguage::GetInstance()->translate(
                     QStringLiteral("Main.System config is buckup successfully."))),
                 qPrintable(toasts.join(QLatin1Char('\n'))));
        QCOMPARE(shown[1].kind, CDialogSeam::OpenFile);
        QCOMPARE(ChooserLists(folder, shown[1].filter), QStringList{QStringLiteral("SystemConfig.ini")});
        QCOMPARE(Value(folder + QStringLiteral("/SystemConfig.ini"), "VMS/ConfigType").toString(),
                 QStringLiteral("SystemConfig"));
    }

    void theNextStartReadsEverySetting_data()
    {
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QStringList>("refused"); // keys the operator is told of, which keep their values
        QTest::addColumn<QString>("told");        // what else the message says
        QTest::addColumn<bool>("restored");       // the rest of the backup restored
        const qint64 mib = AppStartup::kMaxConfigBytes;
        // Six of the types not shown first: whole in the dialog until their type is chosen.
        const QStringList sounds{"Alarm/Alarm_Alarm",   "Alarm/Alarm_Shelter",   "Alarm/Alarm_Lost",
                                 "Alarm/Alarm_DiskFul", "Alarm/Alarm_DiskError", "Alarm/Alarm_Analyze"};
        const QString overBound = QStringLiteral("characters, more than the 32767");
        QTest::newRow("exactly 1 MiB in six alarm sounds") << Backup(sounds, "a", mib) << sounds << overBound << true;
        // Far below the file's bound, over a value's: the folder field would cut it without a word.
        QTest::newRow("a folder over its bound") << Backup({"Storage/HandleRecordPath"}, "/x", 100000)
                                                 << QStringList{"Storage/HandleRecordPath"} << overBound << true;
        // The alarm type shown first: its sound is in the dialog's line, which would cut it.
        QTest::newRow("the shown alarm sound over its bound") << Backup({"Alarm/Alarm_Motion"}, "b", 32768 + 200)
                                                              << QStringList{"Alarm/Alarm_Motion"} << overBound << true;
        // Each value within its bound; with the login's answers and the rest beside them the file
        // would be over its own: nothing is restored.
        QTest::newRow("exactly 1 MiB within every value's bound")
            << Backup(TextKeys(), "\xc3\xa9", mib) << QStringList()
            << QStringLiteral("bytes long, more than the %1 bytes").arg(mib) << false;
    }
    void theNextStartReadsEverySetting()
    {
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, refused);
        QFETCH(QString, told);
        QFETCH(bool, restored);
        QVERIFY(WriteAll(Config(), m_installed));
        for (const QString &kept : QDir(WindowDataDir()).entryList({QStringLiteral("Config.ini.damaged*")}))
            QVERIFY(QFile::remove(WindowDataDir() + QLatin1Char('/') + kept));
        CAppContext::GetInstance()->ReadConfig();
        const QString file = m_dir.filePath(QStringLiteral("SystemConfig.ini"));
        QVERIFY(WriteAll(file, backup));
        QVERIFY(QFileInfo(file).size() <= AppStartup::kMaxConfigBytes);

        // The settings icon, the restore button, the backup chosen; the message read and closed.
        CDialogSeam::Scope seam;
        RestoreSeen seen;
        CDialogSeam::answerWith(RestoreInSettings(&seen, kWait));
        CDialogSeam::answerPath(file);
        QByteArray whileTold;
        QString hidden = QStringLiteral("not shown");
        CDialogSeam::answerWith([&](QDialog *box) {
            whileTold = ReadAll(Config());
            box->show();
            if (QTest::qWaitForWindowExposed(box))
                hidden = MessageBoxHidesText(box);
            return 1;
        });
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          TitleStripPoint(*m_window, CTitleStrip::SETTING));

        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].title, QStringLiteral("Restore"));
        QCOMPARE(shown[1].className, QStringLiteral("CInformation"));
        QCOMPARE(shown[2].className, QStringLiteral("CSystemConfig"));
        const QString text = shown[1].text;
        for (const QString &key : refused)
            QVERIFY2(text.contains(QLatin1Char('\n') + key + QStringLiteral(": ")), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(told), qPrintable(text.left(2000)));
        QCOMPARE(whileTold, m_installed); // told before anything was saved
        QCOMPARE(hidden, QString());      // and the whole message can be read
        QCOMPARE(seen.stayedOpen, !restored);
        QCOMPARE(seen.toasts,
                 QStringList() << CInitLanguage::GetInstance()->translate(
                     restored ? QStringLiteral("Main.System config is restore successfully.")
                              : QStringLiteral("Main.System config is restore failed.")));

        const ProgramRun start = RunProgram(m_program);
        QVERIFY2(start.exitCode == 0, start.all().constData()); // the login, closed
        QVERIFY2(start.log.contains("/Language/English.ini\""), start.all().constData());
        QVERIFY2(!start.log.contains("could not be read"), start.all().constData());
        QVERIFY(!QFileInfo::exists(Config() + QStringLiteral(".damaged")));

        if (!restored) {
            QCOMPARE(ReadAll(Config()), m_installed);
            return;
        }
        QCOMPARE(Value(Config(), "Storage/PicturePath").toString(), QStringLiteral("/restored"));
        QCOMPARE(Value(Config(), "Logs/AlarmLogSaveTime").toString(), QStringLiteral("30"));
        // The settings no backup holds (the login's answers among them), the language the backup
        // does not name and the values it could not give are as the installation had them.
        const QString installed = m_dir.filePath(QStringLiteral("installed.ini"));
        QVERIFY(WriteAll(installed, m_installed));
        QStringList replaced = DialogKeys();
        replaced.removeAll(QStringLiteral("System/Language"));
        for (const QString &key : refused)
            replaced.removeAll(key);
        const QMap<QString, QString> kept = AllValues(installed, replaced);
        QVERIFY(kept.contains(QStringLiteral("Login/Answer1")));
        QVERIFY(kept.contains(refused.first()));
        QCOMPARE(AllValues(Config(), replaced), kept);
    }
};

QTEST_MAIN(TestProgramSettingsRestore)
#include "TestProgramSettingsRestore.moc"
