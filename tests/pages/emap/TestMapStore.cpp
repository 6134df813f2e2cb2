// "map.info": what is written reads back whole and in the file's own form, ids and spot keys keep
// their rules, and a damaged or hand-made file loads what is sound without losing the rest.
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include "app/StoreDamageReport.h"
#include "model/LoweredSizeBound.h"
#include "model/StoreResult.h"
#include "pages/emap/CMapStore.h"

namespace {

// Makes the parent folders and truncates, so a row can overwrite what an earlier step wrote; true
// only if every byte went out.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A 40 x 30 picture of one colour encoded as PNG in memory; the tests compare two encodings of the
// same colour byte for byte.
QByteArray pngOf(Qt::GlobalColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An empty array when the file cannot be opened, so a missing file differs from any written
// content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "?" stands for an element without an id, so such an element still shows in the list.
QStringList ids(const QList<TiXmlElement *> &elements)
{
    QStringList out;
    for (const TiXmlElement *e : elements)
        out << QString::fromUtf8(e->Attribute("id") ? e->Attribute("id") : "?");
    return out;
}

// "IDEV 7/1/2 @30,40" or "IIMG 10002 'name' @5,6", in file order.
QStringList spotTexts(TiXmlElement *scene, QStringList *skipped = nullptr)
{
    QStringList out;
    // skipped, when given, receives what Spots could not use.
    for (const MapSpot &s : CMapStore::Spots(scene, skipped)) {
        if (s.kind == MapSpot::DEVICE)
            out << QStringLiteral("IDEV %1/%2/%3 @%4,%5")
                       .arg(s.id)
                       .arg(s.channelType)
                       .arg(s.channel)
                       .arg(s.posx)
                       .arg(s.posy);
        else
            out << QStringLiteral("IIMG %1 '%2' @%3,%4").arg(s.id).arg(s.name).arg(s.posx).arg(s.posy);
    }
    return out;
}

// A well-formed file: GlobalID equal to the highest picture id 10003, three pictures, and map
// 10001 holding one device spot and one link to 10002; the damage rows cut or alter this text.
const QByteArray kSound = "<EMAPDATA>\n"
                          "    <GlobalID id=\"10003\" />\n"
                          "    <IMGINFO>\n"
                          "        <IMG id=\"10001\" name=\"Hall\" image=\"hall.png\" desc=\"\" parentid=\"0\" />\n"
                          "        <IMG id=\"10002\" name=\"Yard\" image=\"yard.png\" desc=\"d\" parentid=\"0\" />\n"
                          "        <IMG id=\"10003\" name=\"Roof\" image=\"roof.png\" desc=\"\" parentid=\"0\" />\n"
                          "    </IMGINFO>\n"
                          "    <MAPINFO>\n"
                          "        <SCENE id=\"10001\">\n"
                          "            <IDEV id=\"4\" channel=\"0\" channelType=\"1\" posx=\"10\" posy=\"20\" />\n"
                          "            <IIMG id=\"10002\" posx=\"30\" posy=\"40\" name=\"Yard\" />\n"
                          "        </SCENE>\n"
                          "    </MAPINFO>\n"
                          "</EMAPDATA>\n";

} // namespace

class TestMapStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers the data folders, one per test function or row.
    int m_n = 0;
    QString m_data; // a fresh data directory per test function or row

    // The file every store of m_data reads and writes.
    QString mapFile() const { return m_data + "/maps/map.info"; }

private slots:
    // Runs before each test function and each data row: a new data folder, so no row sees
    // another's map.info, and an empty damage report, so Entries() counts only this row's damage.
    void init()
    {
        m_data = m_dir.path() + QStringLiteral("/data%1").arg(++m_n);
        QVERIFY(QDir().mkpath(m_data));
        StoreDamageReport::Clear();
    }

    void firstPictureWithoutFile()
    {
        CMapStore store(m_data);
        // With no file, Load gives an empty skeleton instead of a failure.
        QCOMPARE(int(store.Load()), int(CMapStore::SKELETON));
        QVERIFY(store.Pictures().isEmpty());
        QVERIFY(store.Scenes().isEmpty());
        QVERIFY(!QFileInfo::exists(m_data + "/maps")); // nothing is written before Save

        QVERIFY(store.AddPicture("Hall", "hall.png", ""));
        // No picture was copied, so the "maps" folder is still missing: Save makes it.
        QCOMPARE(store.Save(), int(STORE_OK));
        // Four-space indentation, each element on its own line, the GlobalID holding the last id
        // given (10001) and an empty MAPINFO closed in place.
        QCOMPARE(readFile(mapFile()),
                 QByteArray("<EMAPDATA>\n"
                            "    <GlobalID id=\"10001\" />\n"
                            "    <IMGINFO>\n"
                            "        <IMG id=\"10001\" name=\"Hall\" image=\"hall.png\" desc=\"\" parentid=\"0\" />\n"
                            "    </IMGINFO>\n"
                            "    <MAPINFO />\n"
                            "</EMAPDATA>\n"));
    }

