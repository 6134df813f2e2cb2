/*
 * Exercises the program's start-up path in two ways. Unit checks call AppStartup helpers directly
 * on a scratch folder built by AppTree. End-to-end checks launch the built program with RunProgram
 * and read its log, stdout and stderr. The config checks write a Config.ini, or a named pipe in
 * its place, call CheckConfig, then look for the .damaged copy and the StoreDamageReport entry, so
 * the tests that count entries clear the report first. Receiver and Sender let the meta-type test
 * pass a LOGININFO across threads through a queued signal.
 */
#include <QLockFile>
#include <QSettings>
#include <QtTest>

#include "AppTree.h"
#include "ProgramRun.h"
#include "app/AppMetaTypes.h"
#include "app/AppStartup.h"
#include "app/StoreDamageReport.h"

#include <sys/stat.h>

namespace {
// Program path inside the tree given by KORVEL_TREE at build time; the tests that launch it expect
// that tree's Organization folder and English language file.
const QString kProgram = QStringLiteral(KORVEL_TREE "/bin/Korvel VMS");

// Reads one key from an INI file as UTF-8 text; a missing key gives an empty string, which the
// pipe test rules out first by checking that the installed value is non-empty.
QString Value(const QString &path, const QString &key)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key).toString();
}
} // namespace

// Slot side of the queued-signal test: it lives in the test's thread, so take() runs only when
// that thread's event loop delivers the call.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void take(const LOGININFO &info)
    {
        port = info.nPort;
        name = info.szUserName;
    }

public:
    // Starts at 0 so that QTRY_COMPARE keeps waiting until take() has run and stored 8000.
    int port = 0;
    QByteArray name;
};

// Emitter moved to a worker thread, so its signal crosses threads and must be queued, which needs
// LOGININFO registered.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void send(const LOGININFO &info);
};

