#include <QtTest>

#include "StartTree.h"

// Damaged stores met by the program's own start: no record is lost without a kept copy that the
// operator is told of, and nothing crashes or hangs.
namespace {
const QStringList kStores = {"Organization/Config.ini",   "Organization/data.xml",     "Organization/alarmlink.xml",
                             "Organization/userinfo.xml", "Organization/roleinfo.xml", "Organization/userlist.xml",
                             "bin/SDK/SDKInfo.xml"};
const int kDeep = 100000;

// Before the k-th element of the text (1 = the first after the declaration).
QByteArray beforeElement(QByteArray text, int k, const QByteArray &insert)
{
    int at = -1;
    for (int i = 0; i < text.size() - 1 && k > 0; ++i) {
        if (text.at(i) == '<' && (std::isalpha(static_cast<unsigned char>(text.at(i + 1))))) {
            at = i;
            --k;
        }
    }
    return text.insert(at, insert);
}

QByteArray garbage()
{
    QByteArray bytes;
    quint32 x = 2463534242u;
    for (int i = 0; i < 600; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(char(x & 0xff));
    }
    return bytes;
}

QByteArray soundOf(const StartTree &tree, const QString &file)
{
    return tree.read(file);
}
} // namespace

class TestStoresAtStart : public QObject
{
    Q_OBJECT

    // Whether the run ended as a start ends, without a sanitizer report.
    static void verifyCleanRun(const StartRun &r)
    {
        QVERIFY2(r.finished, "the start hung");
        QVERIFY2(!r.crashed, r.output.constData());
        QVERIFY2(!r.output.contains("AddressSanitizer") && !r.output.contains("runtime error"), r.output.constData());
        QVERIFY2(r.exitCode == 0 || r.exitCode == StartTree::kMainWindowClosed, r.output.constData());
    }

    // A sound installation with `text` in `file`, started up to its main window, which closes.
    static void runToTheMainWindow(StartTree &tree, const QString &file, const QByteArray &text, StartRun *r)
    {
        tree.writeSound();
        QVERIFY(tree.write(file, text));
        *r = tree.run();
        verifyCleanRun(*r);
        if (!QTest::currentTestFailed())
            QCOMPARE(r->exitCode, StartTree::kMainWindowClosed);
    }

private slots:
    void damagedStores_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<bool>("damaged"); // must be kept and told (a store the start reads)

