#include <QtTest>

#include "DamagedStartFiles.h"

using namespace DamagedStartFiles;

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

    void idsAtTheEndsOfTheirRange_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("data.xml at the top") << "Organization/data.xml" << StartTree::dataXml("2147483647", "-1");
        QTest::newRow("data.xml past the top")
            << "Organization/data.xml" << StartTree::dataXml("4294967296", "2147483647");
        QTest::newRow("user store at the top") << "Organization/userinfo.xml" << StartTree::userInfo("2147483647");
        QTest::newRow("role store at the top") << "Organization/roleinfo.xml" << StartTree::roleInfo("2147483647");
        QTest::newRow("account list at the top") << "Organization/userlist.xml" << StartTree::userList("2147483647");
        QTest::newRow("account list past the top") << "Organization/userlist.xml" << StartTree::userList("4294967295");
    }
    void idsAtTheEndsOfTheirRange()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        StartTree tree;
        tree.writeSound();
        QVERIFY(tree.write(file, text));
        const StartRun r = tree.run();
        VerifyCleanRun(r);
        QCOMPARE(r.exitCode, StartTree::kMainWindowClosed);
        QCOMPARE(tree.read(file), text);
        QVERIFY(tree.copiesOf(file).isEmpty());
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
