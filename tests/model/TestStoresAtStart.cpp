#include <QtTest>

#include "DamagedStartFiles.h"

using namespace DamagedStartFiles;

namespace {
// What the start does with a well-formed store: reads it whole; keeps a copy, tells it and writes
// the store again from what was read; keeps a copy, tells it and leaves the file as it is.
enum Kept { NOT_KEPT, TOLD_ONCE, KEPT_AS_IT_IS };

// A sound installation with `text` in `file`, started up to its main window, which closes.
void RunToTheMainWindow(StartTree &tree, const QString &file, const QByteArray &text, StartRun *r)
{
    tree.writeSound();
    QVERIFY(tree.write(file, text));
    *r = tree.run();
    VerifyCleanRun(*r);
    if (!QTest::currentTestFailed())
        QCOMPARE(r->exitCode, StartTree::kMainWindowClosed);
}

// After a start that read `file` in part (`first`): its copy holds `text` and was told, and the
// file was written again from what was read, so that a second start reads every store whole and
// tells nothing, and the copy stays as it was.
void VerifyToldOnce(const StartTree &tree, const QString &file, const QByteArray &text, const StartRun &first)
{
    const QString name = QFileInfo(file).fileName();
    QCOMPARE(tree.copiesOf(file), QStringList{name + ".damaged"});
    QCOMPARE(tree.read(file + ".damaged"), text);
    QVERIFY2(first.output.contains(tree.path(file + ".damaged").toUtf8()), first.output.constData());
    QVERIFY2(!first.output.contains("could not be written again"), first.output.constData());
    const QByteArray rewritten = tree.read(file);
    QVERIFY2(rewritten != text, "the store was not written again");
    const StartRun second = tree.run();
    VerifyCleanRun(second);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(second.exitCode, StartTree::kMainWindowClosed);
    QVERIFY2(!second.output.contains("CInformation"), second.output.constData()); // nothing to tell
    QCOMPARE(tree.copiesOf(file), QStringList{name + ".damaged"});
    QCOMPARE(tree.read(file + ".damaged"), text);
    QCOMPARE(tree.read(file), rewritten);
}
} // namespace

// Damaged stores met by the program's own start: no record is lost without a kept copy that the
// operator is told of, and nothing crashes or hangs. The files an installation in use adds are in
// test_model_files_in_use_at_start.
class TestStoresAtStart : public QObject
{
    Q_OBJECT

private slots:
    void damagedStores_data() { AddRows(kStores, false); }
    void damagedStores() { RunRow(false); }

    // A sound installation, devices of group -1 included, starts and ends without a store written.
    void soundStartWritesNothing() { SoundStartWritesNothing(false); }