class TestProgramStart : public QObject
{
    Q_OBJECT
private slots:
    void windowTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // Only the file name counts and only its last extension is dropped: "/x/a.b.c" gives
        // "a.b", and the dot in "app.d" is ignored.
        QTest::newRow("extension") << "/opt/app/Korvel VMS.exe"
                                   << "Korvel VMS";
        QTest::newRow("no extension") << "/opt/app/Korvel VMS"
                                      << "Korvel VMS";
        QTest::newRow("dot in folder only") << "/opt/app.d/Korvel VMS"
                                            << "Korvel VMS";
        QTest::newRow("two dots") << "/x/a.b.c"
                                  << "a.b";
    }
    void windowTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(AppStartup::WindowTitleFromPath(path), title);
    }

    // Every literal ".*?" is replaced by the resource folder, even inside a CSS comment, while
    // ".*" without the question mark is left as it is; a folder with no style sheet yields an
    // empty string.
    void styleSheetMarkerReplacedEverywhere()
    {
        AppTree tree;
        QVERIFY(tree.write("Qss/mystylesheet.qss",
                           "A { image: url(.*?/a.png); }\nB { image: url(.*?/b.png); } /* .*? */\nC { x: .*; }\n"));
        const QString sheet = AppStartup::LoadStyleSheet(tree.path("Qss"), "/res");
        QCOMPARE(sheet,
                 QString("A { image: url(/res/a.png); }\nB { image: url(/res/b.png); } /* /res */\nC { x: .*; }\n"));
        QCOMPARE(AppStartup::LoadStyleSheet(tree.path("none"), "/res"), QString());
    }

    // The value must be exactly the lower-case text "true": "True" and a missing key both read as
    // not a first run, as does a folder with no Config.ini.
    void firstRunNeedsExactTrue_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("first");
        QTest::newRow("true") << QByteArray("[Login]\nFirst=true\n") << true;
        QTest::newRow("True") << QByteArray("[Login]\nFirst=True\n") << false;
        QTest::newRow("missing key") << QByteArray("[Login]\nUser=a\n") << false;
    }
    void firstRunNeedsExactTrue()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, first);
        AppTree tree;
        QVERIFY(tree.write("Organization/Config.ini", ini));
        QCOMPARE(AppStartup::IsFirstRun(tree.path("Organization")), first);
        QVERIFY(!AppStartup::IsFirstRun(tree.path("nowhere")));
    }

    // "Config.ini" is looked at before anything reads it: what the settings reader would drop is
    // copied aside, a pipe (which would block the start) is moved aside, and either is noted.
    void configIsCheckedBeforeItIsRead_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("sound");
        // A two-byte UTF-8 value is sound, as is a file cut off without a final newline; an
        // unclosed section header, embedded NULs or invalid UTF-8 get it moved aside.
        QTest::newRow("sound") << QByteArray("[Login]\nFirst=false\nUser=\xc3\xa9\n") << true;
        QTest::newRow("cut in a value") << QByteArray("[Login]\nFirst=false\nUser=ad") << true;
        QTest::newRow("section never closed") << QByteArray("[Login\nFirst=false\n") << false;
        // The explicit length 22 keeps both NULs: the text before them is 8 + 12 = 20 bytes, and
        // the C-string constructor alone would stop at the first NUL.
        QTest::newRow("NUL bytes") << QByteArray("[Login]\nFirst=false\n\0\0", 22) << false;
        QTest::newRow("not UTF-8") << QByteArray("[Login]\nUser=\xff\xfe\n") << false;
        // The largest file the start reads, and one byte more: moved aside.
        const QByteArray head("[Login]\nFirst=false\nUser=");
        // head plus (kMaxConfigBytes - head.size()) filler bytes is exactly kMaxConfigBytes long;
        // the next row adds one byte.
        QTest::newRow("at the size bound") << head + QByteArray(AppStartup::kMaxConfigBytes - head.size(), 'a') << true;
        QTest::newRow("over the size bound")
            << head + QByteArray(AppStartup::kMaxConfigBytes - head.size() + 1, 'a') << false;
    }
    void configIsCheckedBeforeItIsRead()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, sound);
        // Entries accumulate across rows, so the report is emptied before each one.
        StoreDamageReport::Clear();
        AppTree tree;
        QVERIFY(tree.write("Organization/Config.ini", ini));
        QCOMPARE(AppStartup::CheckConfig(tree.path("Organization")), sound);
        const QString copy = tree.path("Organization/Config.ini.damaged");
        // A damaged file leaves a byte-for-byte copy named Config.ini.damaged and exactly one
        // report entry; a sound file leaves neither.
        QCOMPARE(QFile::exists(copy), !sound);
        QCOMPARE(StoreDamageReport::Entries().size(), sound ? 0 : 1);
        if (!sound) {
            QFile kept(copy);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), ini);
            QCOMPARE(StoreDamageReport::Entries().first().copy, copy);
            // TakeUntold hands back only entries not yet told, so the second call yields nothing
            // and its report text is empty.
            QVERIFY(AppStartup::DamageReportText(StoreDamageReport::TakeUntold()).contains(copy));
            QVERIFY(AppStartup::DamageReportText(StoreDamageReport::TakeUntold()).isEmpty()); // told once
        }
    }

    // A save killed after making the settings' lock but before naming itself in it: the start
    // removes that lock (else every save of the settings waits 30 s); a lock held by a live
    // process stays.
    void deadSaveLockIsClearedAtStart()
    {
        AppTree tree;
        QVERIFY(tree.write("Organization/Config.ini", "[Login]\nFirst=false\n"));
        const QString lock = tree.path("Organization/Config.ini.lock");
        // An empty lock file names no process, so CheckConfig is expected to treat it as left by a
        // dead save and delete it.
        QVERIFY(tree.write("Organization/Config.ini.lock", QByteArray()));
        QVERIFY(AppStartup::CheckConfig(tree.path("Organization")));
        QVERIFY(!QFileInfo::exists(lock));

        QLockFile held(lock);
        // tryLock(0) returns at once; this process now owns the lock, so it is live and
        // CheckConfig must keep it.
        QVERIFY(held.tryLock(0));
        QVERIFY(AppStartup::CheckConfig(tree.path("Organization")));
        QVERIFY(QFileInfo::exists(lock));
        held.unlock();
    }

    void configPipeIsMovedAside()
    {
        StoreDamageReport::Clear();
        AppTree tree;
        tree.mkdir("Organization");
        // mkfifo makes a named pipe where Config.ini should be; opening it for reading would wait
        // for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path("Organization/Config.ini")).constData(), 0600), 0);
        QVERIFY(!AppStartup::CheckConfig(tree.path("Organization")));
        // In its place a file that names the installation's language and skin, as installed.
        const QString config = tree.path("Organization/Config.ini");
        QVERIFY(QFileInfo(config).isFile());
        // The replacement must match the installed Config.ini from the source tree for the
        // language and skin keys.
        QSettings installed(QStringLiteral(KORVEL_SOURCE_DIR "/resources/Organization/Config.ini"),
                            QSettings::IniFormat);
        for (const QString key : {"System/Language", "style/style"}) {
            QVERIFY(!installed.value(key).toString().isEmpty());
            QCOMPARE(Value(config, key), installed.value(key).toString());
        }
        // The pipe itself gets one report entry under the same .damaged name a damaged file would
        // get.
        QCOMPARE(StoreDamageReport::Entries().size(), 1);
        QCOMPARE(StoreDamageReport::Entries().first().copy, tree.path("Organization/Config.ini.damaged"));
        QVERIFY(!AppStartup::IsFirstRun(tree.path("Organization"))); // reads without blocking
    }

    // A settings file moved aside whose new file cannot be written (here no temporary folder to
    // make it in: TMPDIR names a file) is told so, beside the copy.
    void aNewConfigThatCannotBeWrittenIsTold()
    {
        StoreDamageReport::Clear();
        AppTree tree;
        tree.mkdir("Organization");
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path("Organization/Config.ini")).constData(), 0600), 0);
        QVERIFY(tree.write("not-a-folder", "x"));
        const QByteArray tmp = qgetenv("TMPDIR");
        // Pointing TMPDIR at a plain file makes creating the temporary file for the new Config.ini
        // fail.
        qputenv("TMPDIR", QFile::encodeName(tree.path("not-a-folder")));
        const bool read = AppStartup::CheckConfig(tree.path("Organization"));
        // TMPDIR is restored before any QVERIFY, since a failing check returns at once and would
        // leave it broken for later tests; an unset variable is unset again rather than set empty.
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
        QVERIFY(!read);
        // With no new file written, nothing stands at Config.ini afterwards.
        QVERIFY(!QFileInfo::exists(tree.path("Organization/Config.ini")));
        const QString copy = tree.path("Organization/Config.ini.damaged");
        const QString told = AppStartup::DamageReportText(StoreDamageReport::TakeUntold());
        QVERIFY2(told.contains(copy), qPrintable(told));
        QVERIFY2(told.contains(tree.path("Organization/Config.ini")
                               + " was moved aside, and no new one could be written in its place"),
                 qPrintable(told));
    }

    void metaTypesTravelQueued()
    {
        // Both each type and its reference form must be known by name; a queued connection copies
        // its arguments through the meta-type system.
        RegisterAppMetaTypes();
        for (const char *name :
             {"Inner_Msg_t", "Inner_Msg_t&", "VG_Record_Result_Info", "VG_Record_Result_Info&", "LOGININFO",
              "LOGININFO&", "VG_NET_CONFIGURE", "VG_NET_CONFIGURE&", "VG_CONFIG_NET_COMMON", "VG_CONFIG_NET_COMMON&"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

        Receiver receiver;
        Sender sender;
        QThread thread;
        sender.moveToThread(&thread);
        connect(&sender, &Sender::send, &receiver, &Receiver::take, Qt::QueuedConnection);
        thread.start();
        // The lambda runs on the worker thread's event loop, so the emit happens there and the
        // slot call is queued back to this thread.
        QMetaObject::invokeMethod(&sender, [&sender] {
            LOGININFO info{};
            info.nPort = 8000;
            qstrncpy(info.szUserName, "operator", sizeof info.szUserName);
            emit sender.send(info);
        });
        // QTRY_COMPARE spins this thread's event loop while polling, which is what delivers the
        // queued take(); 60 s leaves room on slow machines.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.port, 8000, 60000);
        QCOMPARE(receiver.name, QByteArray("operator"));
        // The worker thread is stopped and joined before sender and thread go out of scope.
        thread.quit();
        QVERIFY(thread.wait(60000));
    }

    // The installed tree asks for the first-run set-up; closed, it ends the program with 0.
    void installedTreeStartsAndEndsCleanly()
    {
        // r.all() is printed on failure so the whole log and console output appear in the test
        // report.
        const ProgramRun r = RunProgram(kProgram);
        QVERIFY2(r.exitCode == 0, r.all().constData());
        QVERIFY2(r.log.contains(", first run"), r.all().constData());
        QVERIFY2(r.log.contains("Korvel VMS: data \"" KORVEL_TREE "/Organization\""), r.all().constData());
        QVERIFY2(r.log.contains("/Language/English.ini\""), r.all().constData());
        // A zero-length style sheet would mean the Qss file was not found or not read.
        QVERIFY2(!r.log.contains("style sheet 0 characters"), r.all().constData());
    }

    // The program's diagnostics go to its log file; the console it was started from stays quiet.
    void consoleStaysQuiet()
    {
        const ProgramRun r = RunProgram(kProgram);
        QVERIFY2(r.exitCode == 0, r.all().constData());
        QVERIFY2(r.log.contains("Korvel VMS: data"), r.all().constData());
        QVERIFY2(r.out.isEmpty(), r.all().constData());
        QVERIFY2(r.err.isEmpty(), r.all().constData());
    }

    void readsItsOwnTreeBesideTheProgram()
    {
        // A copy of the program in a tree of its own: skin 2, another language, login instead of first run.
        AppTree tree;
        // The copy is given owner read, write and execute so it can run from the scratch tree.
        QVERIFY(QFile::copy(kProgram, tree.path("bin/Korvel VMS")));
        QVERIFY(
            QFile::setPermissions(tree.path("bin/Korvel VMS"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // First=True is not the exact "true", so this copy shows the login rather than the
        // first-run set-up; style=2 is expected to pick ResourcesWhite, and Language=Testish picks
        // t.ini through its [Info] entry.
        QVERIFY(tree.write("Organization/Config.ini",
                           "[Login]\nFirst=True\n[System]\nLanguage=Testish\n[style]\nstyle=2\n"));
        QVERIFY(tree.write("Language/t.ini", "[Info]\nLanguage=Testish\n[String]\nk=v\n"));
        QVERIFY(tree.write("ResourcesWhite/Qss/mystylesheet.qss", "QWidget { image: url(.*?/x.png); }"));
        const ProgramRun r = RunProgram(tree.path("bin/Korvel VMS"));
        QVERIFY2(r.exitCode == 0, r.all().constData()); // the login dialog, closed
        QVERIFY2(r.log.contains("/Language/t.ini\""), r.all().constData());
        // The expected length is that of the sheet after ".*?" becomes this tree's ResourcesWhite
        // path, so it depends on where AppTree placed the tree.
        const int expected = QString("QWidget { image: url(%1/x.png); }").arg(tree.path("ResourcesWhite")).size();
        QVERIFY2(r.log.contains(QString("style sheet %1 characters, login").arg(expected).toUtf8()),
                 r.all().constData());
        // No Test.dmp may be left beside the copied program.
        QVERIFY(!QFile::exists(tree.path("bin/Test.dmp")));
    }
};

QTEST_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