    void roundTrip()
    {
        // Quotes, ampersand, angle brackets, a tab and non-ASCII text must come back unchanged
        // through the file's escaping.
        const QString name = QString::fromUtf8("Étage 2 \"Nord\" <&> 北楼 'x'");
        const QString desc = QString::fromUtf8("Zone & <entrée>\tдвор");
        CMapStore store(m_data);
        store.Load();
        TiXmlElement *a = store.AddPicture(name, QString::fromUtf8("plan é.png"), desc);
        TiXmlElement *b = store.AddPicture("B&B", "b.jpg", "");
        TiXmlElement *scene = store.AddScene(10001);
        // AddDeviceSpot takes channel before channel type; spotTexts prints type before channel,
        // so this reads back as "4294967295/1/511": the highest 32-bit id with the highest
        // channel.
        QVERIFY(store.AddDeviceSpot(scene, 4294967295ll, 511, 1, QPoint(100, 200)));
        QVERIFY(store.AddLinkSpot(scene, b, QPoint(-3, 7)));
        QVERIFY(store.AddDeviceSpot(scene, 12, 3, 0, QPoint(5, 6)));
        TiXmlElement *sceneB = store.AddScene(10002);
        QVERIFY(store.AddDeviceSpot(sceneB, 1, 0, 1, QPoint(0, 0)));
        QVERIFY(a);
        QCOMPARE(store.Save(), int(STORE_OK));

        CMapStore again(m_data);
        QCOMPARE(int(again.Load()), int(CMapStore::LOADED));
        QVERIFY(again.Problems().isEmpty());
        // Two pictures were given ids, 10001 and 10002, and the counter holds the last.
        QCOMPARE(again.Counter(), 10002);
        QCOMPARE(ids(again.Pictures()), QStringList({"10001", "10002"}));
        TiXmlElement *p = again.FindPicture(10001);
        QCOMPARE(QString::fromUtf8(p->Attribute("name")), name);
        QCOMPARE(QString::fromUtf8(p->Attribute("desc")), desc);
        // The image name is joined to the data folder's "maps" folder.
        QCOMPARE(again.PicturePath(p), m_data + QString::fromUtf8("/maps/plan é.png"));
        QCOMPARE(ids(again.Scenes()), QStringList({"10001", "10002"}));
        QCOMPARE(spotTexts(again.FindScene(10001)),
                 QStringList({"IDEV 4294967295/1/511 @100,200", "IIMG 10002 'B&B' @-3,7", "IDEV 12/0/3 @5,6"}));
        QCOMPARE(spotTexts(again.FindScene(10002)), QStringList({"IDEV 1/1/0 @0,0"}));
        // Written again unchanged, byte for byte.
        const QByteArray first = readFile(mapFile());
        QCOMPARE(again.Save(), int(STORE_OK));
        QCOMPARE(readFile(mapFile()), first);
    }

    void idsAreNeverGivenTwice()
    {
        CMapStore store(m_data);
        store.Load();
        for (int i = 0; i < 3; ++i)
            store.AddPicture(QString::number(i), "p.png", "");
        // Removing 10003 does not free its id: the next picture gets 10004.
        store.RemovePicture(store.FindPicture(10003));
        QCOMPARE(QString(store.AddPicture("d", "p.png", "")->Attribute("id")), QString("10004"));
        store.RemovePicture(store.FindPicture(10004));
        QCOMPARE(store.Save(), int(STORE_OK));
        // Load reads the saved file again; the counter saved as 10004 makes the next id 10005
        // though 10003 and 10004 are gone.
        store.Load();
        QCOMPARE(ids(store.Pictures()), QStringList({"10001", "10002"}));
        QCOMPARE(QString(store.AddPicture("e", "p.png", "")->Attribute("id")), QString("10005"));
    }

    void idsRunOutAtTheTop()
    {
        // GlobalID one below INT_MAX, so exactly one more id can be given.
        QVERIFY(writeFile(mapFile(), "<EMAPDATA><GlobalID id=\"2147483646\" /><IMGINFO /><MAPINFO /></EMAPDATA>"));
        CMapStore store(m_data);
        QCOMPARE(int(store.Load()), int(CMapStore::LOADED));
        // 2147483647 is INT_MAX: the last id a picture can get.
        QCOMPARE(QString(store.AddPicture("last", "p.png", "")->Attribute("id")), QString("2147483647"));
        // Past INT_MAX no id is given and no picture is added; the counter stays at INT_MAX and
        // only one picture exists.
        QVERIFY(!store.AddPicture("none", "p.png", ""));
        QCOMPARE(QString(store.GlobalId()->Attribute("id")), QString("2147483647"));
        QCOMPARE(store.Pictures().size(), 1);
    }

