#include <QtTest>

#include "DamagedStartFiles.h"

using namespace DamagedStartFiles;

// The files an installation in use adds to those of a fresh one (test_model_stores_at_start),
// damaged before the program's own start: saved views, tour plans, backup settings, the last run's
// pages and preview, the map and its picture. Nothing crashes or hangs, and no record is lost
// without a kept copy that the operator is told of.
class TestFilesInUseAtStart : public QObject
{
    Q_OBJECT
private slots:
    void damagedFiles_data() { AddRows(kFilesInUse, true); }
    void damagedFiles() { RunRow(true); }

    // The last run's pages (a live page) and preview come back, the map with its picture is
    // built, and nothing is told or written.
    void soundStartWritesNothing() { SoundStartWritesNothing(true); }

    // A map picture is read only from a regular file inside the map folder: a name or a link
    // leading out of it to a pipe neither blocks the start nor is followed.
    void mapPictureOutsideTheMapFolderIsNotRead_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("link");
        QTest::newRow("a name leading out") << QByteArray("../outside.png") << false;
        QTest::newRow("a link leading out") << QByteArray("link.png") << true;
    }
    void mapPictureOutsideTheMapFolderIsNotRead()
    {
        QFETCH(QByteArray, image);
        QFETCH(bool, link);
        StartTree tree;
        tree.writeSoundInUse();
        QVERIFY(tree.write("Organization/maps/map.info", StartTree::mapInfo(image)));
        QVERIFY(tree.makePipe("Organization/outside.png"));
        if (link)
            QVERIFY(QFile::link(tree.path("Organization/outside.png"), tree.path("Organization/maps/link.png")));
        const StartRun r = tree.run();
        VerifyCleanRun(r);
        QCOMPARE(r.exitCode, StartTree::kMainWindowClosed);
    }
};

QTEST_GUILESS_MAIN(TestFilesInUseAtStart)
#include "TestFilesInUseAtStart.moc"