    // Well-formed stores read at start: ids at the ends of their range are taken as they are, and
    // nothing is written over the file; records the stores cannot take (a record without an
    // attribute, a number beyond 32 bits, an id given twice) keep a copy of the file, which is told
    // once: the file is written again from what was read. More periods than a day's slots keep a
    // copy too, but the record program follows them all: the file stays until the page saves it.
    void wellFormedStoresAtStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kept"); // Kept
        QTest::newRow("data.xml at the top")
            << "Organization/data.xml" << StartTree::dataXml("2147483647", "-1") << int(NOT_KEPT);
        QTest::newRow("data.xml past the top")
            << "Organization/data.xml" << StartTree::dataXml("4294967296", "2147483647") << int(NOT_KEPT);
        QTest::newRow("user store at the top")
            << "Organization/userinfo.xml" << StartTree::userInfo("2147483647") << int(NOT_KEPT);
        QTest::newRow("role store at the top")
            << "Organization/roleinfo.xml" << StartTree::roleInfo("2147483647") << int(NOT_KEPT);
        QTest::newRow("account list at the top")
            << "Organization/userlist.xml" << StartTree::userList("2147483647") << int(NOT_KEPT);
        QTest::newRow("account list past the top")
            << "Organization/userlist.xml" << StartTree::userList("4294967295") << int(NOT_KEPT);
        const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
        const QByteArray nameless = "<BackupManager><ChannelS><Channel DevID=\"7\" ChannelNo=\"0\" channeltype=\"2\" />"
                                    "<Channel DevID=\"7\" ChannelNo=\"1\" Name=\"Channel1\" channeltype=\"2\" />"
                                    "</ChannelS></BackupManager>\n";
        QByteArray eight;
        for (int i = 0; i < 8; ++i)
            eight += "<Period Status=\"2\" StartTime=\"" + QByteArray::number(i * 100) + "\" EndTime=\""
                + QByteArray::number(i * 100 + 50) + "\" type=\"4\" />";
        const QByteArray wide = "<AlarmLink><AlarmDevice DevID=\"99999999999\" Channel=\"0\" ChannelType=\"0\" />"
                                "<AlarmDevice DevID=\"8\" Channel=\"1\" ChannelType=\"0\" /></AlarmLink>\n";
        const QByteArray plans = "<MonitorScheme><Plans idCreator=\"44\"><Plan idPlan=\"44\" name=\"a\" />"
                                 "<Plan idPlan=\"300\" name=\"b\" /></Plans></MonitorScheme>\n";
        const QByteArray twice = "<Userinfo><GlobalID ID=\"3\" /><User UserID=\"1\" UserName=\"ann\" />"
                                 "<User UserID=\"1\" UserName=\"bob\" /></Userinfo>\n";
        QTest::newRow("record channels: one without a name")
            << "Organization/backup.xml" << declaration + nameless << int(TOLD_ONCE);
        QTest::newRow("record plan: eight periods in a day")
            << "Organization/backupPeriod.xml"
            << declaration + "<BackupManager><Weeks><Week WeekNo=\"3\">" + eight + "</Week></Weeks></BackupManager>\n"
            << int(KEPT_AS_IT_IS);
        QTest::newRow("alarm links: a device beyond 32 bits")
            << "Organization/alarmlink.xml" << declaration + wide << int(TOLD_ONCE);
        QTest::newRow("tour plans: 44 and 300")
            << "Organization/MonitorScheme.xml" << declaration + plans << int(TOLD_ONCE);
        QTest::newRow("account list: one id twice")
            << "Organization/userlist.xml" << declaration + twice << int(TOLD_ONCE);
    }
    void wellFormedStoresAtStart()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(int, kept);
        StartTree tree;
        StartRun r;
        RunToTheMainWindow(tree, file, text, &r);
        if (QTest::currentTestFailed())
            return;
        if (kept == TOLD_ONCE) {
            VerifyToldOnce(tree, file, text, r);
            return;
        }
        QCOMPARE(tree.read(file), text);
        const QString name = QFileInfo(file).fileName();
        QCOMPARE(tree.copiesOf(file), kept == KEPT_AS_IT_IS ? QStringList{name + ".damaged"} : QStringList());
        if (kept == KEPT_AS_IT_IS) {
            QCOMPARE(tree.read(file + ".damaged"), text);
            QVERIFY2(r.output.contains(tree.path(file + ".damaged").toUtf8()), r.output.constData());
        }
    }

    // A damaged store that the start reads in part (its text cut in the middle) is told once, with
    // how many of its records were kept: the start keeps a copy and writes the store again from
    // what was read, and the next start tells nothing. The map's store too, which the e-map
    // dialog reads as the main window is made.
    void aDamagedStoreReadInPartIsToldOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kept");        // the records the store kept of the first half
        QTest::addColumn<QByteArray>("held"); // what the store holds again after the first start
        QTest::newRow("data.xml") << "Organization/data.xml" << 3 << QByteArray("DevName=\"dev7\"");
        QTest::newRow("alarmlink.xml") << "Organization/alarmlink.xml" << 0 << QByteArray("<AlarmLink");
        // The account list takes no part of a damaged file.
        QTest::newRow("userlist.xml") << "Organization/userlist.xml" << 0 << QByteArray("<Userinfo>");
        QTest::newRow("MonitorScheme.xml") << "Organization/MonitorScheme.xml" << 1 << QByteArray("name=\"rounds\"");
        QTest::newRow("backup.xml") << "Organization/backup.xml" << 0 << QByteArray("<BackupManager>");
        QTest::newRow("backupPeriod.xml") << "Organization/backupPeriod.xml" << 0 << QByteArray("<BackupManager>");
        // The saved views take no part of a damaged file either.
        QTest::newRow("viewinfo.xml") << "Organization/viewinfo.xml" << 0 << QByteArray("<ViewInfo>");
        QTest::newRow("maps/map.info") << "Organization/maps/map.info" << 1 << QByteArray("image=\"plan.png\"");
    }
    void aDamagedStoreReadInPartIsToldOnce()
    {
        QFETCH(QString, file);
        QFETCH(int, kept);
        QFETCH(QByteArray, held);
        StartTree tree;
        tree.writeSoundInUse();
        const QByteArray sound = tree.read(file);
        const QByteArray text = sound.left(sound.size() / 2);
        QVERIFY(tree.write(file, text));
        const StartRun r = tree.run();
        VerifyCleanRun(r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, StartTree::kMainWindowClosed);
        // Words the language's text and its bare key both hold: the tree has no language files.
        const QByteArray path = tree.path(file).toUtf8(), copy = tree.path(file + ".damaged").toUtf8();
        QByteArrayList told = {path + " could not be read; what it held was kept as " + copy};
        if (kept > 0)
            told = {path + " was read in part: "
                        + (kept == 1 ? "1 record was" : QByteArray::number(kept) + " records were") + " kept",
                    "; the rest are in " + copy};
        for (const QByteArray &words : told)
            QVERIFY2(r.output.contains(words), r.output.constData());
        VerifyToldOnce(tree, file, text, r);
        const QByteArray now = tree.read(file);
        QVERIFY2(now.contains(held), now.constData());
    }

    // A user store holding an id twice is renumbered at start, once a copy is kept and told; the
    // administrator still logs in.
    void userIdHeldTwiceIsRenumberedAtStart()
    {
        const QString file = "Organization/userinfo.xml";
        QByteArray text = StartTree::userInfo("2");
        text.replace("<User id=\"2\"", "<User id=\"1\"");
        StartTree tree;
        StartRun r;
        RunToTheMainWindow(tree, file, text, &r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(tree.copiesOf(file), QStringList{"userinfo.xml.damaged"});
        QCOMPARE(tree.read(file + ".damaged"), text);
        QVERIFY2(r.output.contains(tree.path(file + ".damaged").toUtf8()), r.output.constData());
        QByteArray renumbered = text;
        renumbered.replace("<MaxID value=\"2\"", "<MaxID value=\"3\"")
            .replace("<User id=\"1\" name=\"guard\"", "<User id=\"3\" name=\"guard\"");
        QCOMPARE(tree.read(file), renumbered);
    }

    // Each damage keeps its own copy: a second one never replaces what the first kept.
    void twoDamagesInARowKeepBothCopies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("devices") << "Organization/data.xml";
        QTest::newRow("alarm links") << "Organization/alarmlink.xml";
        QTest::newRow("account list") << "Organization/userlist.xml";
    }
    void twoDamagesInARowKeepBothCopies()
    {
        QFETCH(QString, file);
        StartTree tree;
        tree.writeSound();
        const QByteArray sound = tree.read(file);
        const QByteArray first = sound + "}first", second = sound.left(sound.size() / 2);
        QVERIFY(tree.write(file, first));
        VerifyCleanRun(tree.run());
        QVERIFY(tree.write(file, second));
        const StartRun r = tree.run();
        VerifyCleanRun(r);
        const QString name = QFileInfo(file).fileName();
        QCOMPARE(tree.copiesOf(file), QStringList({name + ".damaged", name + ".damaged-2"}));
        QCOMPARE(tree.read(file + ".damaged"), first);
        QCOMPARE(tree.read(file + ".damaged-2"), second);
        QVERIFY2(r.output.contains(tree.path(file + ".damaged-2").toUtf8()), r.output.constData());
        QVERIFY2(!r.output.contains(tree.path(file + ".damaged").toUtf8() + "\n"),
                 r.output.constData()); // told once, at its own start
    }

    // The adapter list is read from the program's folder after the start, never from the
    // working directory during static initialisation.
    void adapterListOfTheWorkingDirectoryIsNotRead()
    {
        StartTree tree;
        tree.writeSound();
        QTemporaryDir elsewhere;
        QDir(elsewhere.path()).mkpath("SDK");
        QFile hostile(elsewhere.path() + "/SDK/SDKInfo.xml");
        QVERIFY(hostile.open(QIODevice::WriteOnly));
        hostile.write("<NetSDK>" + QByteArray("<a x=\"/>\">").repeated(kDeep));
        hostile.close();
        const StartRun r = tree.run(elsewhere.path());
        VerifyCleanRun(r);
        QCOMPARE(r.exitCode, StartTree::kMainWindowClosed);
        QVERIFY2(!r.output.contains("SDKInfo"), r.output.constData());
    }

    void missingOrEmptyUserStoreIsNamed_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }
    void missingOrEmptyUserStoreIsNamed()
    {
        QFETCH(bool, present);
        StartTree tree;
        tree.writeSound();
        QFile::remove(tree.path("Organization/userinfo.xml"));
        if (present)
            QVERIFY(tree.write("Organization/userinfo.xml", ""));
        const StartRun r = tree.run();
        VerifyCleanRun(r);
        QCOMPARE(r.exitCode, 0); // the login, closed
        QVERIFY2(r.output.contains("The user file is missing or damaged!"), r.output.constData());
        QVERIFY2(!r.output.contains("invalid user name or password"), r.output.constData());
    }
};

QTEST_GUILESS_MAIN(TestStoresAtStart)
#include "TestStoresAtStart.moc"