    void spotRules_data()
    {
        QTest::addColumn<QString>("first");  // "dev id type channel" or "link pictureId"
        QTest::addColumn<QString>("second"); // placed on the same map (10001)
        QTest::addColumn<bool>("placed");

        // Type 0 (alarm input) and type 1 (video) give channel 3 two keys.
        QTest::newRow("alarm input 3 beside video channel 3") << "dev 12 0 3"
                                                              << "dev 12 1 3" << true;
        QTest::newRow("same video channel twice") << "dev 12 1 3"
                                                  << "dev 12 1 3" << false;
        // A link's key is picture id * 1024 with type 0 and channel 0, the same key as alarm input
        // 0 of device 10002: 10002 * 1024 both times.
        QTest::newRow("link and alarm input 0 of device 10002") << "link 10002"
                                                                << "dev 10002 0 0" << false;
        QTest::newRow("same link twice") << "link 10002"
                                         << "link 10002" << false;
        // The map's own picture is 10001; map 10003 links to 10001, as set up below.
        QTest::newRow("link to the map itself") << "dev 1 1 0"
                                                << "link 10001" << false;
        QTest::newRow("link back to a map that links here") << "dev 1 1 0"
                                                            << "link 10003" << false;
        // 512 is beyond the highest channel, 511.
        QTest::newRow("channel beyond 511") << "dev 1 1 0"
                                            << "dev 1 1 512" << false;
        QTest::newRow("channel type 2") << "dev 1 1 0"
                                        << "dev 1 2 0" << false;
        QTest::newRow("device id beyond 32 bits") << "dev 1 1 0"
                                                  << "dev 4294967296 1 0" << false;
        // The highest key: 4294967295 * 1024 + 512 + 511 = 4,398,046,511,103.
        QTest::newRow("highest device id") << "dev 1 1 0"
                                           << "dev 4294967295 1 511" << true;
    }
    void spotRules()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, placed);
        CMapStore store(m_data);
        store.Load();
        // Three pictures, 10001 to 10003, so every picture id in the rows exists.
        for (int i = 0; i < 3; ++i)
            store.AddPicture(QString::number(i), "p.png", "");
        TiXmlElement *map = store.AddScene(10001);
        // Map 10003 links to map 10001.
        QVERIFY(store.AddLinkSpot(store.AddScene(10003), store.FindPicture(10001), QPoint(1, 1)));
        // "dev id type channel" is passed on in AddDeviceSpot's order, channel before type; "link
        // id" finds the picture to link to.
        auto place = [&](const QString &what) {
            const QStringList w = what.split(' ');
            if (w[0] == "link")
                return store.AddLinkSpot(map, store.FindPicture(w[1].toInt()), QPoint(9, 9));
            return store.AddDeviceSpot(map, w[1].toLongLong(), w[3].toInt(), w[2].toInt(), QPoint(9, 9));
        };
        QVERIFY(place(first));
        QCOMPARE(place(second) != nullptr, placed);
        QCOMPARE(CMapStore::Spots(map).size(), placed ? 2 : 1);
        // A key keeps the id above its low 10 bits, so shifting right by 10 gives the id back for
        // every spot placed.
        for (const MapSpot &s : CMapStore::Spots(map))
            QCOMPARE(s.Key() >> 10, s.id);
    }

    void movedSpotKeepsItsElement()
    {
        CMapStore store(m_data);
        store.Load();
        store.AddPicture("a", "a.png", "");
        TiXmlElement *map = store.AddScene(10001);
        TiXmlElement *spot = store.AddDeviceSpot(map, 7, 2, 1, QPoint(30, 40));
        store.AddDeviceSpot(map, 8, 0, 0, QPoint(1, 1));
        // The same element gets the new posx and posy and keeps its place before device 8 in the
        // file.
        CMapStore::MoveSpot(spot, QPoint(-5, 123456));
        QCOMPARE(store.Save(), int(STORE_OK));
        QVERIFY(readFile(mapFile()).contains(
            "<SCENE id=\"10001\">\n"
            "            <IDEV id=\"7\" channel=\"2\" channelType=\"1\" posx=\"-5\" posy=\"123456\" />\n"
            "            <IDEV id=\"8\""));
        // RemoveSpot takes the element out of the map.
        CMapStore::RemoveSpot(spot);
        QCOMPARE(spotTexts(map), QStringList({"IDEV 8/0/0 @1,1"}));
    }

    // A picture is copied under its own name once: a second of that name refers to the first's
    // file, which stays as it was. A source that is no picture, or is not there, is refused and
    // names nothing.
    void picturesAreCopiedOnce()
    {
        QVERIFY(writeFile(m_dir.path() + "/one/plan.png", pngOf(Qt::red)));
        QVERIFY(writeFile(m_dir.path() + "/two/plan.png", pngOf(Qt::blue)));
        QVERIFY(writeFile(m_dir.path() + "/three/drawing.png", "<svg/>"));
        // The store is not needed for a copy: CopyPicture works on the data folder and reports the
        // check, whether the file was copied, the name to use and any error.
        CMapStore::Copied first = CMapStore::CopyPicture(m_data, m_dir.path() + "/one/plan.png");
        QCOMPARE(first.check, CMapStore::PICTURE_TAKEN);
        QVERIFY(first.copied);
        QCOMPARE(first.name, QString("plan.png"));
        // The second plan.png names the first's file; the compare below shows its content is still
        // red.
        const CMapStore::Copied second = CMapStore::CopyPicture(m_data, m_dir.path() + "/two/plan.png");
        QVERIFY(second.copied);
        QCOMPARE(second.name, QString("plan.png"));
        QCOMPARE(readFile(m_data + "/maps/plan.png"), pngOf(Qt::red));
        const CMapStore::Copied gone = CMapStore::CopyPicture(m_data, m_dir.path() + "/none/gone.png");
        QCOMPARE(gone.check, CMapStore::PICTURE_MISSING);
        QVERIFY(!gone.copied);
        QVERIFY(gone.name.isEmpty());
        const CMapStore::Copied drawing = CMapStore::CopyPicture(m_data, m_dir.path() + "/three/drawing.png");
        QCOMPARE(drawing.check, CMapStore::PICTURE_NOT_ITS_KIND);
        QVERIFY(!drawing.copied);
        // Hidden files are listed too, so a leftover part of a copy would show here.
        QCOMPARE(QDir(m_data + "/maps").entryList(QDir::Files | QDir::Hidden), QStringList{"plan.png"});

        // A hand-written `image` never leads out of the map folder.
        CMapStore store(m_data);
        TiXmlElement *p = store.AddPicture("x", "../../etc/passwd", "");
        // Only the last part of the name is kept, under the map folder: m_data + "/maps/passwd".
        QCOMPARE(store.PicturePath(p), m_data + "/maps/passwd");
    }

    // A copy that cannot be written whole, is cancelled half-way, or whose source shrinks or grows
    // while it is copied is told and leaves nothing in the map folder: no picture of that name, no
    // part of one.
    void failedCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the disk takes no more") << "file size limit";
        QTest::newRow("cancelled half-way") << "cancel";
        QTest::newRow("no map folder can be made") << "maps is a file";
        QTest::newRow("the source shrinks half-way") << "shrink";
        QTest::newRow("the source grows half-way") << "grow";
    }
    void failedCopyLeavesNothing()
    {
        QFETCH(QString, how);
        // Two pieces of the copy at least.
        QImage noise(1200, 800, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate());
        const QString source = m_dir.filePath("big/plan.png");
        QDir().mkpath(m_dir.filePath("big"));
        QVERIFY(noise.save(source));
        // 2 << 20 is 2 MiB.
        QVERIFY(QFileInfo(source).size() > (2 << 20));
        if (how == "maps is a file")
            QVERIFY(writeFile(m_data + "/maps", "not a folder"));

        // Read by the copy while it runs; set from the progress callback.
        std::atomic<bool> cancelled{false};
        int progressed = 0;
        // Called after each piece with bytes done and the whole; done is never 0 and never beyond
        // whole.
        auto progress = [&](qint64 done, qint64 whole) {
            ++progressed;
            QVERIFY(done > 0 && done <= whole);
            if (how == "cancel")
                cancelled = true;
            // Once, after the first piece: what is left of the file, or more of it.
            if (how == "shrink" && progressed == 1)
                QVERIFY(QFile(source).resize(done + (512 << 10)));
            if (how == "grow" && progressed == 1) {
                QFile more(source);
                QVERIFY(more.open(QIODevice::Append) && more.write("more") == 4);
            }
        };
        // The earlier limit and SIGXFSZ handler are kept so both can be put back right after the
        // copy, before any check can end the test.
        rlimit was{};
        void (*handler)(int) = SIG_DFL;
        if (how == "file size limit") {
            // Writes past 1 MiB fail as on a full disk (EFBIG rather than a signal).
            handler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
            rlimit small = was;
            // 1 << 20 is 1 MiB, less than the picture, so the copy's writes fail part-way.
            small.rlim_cur = 1 << 20;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const CMapStore::Copied copied = CMapStore::CopyPicture(m_data, source, &cancelled, progress);
        if (how == "file size limit") {
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &was), 0);
            std::signal(SIGXFSZ, handler);
        }
        // The source was a picture, so the failure is in copied and error, not in the check.
        QCOMPARE(copied.check, CMapStore::PICTURE_TAKEN);
        QVERIFY(!copied.copied);
        QVERIFY(!copied.error.isEmpty());
        QVERIFY(copied.name.isEmpty());
        if (how == "cancel")
            QCOMPARE(progressed, 1);
        // Every kind of entry is listed, hidden and system ones too, so any part left behind fails
        // the check.
        const QStringList left =
            QDir(m_data + "/maps").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

    // The part of a copy that never ended (the program ended meanwhile) goes when a store of the
    // data folder is made; the part of a copy being written stays, and that copy ends whole.
    void partsOfCopiesThatNeverEndedGo_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("left by an earlier run") << false;
        QTest::newRow("being written") << true;
    }
    void partsOfCopiesThatNeverEndedGo()
    {
        QFETCH(bool, writing);
        const QString maps = m_data + "/maps/";
        QVERIFY(writeFile(maps + "plan.png", pngOf(Qt::red)));
        // A hidden file that is not part of a copy must survive the clearing.
        QVERIFY(writeFile(maps + ".notes", "kept"));
        // A part of a copy left behind, as the first row's name says.
        QVERIFY(writeFile(maps + ".hall.png.0badc0de.part", pngOf(Qt::blue).left(100)));
        const QString source = m_dir.filePath("chosen/yard.png");
        // A picture's header, then enough for three pieces of the copy.
        QVERIFY(writeFile(source, pngOf(Qt::green) + QByteArray(3 << 20, '\0')));
        QStringList during;
        // On the first progress with bytes done, a store of the same data folder is made while the
        // copy is still running and the folder's files are listed; a non-empty list stops it
        // happening twice.
        auto openStore = [&](qint64 done, qint64) {
            if (!during.isEmpty() || done == 0)
                return;
            CMapStore store(m_data);
            during = QDir(maps).entryList(QDir::Files | QDir::Hidden);
        };
        if (writing) {
            const CMapStore::Copied copied = CMapStore::CopyPicture(m_data, source, nullptr, openStore);
            QVERIFY2(copied.copied, qPrintable(copied.error));
            QCOMPARE(readFile(maps + "yard.png"), readFile(source));
            // The part of the running copy was in the folder when the store was made, and the copy
            // still ended whole.
            QCOMPARE(during.filter(".yard.png.").size(), 1);
        } else {
            CMapStore store(m_data);
        }
        const QStringList left = QDir(maps).entryList(QDir::Files | QDir::Hidden);
        // Either way no part is left, while the picture and the hidden file are kept.
        QVERIFY2(left.filter(".part").isEmpty(), qPrintable(left.join(", ")));
        QVERIFY(left.contains("plan.png") && left.contains(".notes"));
    }

    void saveFailureIsReported()
    {
        // "map.info" is a folder: nothing to read (and no blocking), nothing can be written.
        QVERIFY(QDir().mkpath(mapFile()));
        CMapStore store(m_data);
        // A folder where the file should be reads as nothing, giving the empty skeleton.
        QCOMPARE(int(store.Load()), int(CMapStore::SKELETON));
        store.AddPicture("a", "a.png", "");
        QCOMPARE(store.Save(), int(STORE_WRITE_FAILED));
        QVERIFY(!store.ErrorText().isEmpty());
        // The failed save leaves the folder in place.
        QVERIFY(QFileInfo(mapFile()).isDir());

        // "maps" itself is a file: the folder cannot be made.
        const QString other = m_data + "/other";
        QVERIFY(writeFile(other + "/maps", "not a folder"));
        CMapStore blocked(other);
        blocked.Load();
        QCOMPARE(blocked.Save(), int(STORE_WRITE_FAILED));
        // The save refuses to replace the file named "maps".
        QCOMPARE(readFile(other + "/maps"), QByteArray("not a folder"));
    }

    // A save the writer refuses, the file being larger than the start reads back, keeps the file and
    // says why, through the notice every store's failed saves take; the next save that is written
    // is told too.
    void aSaveTooLargeIsToldAsSuch()
    {
        CMapStore store(m_data);
        store.Load();
        store.AddPicture("a", "a.png", "");
        QCOMPARE(store.Save(), int(STORE_OK));
        const QByteArray before = readFile(mapFile());
        QList<int> told;
        // The listener receives each notice's trouble code; it captures told by reference, so it
        // is cleared below before told goes.
        CMapStore::SetSaveListener([&](int trouble, const QString &) { told << trouble; });
        {
            // For this block, saves larger than the first file plus 10 bytes are refused; twenty
            // pictures make the file far larger.
            const LoweredSizeBound bound(before.size() + 10);
            for (int i = 0; i < 20; ++i)
                store.AddPicture(QStringLiteral("plan %1").arg(i), QStringLiteral("plan%1.png").arg(i), "");
            QCOMPARE(store.Save(), int(STORE_WRITE_FAILED));
            QVERIFY2(store.ErrorText().contains("larger"), qPrintable(store.ErrorText()));
            // The file on disk is still the one written before.
            QCOMPARE(readFile(mapFile()), before);
        }
        // With the bound lifted the save is written, and that too is reported, as WRITTEN_AGAIN.
        QCOMPARE(store.Save(), int(STORE_OK));
        CMapStore::SetSaveListener(nullptr);
        QCOMPARE(told, (QList<int>{SaveTroubleNotice::TOO_LARGE, SaveTroubleNotice::WRITTEN_AGAIN}));
    }

    void fifoIsNotOpened()
    {
        QVERIFY(QDir().mkpath(m_data + "/maps"));
        QCOMPARE(::mkfifo(QFile::encodeName(mapFile()).constData(), 0600), 0);
        CMapStore store(m_data);
        // Load does not block on a pipe; it gives the empty skeleton.
        QCOMPARE(int(store.Load()), int(CMapStore::SKELETON));
        QVERIFY(store.Pictures().isEmpty());
    }

    void damagedFileKeepsWhatIsSound_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("spots"); // of map 10001; -1: no such map

        // LOADED_DAMAGED keeps something from the damaged file; SKELETON_DAMAGED means nothing
        // usable was found.
        const int damaged = CMapStore::LOADED_DAMAGED, nothing = CMapStore::SKELETON_DAMAGED;
        // Keeps the sound text up to and including the marker.
        auto cutAfter = [](const char *marker) { return kSound.left(kSound.indexOf(marker) + int(qstrlen(marker))); };
        const QStringList all = {"10001", "10002", "10003"};
        // Only Hall survives the cut, and the cut comes before MAPINFO, so there is no map 10001.
        QTest::newRow("cut after the first picture")
            << cutAfter("hall.png\" desc=\"\" parentid=\"0\" />") << damaged << QStringList({"10001"}) << -1;
        // An element the damage cut keeps the attributes read before it.
        QTest::newRow("cut inside an attribute")
            << cutAfter("name=\"Ya") << damaged << QStringList({"10001", "10002"}) << -1;
        // The device spot is whole, the link is cut inside its id, so map 10001 keeps one spot.
        QTest::newRow("cut inside a spot") << cutAfter("<IIMG id=\"100") << damaged << all << 1;
        // Everything is there except the root's end: three pictures and both spots.
        QTest::newRow("cut before the root closes") << cutAfter("</MAPINFO>") << damaged << all << 2;
        QTest::newRow("cut in the root's name") << QByteArray("<EMAP") << nothing << QStringList() << -1;
        QTest::newRow("stray bytes after the root") << kSound + "}x" << damaged << all << 2;
        // The NUL before the second IMG ends the readable text there: only Hall remains.
        QTest::newRow("NUL byte inside IMGINFO") << QByteArray(kSound).insert(kSound.indexOf("<IMG id=\"10002"), '\0')
                                                 << damaged << QStringList({"10001"}) << -1;
        QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\xff\xfe<\x01", 14) << nothing
                                        << QStringList() << -1;
        QByteArray deep = kSound;
        // 100,000 nested elements before the link: the device spot before them still loads, so map
        // 10001 has one spot.
        deep.insert(deep.indexOf("<IIMG"), QByteArray("<a>").repeated(100000));
        QTest::newRow("nested beyond any map") << deep << damaged << all << 1;
        QTest::newRow("another program's file")
            << QByteArray("<AlarmLink><AlarmSet /></AlarmLink>") << nothing << QStringList() << -1;
    }
    void damagedFileKeepsWhatIsSound()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QStringList, pictures);
        QFETCH(int, spots);
        QVERIFY(writeFile(mapFile(), text));
        CMapStore store(m_data);
        // Each kind of damage gives its expected result code.
        QCOMPARE(int(store.Load()), result);
        QCOMPARE(ids(store.Pictures()), pictures);
        TiXmlElement *map = store.FindScene(10001);
        QCOMPARE(map ? CMapStore::Spots(map).size() : -1, spots);
        QVERIFY(!store.Problems().isEmpty());
        // The damaged file is kept aside before anything can replace it.
        QVERIFY(!store.KeptAs().isEmpty());
        QCOMPARE(readFile(store.KeptAs()), text);
        QCOMPARE(StoreDamageReport::Entries().size(), 1);

        // What was loaded goes on: a new picture gets a fresh id and the file is whole again.
        QVERIFY(store.AddPicture("new", "n.png", ""));
        QCOMPARE(store.Save(), int(STORE_OK));
        CMapStore again(m_data);
        // A spot the damage cut may still be in the saved file, so the reload may be incomplete.
        const CMapStore::LoadResult reloaded = again.Load(); // a spot the damage cut is still skipped
        QVERIFY(reloaded == CMapStore::LOADED || reloaded == CMapStore::LOADED_INCOMPLETE);
        // The saved file is no longer damaged, so this load keeps nothing aside.
        QVERIFY(again.KeptAs().isEmpty());
        // The pictures found before, plus the new one whose id is the store's counter.
        QCOMPARE(ids(again.Pictures()), pictures << QString::number(store.Counter()));
    }

    void incompleteFileLoadsTheRest_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("maps");
        // -1 means AddPicture returns null.
        QTest::addColumn<int>("next");   // the id the next picture gets
        QTest::addColumn<bool>("whole"); // saved, the file loads without a problem

        const QByteArray img =
            "<IMGINFO><IMG id=\"10004\" name=\"a\" image=\"a.png\" desc=\"\" parentid=\"0\" /></IMGINFO>";
        const QByteArray map =
            "<MAPINFO><SCENE id=\"10004\"><IDEV id=\"3\" channel=\"1\" channelType=\"1\" posx=\"1\" posy=\"2\" /></SCENE></MAPINFO>";
        // Without a GlobalID the next id is one past the highest picture: 10004 + 1.
        QTest::newRow("no GlobalID") << "<EMAPDATA>" + img + map + "</EMAPDATA>" << QStringList({"10004"}) << 1 << 10005
                                     << true;
        QTest::newRow("GlobalID without id")
            << "<EMAPDATA><GlobalID />" + img + map + "</EMAPDATA>" << QStringList({"10004"}) << 1 << 10005 << true;
        // A GlobalID below a picture's id is raised past it: 10005, not 10002.
        QTest::newRow("GlobalID below the pictures")
            << "<EMAPDATA><GlobalID id=\"10001\" />" + img + map + "</EMAPDATA>" << QStringList({"10004"}) << 1 << 10005
            << true;
        QTest::newRow("no IMGINFO") << "<EMAPDATA><GlobalID id=\"10009\" />" + map + "</EMAPDATA>" << QStringList() << 1
                                    << 10010 << true;
        QTest::newRow("no MAPINFO") << "<EMAPDATA><GlobalID id=\"10009\" />" + img + "</EMAPDATA>"
                                    << QStringList({"10004"}) << 0 << 10010 << true;
        // "</MAPINFO>" is 10 characters, so left(size - 10) leaves the map open for a second SCENE
        // of id 10004; both are kept, and the saved file still holds them, so it loads incomplete
        // again.
        QTest::newRow("a map twice") << "<EMAPDATA><GlobalID id=\"10004\" />" + img + map.left(map.size() - 10)
                + "<SCENE id=\"10004\" /></MAPINFO></EMAPDATA>"
                                     << QStringList({"10004"}) << 2 << 10005 << false;
        QTest::newRow("empty root") << QByteArray("<EMAPDATA/>") << QStringList() << 0 << 10001 << true;
        // The picture whose id is beyond 32 bits is listed, and no new picture is given an id.
        QTest::newRow("picture id beyond 32 bits")
            << QByteArray("<EMAPDATA><GlobalID id=\"10009\" /><IMGINFO>"
                          "<IMG id=\"99999999999\" name=\"b\" /></IMGINFO></EMAPDATA>")
            << QStringList({"99999999999"}) << 0 << -1 << true;
    }
    void incompleteFileLoadsTheRest()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, pictures);
        QFETCH(int, maps);
        QFETCH(int, next);
        QFETCH(bool, whole);
        QVERIFY(writeFile(mapFile(), text));
        CMapStore store(m_data);
        // Every row is well-formed but lacks or misstates something, which is LOADED_INCOMPLETE.
        QCOMPARE(int(store.Load()), int(CMapStore::LOADED_INCOMPLETE));
        QVERIFY(!store.Problems().isEmpty());
        QVERIFY(store.KeptAs().isEmpty()); // well-formed: nothing to keep aside
        QCOMPARE(ids(store.Pictures()), pictures);
        QCOMPARE(store.Scenes().size(), maps);
        TiXmlElement *added = store.AddPicture("new", "n.png", "");
        // The id the new picture got, or -1 when none was added.
        QCOMPARE(added ? QString(added->Attribute("id")).toInt() : -1, next);
        if (maps)
            QCOMPARE(spotTexts(store.FindScene(10004)), QStringList({"IDEV 3/1/1 @1,2"}));

        // Saved, the file holds every container, in their order.
        QCOMPARE(store.Save(), int(STORE_OK));
        TiXmlDocument doc;
        QVERIFY(doc.Parse(readFile(mapFile()).constData()));
        QStringList order;
        // Walks the root's direct children in order, so a container missing from the input must
        // have been added in its place.
        for (const TiXmlElement *e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            order << e->Value();
        QCOMPARE(order, QStringList({"GlobalID", "IMGINFO", "MAPINFO"}));
        CMapStore again(m_data);
        // A row whose saved file loads whole reads back as LOADED; the rest stay incomplete.
        QCOMPARE(int(again.Load()), int(whole ? CMapStore::LOADED : CMapStore::LOADED_INCOMPLETE));
        // Every picture read before, plus the new one when it was added.
        QCOMPARE(again.Pictures().size(), pictures.size() + (added ? 1 : 0));
    }

    void spotsOutOfRangeAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("spot");

        QTest::newRow("device id beyond 32 bits")
            << QByteArray("<IDEV id=\"4294967296\" channel=\"0\" channelType=\"1\" posx=\"1\" posy=\"1\" />");
        QTest::newRow("device id far beyond 64 bits")
            << QByteArray("<IDEV id=\"999999999999999999999999\" channel=\"0\" channelType=\"1\" />");
        QTest::newRow("negative device id") << QByteArray("<IDEV id=\"-1\" channel=\"0\" channelType=\"1\" />");
        // Channel 512 is beyond the highest, 511.
        QTest::newRow("channel 512") << QByteArray("<IDEV id=\"5\" channel=\"512\" channelType=\"0\" />");
        QTest::newRow("negative channel") << QByteArray("<IDEV id=\"5\" channel=\"-1\" channelType=\"1\" />");
        QTest::newRow("channel type 2") << QByteArray("<IDEV id=\"5\" channel=\"0\" channelType=\"2\" />");
        QTest::newRow("no channel") << QByteArray("<IDEV id=\"5\" channelType=\"1\" />");
        QTest::newRow("device without id") << QByteArray("<IDEV channel=\"0\" channelType=\"1\" />");
        QTest::newRow("link id beyond int")
            << QByteArray("<IIMG id=\"2147483648\" posx=\"1\" posy=\"1\" name=\"x\" />");
        QTest::newRow("link without id") << QByteArray("<IIMG posx=\"1\" posy=\"1\" name=\"x\" />");
        // Device 9, type 0, channel 0 is already the first spot's key, so this second one is
        // skipped.
        QTest::newRow("second spot of a key")
            << QByteArray("<IDEV id=\"9\" channel=\"0\" channelType=\"0\" posx=\"7\" posy=\"7\" />");
        // Link id 9 makes key 9 * 1024, the key of device 9's alarm input 0, already taken by the
        // first spot.
        QTest::newRow("link on the key of a device") << QByteArray("<IIMG id=\"9\" posx=\"7\" posy=\"7\" />");
    }
    void spotsOutOfRangeAreSkipped()
    {
        QFETCH(QByteArray, spot);
        // The first spot's positions lie far out; device 10 has no position; the link has no posy.
        // The row's spot sits between them, so the spots around it must still load.
        const QByteArray text =
            "<EMAPDATA><GlobalID id=\"10001\" /><IMGINFO /><MAPINFO><SCENE id=\"10001\">"
            "<IDEV id=\"9\" channel=\"0\" channelType=\"0\" posx=\"-99999999999\" posy=\"99999999999\" />"
            + spot
            + "<IDEV id=\"10\" channel=\"0\" channelType=\"0\" />"
              "<IIMG id=\"10002\" posx=\"3\" name=\"L\" />"
              "</SCENE></MAPINFO></EMAPDATA>";
        QVERIFY(writeFile(mapFile(), text));
        CMapStore store(m_data);
        QCOMPARE(int(store.Load()), int(CMapStore::LOADED_INCOMPLETE));
        // Exactly one problem is reported for the row's one skipped spot.
        QCOMPARE(store.Problems().size(), 1);
        QStringList skipped;
        // Positions far out are held near the picture; missing ones read as 0.
        QCOMPARE(spotTexts(store.FindScene(10001), &skipped),
                 QStringList({"IDEV 9/0/0 @-16777216,16777216", "IDEV 10/0/0 @0,0", "IIMG 10002 'L' @3,0"}));
        QCOMPARE(skipped.size(), 1);
        // Skipped elements stay in the file.
        QCOMPARE(store.Save(), int(STORE_OK));
        // The skipped element is saved as it was written, so its text is found unchanged in the
        // new file.
        QVERIFY(readFile(mapFile()).contains(spot));
    }

    void handMadeExtrasAreIgnored()
    {
        // Unknown elements, two GlobalIDs, unknown children among pictures, a second IMGINFO and
        // MAPINFO, and a second root after the first.
        QVERIFY(writeFile(mapFile(),
                          "<EMAPDATA><Note /><GlobalID id=\"10007\" /><GlobalID id=\"1\" />"
                          "<IMGINFO><Other id=\"10005\" /><IMG id=\"10006\" name=\"a\" /><X id=\"10007\" /></IMGINFO>"
                          "<IMGINFO><IMG id=\"10001\" /></IMGINFO><MAPINFO /><MAPINFO><SCENE id=\"10006\" /></MAPINFO>"
                          "</EMAPDATA>\n<EMAPDATA><GlobalID id=\"5\" /></EMAPDATA>\n"));
        CMapStore store(m_data);
        // None of these extras makes the load incomplete.
        QCOMPARE(int(store.Load()), int(CMapStore::LOADED));
        // The first GlobalID is the one used: 10007; the later ones, 1 and 5, are not.
        QCOMPARE(store.Counter(), 10007);
        // A walk starts at the first IMG; a search looks at every element.
        QCOMPARE(ids(store.Pictures()), QStringList({"10006", "10007"}));
        QVERIFY(store.FindPicture(10005));
        // 10001 is only in the second IMGINFO, which is not searched.
        QVERIFY(!store.FindPicture(10001));
        // Only the first MAPINFO is read, and it is empty; the map in the second is not listed.
        QVERIFY(store.Scenes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMapStore)
#include "TestMapStore.moc"
