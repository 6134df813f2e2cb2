// A map's spots: labels from the data center, placed, moved and removed in the store's document,
// the close button's deferred delete, the rules on keys, and the blink.
#include <QGraphicsView>
#include <QtEndian>
#include <QtTest>
#include <sys/stat.h>
#include <tinyxml.h>

#include "app/CInitLanguage.h"
#include "pages/PageDevices.h"
#include "pages/emap/CMapImageItem.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"

namespace {

// Translates the same key the labels use for an alarm input, so the expected label follows
// whichever language CInitLanguage has loaded rather than a fixed word.
QString alarmChannel()
{
    return CInitLanguage::GetInstance()->translate(QStringLiteral("Emap.Alarm Channel"));
}

// Flattens what CMapStore::Spots reads from a scene element into "element id/channelType/channel
// @x,y" strings in file order, so one compare checks which spots the scene wrote, their keys'
// parts and their positions together.
QStringList spotTexts(TiXmlElement *scene)
{
    QStringList out;
    for (const MapSpot &s : CMapStore::Spots(scene))
        out << QStringLiteral("%1 %2/%3/%4 @%5,%6")
                   .arg(QString::fromUtf8(s.element->Value()))
                   .arg(s.id)
                   .arg(s.channelType)
                   .arg(s.channel)
                   .arg(s.posx)
                   .arg(s.posy);
    return out;
}

// A black 1-bit grey PNG of w x h pixels written by hand: small on disk, large once decoded.
QByteArray blackPng(int w, int h)
{
    // Bitwise CRC-32 as each PNG chunk carries it: start from all ones, fold in every byte low bit
    // first, invert at the end; (0u - (c & 1u)) is all ones only when the low bit is set, so the
    // polynomial is xored in without a branch.
    auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xffffffffu;
        for (char b : bytes) {
            c ^= quint8(b);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // PNG stores lengths, sizes and CRCs as four big-endian bytes; this builds that form from a
    // 32-bit value.
    auto number = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    // A chunk is the length of its data alone (the type not counted), the four-letter type, the
    // data, and the CRC over type plus data.
    auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        return number(quint32(data.size())) + type + data + number(crc(type + data));
    };
    // Width and height as big-endian numbers, then the five remaining header bytes for the 1-bit
    // grey form named above.
    const QByteArray header = number(quint32(w)) + number(quint32(h)) + QByteArray("\x01\x00\x00\x00\x00", 5);
    // For 9000 x 9000: (9000 + 7) / 8 = 1125 bytes of bits plus one filter byte is 1126 per row,
    // times 9000 rows gives 10,134,000 zero bytes, which compress to a file of a few kilobytes.
    const QByteArray rows(((w + 7) / 8 + 1) * h, '\0'); // each row: filter byte 0, then the bits
    // qCompress puts a four-byte length before its zlib stream; mid(4) drops it so IDAT holds the
    // bare zlib data PNG expects.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(rows, 9).mid(4))
        + chunk("IEND", QByteArray());
}

// Makes the parent folders first; true only when the file opened and every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A move with the left button held.
void dragTo(QWidget *widget, QPoint to)
{
    // No button changed but the left one is held, which is how a drag move looks; sent directly,
    // so it is handled before the release that follows.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
}

} // namespace

// All test functions share one PageDevices, opened once in initTestCase, and one temporary folder;
// each function builds its own Map in that folder.
class TestMapScene : public QObject
{
    Q_OBJECT
    PageDevices m_devices;
    QTemporaryDir m_dir;
    // Id of a device with a name, so its labels start with "Hall".
    int m_hall = 0;
    // Id of a device with an empty name, whose labels fall back to its address.
    int m_blank = 0;

    // A store with two pictures and a map for the first, on a 200 x 100 picture.
    struct Map
    {
        // Only hall.png is written as a real 200 x 100 picture; yard.png is registered but never
        // written, so loading it fails below. The tests expect Hall to get id 10001 and Yard
        // 10002, and node is the map made for Hall.
        explicit Map(const QString &dir) : store(dir)
        {
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::darkGray);
            QDir().mkpath(CMapStore::MapFolder(dir));
            image.save(CMapStore::MapFolder(dir) + "hall.png");
            hall = store.AddPicture("Hall", "hall.png", "");
            yard = store.AddPicture("Yard", "yard.png", "");
            node = store.AddScene(QString::fromUtf8(hall->Attribute("id")).toInt());
        }
        CMapStore store;
        TiXmlElement *hall;
        TiXmlElement *yard;
        TiXmlElement *node;
    };