        StartTree sound;
        sound.writeSound();
        for (const QString &file : kStores) {
            const QByteArray b = soundOf(sound, file);
            const QByteArray name = QFileInfo(file).fileName().toLatin1();
            // The role store is not read at start: it only must not lose anything.
            const bool read = !file.endsWith("roleinfo.xml");
            auto row = [&](const char *variant, const QByteArray &text, bool damaged) {
                QTest::newRow(name + ": " + variant) << file << text << false << (damaged && read);
            };
            // A pipe in place of the user store ends at the login, which says the file is missing.
            QTest::newRow(name + ": a pipe")
                << file << QByteArray() << true << (read && !file.endsWith("userinfo.xml"));
            row("binary garbage", garbage(), true);
            row("NUL bytes after the end", b + QByteArray(3, '\0'), true);
            if (file.endsWith(".ini")) {
                row("cut in the middle", b.left(b.size() / 2), false);
                row("a section never closed", "[Login\n" + b, true);
                continue;
            }
            row("cut in the middle", b.left(b.size() / 2), true);
            row("cut one byte short", b.left(b.trimmed().size() - 1), true);
            row("stray bytes between top-level elements", beforeElement(b, 1, "}\x01~"), true);
            row("stray bytes inside an element", beforeElement(b, 3, "}\x01~"), false);
            row("stray bytes after the end", b + "}\x02", true);
            const int inner = b.lastIndexOf("</");
            row("deep nesting in elements", QByteArray(b).insert(inner, QByteArray("<a>").repeated(kDeep)), true);
            row("deep nesting in text", QByteArray(b).insert(inner, QByteArray("<a>/>").repeated(kDeep)), true);
            row("deep nesting in attributes", QByteArray(b).insert(inner, QByteArray("<a x=\"/>\">").repeated(kDeep)),
                true);
        }
    }

    void damagedStores()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, pipe);
        QFETCH(bool, damaged);
        StartTree tree;
        tree.writeSound();
        QMap<QString, QByteArray> before;
        for (const QString &store : kStores)
            before[store] = tree.read(store);
        QVERIFY(pipe ? tree.makePipe(file) : tree.write(file, text));

        const StartRun r = tree.run();
        verifyCleanRun(r);

        // Every copy kept is told, by its name.
        const QStringList copies = tree.copiesOf(file);
        for (const QString &copy : copies)
            QVERIFY2(r.output.contains(copy.toUtf8()), qPrintable(copy + " was not told:\n" + r.output));
        if (damaged)
            QVERIFY2(r.output.contains(tree.path(file).toUtf8()), qPrintable("the damage was not told:\n" + r.output));
        if (!pipe) {
            bool kept = false;
            for (const QString &copy : copies)
                kept = kept || tree.read(QFileInfo(file).path() + "/" + copy) == text;
            QVERIFY2(kept || tree.read(file) == text, "the damaged file was replaced without a copy");
            // The adapter list is only read: it needs no copy.
            if (damaged && !file.endsWith("SDKInfo.xml"))
                QVERIFY2(kept, qPrintable("no copy of the damaged file:\n" + r.output));
        }
        // The sound stores are left as they were (the settings are written by the login).
        for (const QString &store : kStores) {
            if (store != file && !store.endsWith(".ini"))
                QVERIFY2(tree.read(store) == before[store], qPrintable(store + " changed"));
        }
    }

    // A sound installation, devices of group -1 included, starts and ends without a store written.
    void soundStartWritesNothing()
    {
        StartTree tree;
        tree.writeSound();
        QMap<QString, QByteArray> before;
        for (const QString &store : kStores)
            before[store] = tree.read(store);
        const StartRun r = tree.run();
        verifyCleanRun(r);
        QCOMPARE(r.exitCode, StartTree::kMainWindowClosed);
        QVERIFY2(!r.output.contains("CInformation"), r.output.constData()); // nothing to tell
        for (const QString &store : kStores) {
            if (!store.endsWith(".ini"))
                QVERIFY2(tree.read(store) == before[store], qPrintable(store + " was written"));
        }
    }

    // Well-formed stores read at start: ids at the ends of their range are taken as they are;
    // records the stores cannot take (a record without an attribute, a number beyond 32 bits, an
    // id given twice, more periods than a day's slots) keep a copy of the file, which is told.
    // Nothing is written over the file.
    void wellFormedStoresAtStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("data.xml at the top")
            << "Organization/data.xml" << StartTree::dataXml("2147483647", "-1") << false;
        QTest::newRow("data.xml past the top")
            << "Organization/data.xml" << StartTree::dataXml("4294967296", "2147483647") << false;
        QTest::newRow("user store at the top")
            << "Organization/userinfo.xml" << StartTree::userInfo("2147483647") << false;
        QTest::newRow("role store at the top")
            << "Organization/roleinfo.xml" << StartTree::roleInfo("2147483647") << false;
        QTest::newRow("account list at the top")
            << "Organization/userlist.xml" << StartTree::userList("2147483647") << false;
        QTest::newRow("account list past the top")
            << "Organization/userlist.xml" << StartTree::userList("4294967295") << false;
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
            << "Organization/backup.xml" << declaration + nameless << true;
        QTest::newRow("record plan: eight periods in a day")
            << "Organization/backupPeriod.xml"
            << declaration + "<BackupManager><Weeks><Week WeekNo=\"3\">" + eight + "</Week></Weeks></BackupManager>\n"
            << true;
        QTest::newRow("alarm links: a device beyond 32 bits")
            << "Organization/alarmlink.xml" << declaration + wide << true;
        QTest::newRow("tour plans: 44 and 300") << "Organization/MonitorScheme.xml" << declaration + plans << true;
        QTest::newRow("account list: one id twice") << "Organization/userlist.xml" << declaration + twice << true;
    }
    void wellFormedStoresAtStart()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, kept);
        StartTree tree;
        StartRun r;
        runToTheMainWindow(tree, file, text, &r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(tree.read(file), text);
        const QString name = QFileInfo(file).fileName();
        QCOMPARE(tree.copiesOf(file), kept ? QStringList{name + ".damaged"} : QStringList());
        if (kept) {
            QCOMPARE(tree.read(file + ".damaged"), text);
            QVERIFY2(r.output.contains(tree.path(file + ".damaged").toUtf8()), r.output.constData());
        }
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
        runToTheMainWindow(tree, file, text, &r);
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
        verifyCleanRun(tree.run());
        QVERIFY(tree.write(file, second));
        const StartRun r = tree.run();
        verifyCleanRun(r);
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
        verifyCleanRun(r);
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
        verifyCleanRun(r);
        QCOMPARE(r.exitCode, 0); // the login, closed
        QVERIFY2(r.output.contains("The user file is missing or damaged!"), r.output.constData());
        QVERIFY2(!r.output.contains("invalid user name or password"), r.output.constData());
    }
};

QTEST_GUILESS_MAIN(TestStoresAtStart)
#include "TestStoresAtStart.moc"