private slots:
    // Both devices are added once for the whole class, so every test function can place them; an
    // id of 0 or below would mean the add failed.
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        m_hall = m_devices.Add("Hall", "127.0.0.1");
        m_blank = m_devices.Add("", "127.0.0.1:9000");
        QVERIFY(m_hall > 0 && m_blank > 0);
        QVERIFY(m_dir.isValid());
    }

    // Channels are stored from 0 and shown from 1: channel 2 reads "Hall:3"; an alarm input puts
    // the translated alarm word before its number; 4000000000 is beyond int but within 32 bits,
    // and with no such device the label shows the id itself.
    void labels_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("channelType");
        QTest::addColumn<QString>("text");
        QTest::newRow("video channel, shown from 1") << "hall" << 2 << 1 << "Hall:3";
        QTest::newRow("alarm input") << "hall" << 0 << 0 << QString("Hall:" + alarmChannel() + "1");
        QTest::newRow("device without name shows its address") << "blank" << 0 << 1 << "127.0.0.1:9000:1";
        QTest::newRow("unknown device shows its id") << "4000000000" << 2 << 1 << "4000000000:3";
    }
    void labels()
    {
        QFETCH(QString, device);
        QFETCH(int, channel);
        QFETCH(int, channelType);
        QFETCH(QString, text);
        // "hall" and "blank" pick the devices added in initTestCase; any other row value is read
        // as a raw device id.
        const qint64 id = device == "hall" ? m_hall : device == "blank" ? m_blank : device.toLongLong();
        Map map(m_dir.path());
        // The scenes made with true as third argument are the ones whose spots the drag and close
        // tests below can move and remove.
        CMapScene scene(&map.store, nullptr, true);
        scene.loadNode(map.node);
        QVERIFY(scene.addDevice(id, channel, channelType, QPoint(10, 20)));
        // The scene finds its item by the same key CMapStore::SpotKey builds from id, channel type
        // and channel.
        CMapLabelItem *spot = scene.spot(CMapStore::SpotKey(id, channelType, channel));
        QVERIFY(spot);
        QCOMPARE(spot->text(), text);
        QCOMPARE(spot->kind(), channelType);
        QCOMPARE(spot->pos(), QPointF(10, 20));
    }

    void placedAndRefused()
    {
        Map map(m_dir.path());
        CMapScene scene(&map.store, nullptr, true);
        QVERIFY(scene.loadPicture("hall.png"));
        // The 200 x 100 picture gains 500 on every side: origin -500,-500, width 200 + 1000 =
        // 1200, height 100 + 1000 = 1100.
        QCOMPARE(scene.sceneRect(), QRectF(-500, -500, 1200, 1100));
        QVERIFY(!scene.loadPicture("yard.png")); // no such file
        scene.loadNode(map.node);
        // Connected after loadNode, so it counts only additions: the three accepted ones below,
        // while the refused ones emit nothing.
        QSignalSpy updates(&scene, &CMapScene::updateItems);
        QVERIFY(scene.addDevice(m_hall, 2, 1, QPoint(5, 6)));
        QVERIFY(!scene.addDevice(m_hall, 2, 1, QPoint(7, 8))); // same channel twice
        // Type 0 instead of 1 gives alarm input 2 a key of its own, so it stands beside video
        // channel 2.
        QVERIFY(scene.addDevice(m_hall, 2, 0, QPoint(7, 8)));  // its alarm input 2 beside it
        QVERIFY(scene.addLink(map.yard, QPoint(9, 9)));
        QVERIFY(!scene.addLink(map.yard, QPoint(1, 1))); // same link twice
        QVERIFY(!scene.addLink(map.hall, QPoint(1, 1))); // the map itself
        // The three accepted additions are the device spot, its alarm input and the link to Yard.
        QCOMPARE(updates.count(), 3);
        // A link's key is the picture id with channel type 0 and channel 0: 10002 * 1024 =
        // 10,242,048.
        auto *link = qobject_cast<CMapImageItem *>(scene.spot(CMapStore::SpotKey(10002, 0, 0)));
        QVERIFY(link);
        QCOMPARE(link->text(), CInitLanguage::GetInstance()->translate("Emap.Map") + ":Yard");
        QCOMPARE(link->kind(), int(CMapLabelItem::MAP_LINK));
        // Spots are written to the node in the order they were added; the link is an IIMG element
        // keyed by Yard's id.
        QCOMPARE(spotTexts(map.node),
                 QStringList({QString("IDEV %1/1/2 @5,6").arg(m_hall), QString("IDEV %1/0/2 @7,8").arg(m_hall),
                              "IIMG 10002/0/0 @9,9"}));

        // The same channel may stand on another map.
        TiXmlElement *yardNode = map.store.AddScene(10002);
        // Built without the third argument, this scene still accepts new spots.
        CMapScene yard(&map.store);
        yard.loadNode(yardNode);
        QVERIFY(yard.addDevice(m_hall, 2, 1, QPoint(1, 1)));
        QVERIFY(!yard.addLink(map.hall, QPoint(1, 1))); // back to a map that links here
    }

    // A map picture is read only from a regular file inside the map folder, of bounded size and
    // dimensions: a pipe would block the start that builds the map dialog, and a small file can
    // hold a picture of gigabytes.
    void picturesOnlyFromRegularFilesInTheMapFolder_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a picture of the folder") << "hall.png"
                                                 << "" << true;
        QTest::newRow("a link to a picture of the folder") << "link.png"
                                                           << "link in" << true;
        QTest::newRow("a name leading out") << "../outside.png"
                                            << "" << false;
        QTest::newRow("a link leading out") << "link.png"
                                            << "link out" << false;
        QTest::newRow("a pipe") << "pipe.png"
                                << "pipe" << false;
        QTest::newRow("a folder") << "folder.png"
                                  << "folder" << false;
        QTest::newRow("larger than the size bound") << "hall.png"
                                                    << "huge" << false;
        QTest::newRow("more pixels than the bound") << "hall.png"
                                                    << "9000 x 9000" << false;
        QTest::newRow("many pixels within the bound") << "hall.png"
                                                      << "4000 x 3000" << true;
    }
    void picturesOnlyFromRegularFilesInTheMapFolder()
    {
        QFETCH(QString, image);
        QFETCH(QString, form);
        QFETCH(bool, loads);
        // A temporary folder per row, so the links, pipe and enlarged file made here reach no
        // other row.
        QTemporaryDir dir;
        Map map(dir.path());
        const QString folder = CMapStore::MapFolder(dir.path());
        // outside.png sits in the data folder beside the map folder: the target of
        // "../outside.png" and of the outward link.
        QVERIFY(QFile::copy(folder + "hall.png", dir.filePath("outside.png")));
        if (form == "link in")
            QVERIFY(QFile::link(folder + "hall.png", folder + "link.png"));
        else if (form == "link out")
            QVERIFY(QFile::link(dir.filePath("outside.png"), folder + "link.png"));
        else if (form == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(folder + "pipe.png").constData(), 0600), 0);
        else if (form == "folder")
            QVERIFY(QDir().mkpath(folder + "folder.png"));
        else if (form == "huge")
            QVERIFY(QFile(folder + "hall.png").resize(64 << 20 | 1)); // sparse, after the picture's end
        else if (form.contains(" x "))
            QVERIFY(writeBytes(folder + "hall.png",
                               blackPng(form.section(' ', 0, 0).toInt(), form.section(' ', 2, 2).toInt())));
        CMapScene scene(&map.store, nullptr, true);
        // The scene and the store's own ReadPicture must agree on every row.
        QCOMPARE(scene.loadPicture(image) != nullptr, loads);
        QCOMPARE(map.store.ReadPicture(image).isNull(), !loads);
    }

    void savedAndLoadedAgain()
    {
        // A folder of its own, so the map.info saved here is read back alone.
        const QString dir = m_dir.path() + "/saved";
        {
            // The block ends the first store and scene before a second store reads the file back.
            Map map(dir);
            CMapScene scene(&map.store, nullptr, true);
            scene.loadNode(map.node);
            QVERIFY(scene.addDevice(m_hall, 0, 1, QPoint(30, 40)));
            QVERIFY(scene.addLink(map.yard, QPoint(50, 60)));
            // 0 is the store's result for a save that was written.
            QCOMPARE(map.store.Save(), 0);
        }
        CMapStore store(dir);
        QCOMPARE(store.Load(), CMapStore::LOADED);
        CMapScene scene(&store);
        scene.loadNode(store.FindScene(10001));
        // Keys, ascending: Hall's video channel 0 is m_hall * 1024 + 512, the link to Yard 10002 *
        // 1024; first() is therefore the device and last() the link.
        QCOMPARE(scene.spotMap().keys(), QList<qint64>({qint64(m_hall) * 1024 + 512, 10002 * 1024}));
        QCOMPARE(scene.spotMap().first()->pos(), QPointF(30, 40));
        QCOMPARE(scene.spotMap().last()->pos(), QPointF(50, 60));
    }

    // A damaged scene loads the sound spots around what it cannot use.
    void unsoundChildrenAreSkipped()
    {
        Map map(m_dir.path());
        TiXmlDocument doc;
        // One sound device (key 1024 + 512 = 1536), an unknown NOTE, a device without id, a device
        // id beyond 32 bits, and a sound link; the three in between are skipped.
        doc.Parse("<SCENE id=\"10001\"><IDEV id=\"1\" channel=\"0\" channelType=\"1\" posx=\"1\" posy=\"2\"/>"
                  "<NOTE/><IDEV channel=\"0\"/><IDEV id=\"99999999999\" channel=\"0\" channelType=\"1\"/>"
                  "<IIMG id=\"10002\" posx=\"3\" posy=\"4\" name=\"Yard\"/></SCENE>");
        // The scene loads an element parsed here, not one of the store's maps; the store is still
        // given for labels.
        CMapScene scene(&map.store);
        scene.loadNode(doc.RootElement());
        QCOMPARE(scene.spotMap().keys(), QList<qint64>({1024 + 512, 10002 * 1024}));
        QCOMPARE(scene.Skipped().size(), 3);
    }

    void dragMovesAndWritesTheElement()
    {
        Map map(m_dir.path());
        CMapScene scene(&map.store, nullptr, true);
        scene.loadNode(map.node);
        QVERIFY(scene.addDevice(m_hall, 0, 1, QPoint(100, 50)));
        CMapLabelItem *spot = scene.spotMap().first();
        QGraphicsView view(&scene);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&scene, &CMapScene::itemChanged);
        QSignalSpy clicked(&scene, qOverload<qint64>(&CMapScene::itemClicked));
        // Presses 20 right of and 10 above the spot's origin in its own coordinates, a point on
        // the label.
        const QPoint at = view.mapFromScene(spot->mapToScene(QPointF(20, -10)));
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        // The view is unscaled, so 30,15 pixels move the spot from 100,50 to 130,65.
        dragTo(view.viewport(), at + QPoint(30, 15));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at + QPoint(30, 15));
        // Press, move and release count as one click carrying the spot's key, and one change whose
        // position is written to the element.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toLongLong(), spot->key());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(spot->pos(), QPointF(130, 65));
        QCOMPARE(spotTexts(map.node), QStringList(QString("IDEV %1/1/0 @130,65").arg(m_hall)));
    }

    void fixedSpotsStayAndHaveNoCloseButton()
    {
        Map map(m_dir.path());
        // The spot is written into the node before the scene exists, so the scene loads it rather
        // than adding it.
        CMapStore::MoveSpot(map.store.AddDeviceSpot(map.node, m_hall, 0, 1, QPoint(100, 50)), QPoint(100, 50));
        CMapScene scene(&map.store);
        scene.loadNode(map.node);
        CMapLabelItem *spot = scene.spotMap().first();
        // An empty close rectangle shows the scene made without the third argument offers no close
        // button.
        QVERIFY(spot->closeRect().isEmpty());
        QGraphicsView view(&scene);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The overload carrying a pointer gives the clicked item itself instead of its key.
        QSignalSpy clicked(&scene, qOverload<void *>(&CMapScene::itemClicked));
        QSignalSpy changed(&scene, &CMapScene::itemChanged);
        const QPoint at = view.mapFromScene(spot->mapToScene(QPointF(20, -10)));
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        dragTo(view.viewport(), at + QPoint(30, 15));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at + QPoint(30, 15));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().value<void *>(), static_cast<void *>(spot));
        // No change signal, and the spot stays at 100,50 after the same drag that moves an
        // editable spot.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(spot->pos(), QPointF(100, 50));
    }

    // The close button is pressed inside the spot's own event: the spot goes after it.
    void closeButtonRemovesTheSpotAfterItsEvent()
    {
        Map map(m_dir.path());
        CMapScene scene(&map.store, nullptr, true);
        scene.loadNode(map.node);
        QVERIFY(scene.addDevice(m_hall, 0, 1, QPoint(100, 50)));
        QVERIFY(scene.addDevice(m_hall, 1, 1, QPoint(100, 150)));
        // QPointer turns null once the item is deleted, which is how the test sees the deferred
        // delete.
        QPointer<CMapLabelItem> spot = scene.spotMap().first();
        // The spot blinks when its close button is pressed, so the delete also has to end a
        // running blink.
        spot->start();
        QGraphicsView view(&scene);
        view.resize(400, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&scene, &CMapScene::itemChanged);
        QSignalSpy updates(&scene, &CMapScene::updateItems);
        // The centre of the close rectangle, mapped from item to scene to view coordinates.
        const QPoint at = view.mapFromScene(spot->mapToScene(spot->closeRect().center()));
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        QVERIFY(spot); // still alive when its press returned
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
        // Waits for the delete that runs after the press and release have returned, up to 30
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!spot, 30000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(updates.count(), 1);
        // Only video channel 1 remains: m_hall * 1024 + 512 + 1.
        QCOMPARE(scene.spotMap().keys(), QList<qint64>({qint64(m_hall) * 1024 + 512 + 1}));
        QCOMPARE(spotTexts(map.node), QStringList(QString("IDEV %1/1/1 @100,150").arg(m_hall)));
    }

    void removeAllAndMissingDevices()
    {
        // Fresh devices, so deleting one touches no other test's devices.
        const int gone = m_devices.Add("Gone", "127.0.0.1");
        const int kept = m_devices.Add("Kept", "127.0.0.1");
        Map map(m_dir.path());
        CMapScene scene(&map.store, nullptr, true);
        scene.loadNode(map.node);
        QVERIFY(scene.addDevice(gone, 0, 1, QPoint(1, 1)));
        QVERIFY(scene.addDevice(gone, 0, 0, QPoint(2, 2)));
        QVERIFY(scene.addDevice(kept, 0, 1, QPoint(3, 3)));
        QVERIFY(scene.addLink(map.yard, QPoint(4, 4)));
        CDataCenter::GetInstance()->DeleteDevice(gone);
        // With the device gone the label falls back to the id, and channel 0 still shows as 1.
        scene.spot(qint64(gone) * 1024 + 512)->refreshText();
        QCOMPARE(scene.spot(qint64(gone) * 1024 + 512)->text(), QString::number(gone) + ":1");
        // Both spots of the deleted device go, its video channel and its alarm input, from the
        // scene and from the node; the kept device and the link stay.
        scene.dropMissingDevices();
        QCOMPARE(scene.spotMap().keys(), QList<qint64>({qint64(kept) * 1024 + 512, 10002 * 1024}));
        QCOMPARE(CMapStore::Spots(map.node).size(), 2);
        QSignalSpy changed(&scene, &CMapScene::itemChanged);
        // One itemChanged per removed spot: the kept device and the link make 2.
        scene.removeAll();
        QCOMPARE(changed.count(), 2);
        QVERIFY(scene.spotMap().isEmpty());
        QVERIFY(CMapStore::Spots(map.node).isEmpty());
    }

    void blink()
    {
        Map map(m_dir.path());
        CMapScene scene(&map.store);
        scene.loadNode(map.node);
        QVERIFY(scene.addDevice(m_hall, 0, 1, QPoint(1, 1)));
        CMapLabelItem *spot = scene.spotMap().first();
        // White is the colour of a spot that is not blinking.
        QCOMPARE(spot->textColor(), Qt::white);
        spot->start();
        // A second start while blinking, here with 3, still leaves the spot blinking.
        spot->start(3);
        QVERIFY(spot->isBlinking());
        // Yellow and then green must each show within 30 seconds while the blink runs.
        QTRY_COMPARE_WITH_TIMEOUT(spot->textColor(), Qt::yellow, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(spot->textColor(), Qt::green, 30000);
        spot->stop();
        QVERIFY(!spot->isBlinking());
        QCOMPARE(spot->textColor(), Qt::white);
        spot->stop(); // a stop without a blink
        QCOMPARE(spot->textColor(), Qt::white);
    }
};

QTEST_MAIN(TestMapScene)
#include "TestMapScene.moc"
