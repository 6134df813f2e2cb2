// Map pictures shared by the views: each file decoded once in a worker, large ones scaled down for
// the view yet drawn at their own size, a file written anew decoded anew, a view that goes while
// its picture decodes, and the view dialog that reloads only what a save changed. Hostile files
// under a picture's name are sized from a few bytes of their header, never read whole on the
// window's thread nor decoded in a format their name does not give; a decode past its bound is
// left, the map told so on its grey field; the cache goes without waiting for a decode.
#include <QBuffer>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QImageWriter>
#include <QSemaphore>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <thread>

#include "BmpFiles.h"
#include "MapFixture.h"
#include "PictureExtras.h"
#include "ThreadReads.h"
#include "app/CAppContext.h"
#include "app/Tr.h"
#include "pages/PageDevices.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPicture.h"
#include "pages/emap/CMapPictureCache.h"
#include "pages/emap/CMapPictureHeader.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapView.h"

namespace {
const int kWait = 30000;
// A whole large picture in the sanitized build on a loaded machine.
const int kSlowWait = 600000;
// What the window's thread may read of a picture's file beside the map file and the style sheet.
const qint64 kHeaderRead = 256 << 10;
enum Outcome { REFUSED, SHOWN, NOT_SHOWN };

QColor colourAt(const CMapScene *map, QPoint at)
{
    const QPixmap pixels = map->picture();
    const QSize size = map->mapSize();
    return pixels.toImage().pixelColor(at.x() * pixels.width() / size.width(),
                                       at.y() * pixels.height() / size.height());
}

// Each spot: key, kind, position, text and element.
QStringList describe(CMapScene *map)
{
    QStringList out;
    for (const CMapLabelItem *spot : qAsConst(map->spotMap()))
        out << QStringLiteral("%1 %2 @%3,%4 %5 %6")
                   .arg(spot->key())
                   .arg(spot->kind())
                   .arg(spot->pos().x())
                   .arg(spot->pos().y())
                   .arg(spot->text())
                   .arg(quintptr(spot->node()));
    return out;
}

QByteArray saved(const char *format, int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A JPEG with `bytes` of application segments (APP15, of the largest length) before its frame.
QByteArray jpegWithMetadata(qint64 bytes)
{
    const QByteArray jpeg = saved("JPG", 64, 48);
    QByteArray segment("\xFF\xEF\xFF\xFF", 4);
    segment.append(QByteArray(0xFFFF - 2, 'm'));
    QByteArray out = jpeg.left(2);
    for (qint64 n = 0; n < bytes; n += segment.size())
        out += segment;
    return out + jpeg.mid(2);
}

// A JPEG whose frame header says `w` x `h`.
QByteArray jpegClaiming(int w, int h)
{
    QByteArray jpeg = saved("JPG", 64, 48);
    const int frame = jpeg.indexOf("\xFF\xC0");
    jpeg[frame + 5] = char(h >> 8);
    jpeg[frame + 6] = char(h);
    jpeg[frame + 7] = char(w >> 8);
    jpeg[frame + 8] = char(w);
    return jpeg;
}

// A PNG whose header says `w` x `h` (its check sum left as it was).
QByteArray pngClaiming(quint32 w, quint32 h)
{
    QByteArray png = saved("PNG", 64, 48);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(w >> (24 - 8 * i));
        png[20 + i] = char(h >> (24 - 8 * i));
    }
    return png;
}

QByteArray bmpClaiming(qint32 w, qint32 h)
{
    QByteArray bmp = saved("BMP", 64, 48);
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = char(w >> (8 * i));
        bmp[22 + i] = char(h >> (8 * i));
    }
    return bmp;
}

// An XPM whose values say `w` x `h`, with its first rows only.
QByteArray xpmClaiming(int w, int h)
{
    QByteArray xpm = "/* XPM */\nstatic char *plan[] = {\n\"" + QByteArray::number(w) + " " + QByteArray::number(h)
        + " 1 1\",\n\"a c #808080\",\n";
    for (int y = 0; y < 4; ++y)
        xpm += "\"" + QByteArray(w, 'a') + "\",\n";
    return xpm;
}

// A PNG whose header says interlaced and `w` x `h`.
QByteArray interlacedPngClaiming(quint32 w, quint32 h)
{
    QByteArray png = pngClaiming(w, h);
    png[28] = 1;
    return png;
}

// A progressive JPEG whose frame header says `w` x `h`.
QByteArray progressiveJpegClaiming(int w, int h)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(picture);
    const int frame = jpeg.indexOf("\xFF\xC2");
    if (frame < 0)
        return QByteArray();
    jpeg[frame + 5] = char(h >> 8);
    jpeg[frame + 6] = char(h);
    jpeg[frame + 7] = char(w >> 8);
    jpeg[frame + 8] = char(w);
    return jpeg;
}

// The process's resident memory and its peak since the last ResetPeak, in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A drawing of `bytes` of rectangles on a small sheet.
QByteArray svgOf(qint64 bytes)
{
    QByteArray svg("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" "
                   "height=\"300\">\n");
    for (int i = 0; svg.size() < bytes; ++i)
        svg += QByteArray("<rect x=\"") + QByteArray::number(i % 390) + "\" y=\"" + QByteArray::number(i % 290)
            + "\" width=\"10\" height=\"10\" fill=\"#808080\"/>\n";
    return svg + "</svg>\n";
}

} // namespace

class TestMapPictures : public QObject
{
    Q_OBJECT
    PageDevices m_devices;
    QTemporaryDir m_dir;
    int m_n = 0;
    int m_hall = 0;
    std::atomic<int> m_decodes{0};
    // Closed, a decode waits at it until the test lets it go.
    QSemaphore m_gate{1000000};
    bool m_gateClosed = false;

    QString freshDir() { return m_dir.path() + QString("/%1").arg(++m_n); }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    void closeGate()
    {
        m_gate.acquire(1000000);
        m_gateClosed = true;
    }
    void openGate()
    {
        if (m_gateClosed)
            m_gate.release(1000000);
        m_gateClosed = false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_devices.Open());
        m_hall = m_devices.Add("Hall", "127.0.0.1");
        QVERIFY(m_hall > 0);
        CMapPictureCache::Shared()->SetDecoder(
            [this](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
                ++m_decodes;
                m_gate.acquire();
                m_gate.release();
                return CMapStore::DecodePicture(path, size, &cancelled);
            });
        // What a first dialog reads once (its style sheet, fonts) is not a picture's.
        CAppContext::GetInstance()->m_strDataDir = freshDir();
        CEMapDlg first;
    }
    void init() { m_decodes = 0; }
    void cleanup()
    {
        CMapPictureCache::Shared()->SetDecodeBound(CMapPictureCache::DECODE_MS);
        openGate();
        QVERIFY(CMapPictureCache::Shared()->WaitForDecodes(kWait));
        QCoreApplication::processEvents();
    }

    // The map stands with its spots and a placeholder of the picture's size at once; the pixels
    // follow from the worker, once however many views show the picture.
    void secondViewDoesNotDecodeAgain()
    {
        MapFixture fx(freshDir());
        const int id = fx.AddMap("hall", 1000, 750);
        QVERIFY(fx.store.AddDeviceSpot(fx.store.FindScene(id), m_hall, 1, 1, QPoint(120, 80)));
        closeGate();
        CMapView first(&fx.store, false);
        first.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        QCOMPARE(m_decodes.load(), 0); // built, not yet shown
        first.showMap(id);
        CMapScene *map = first.currentMap();
        QVERIFY(map);
        QCOMPARE(map->spotMap().size(), 1);
        QCOMPARE(map->spot(CMapStore::SpotKey(m_hall, 1, 1))->pos(), QPointF(120, 80));
        QCOMPARE(map->mapSize(), QSize(1000, 750));
        QCOMPARE(first.centre(), QPoint(500, 375));
        QVERIFY(!map->hasPicture());
        openGate();
        QTRY_VERIFY_WITH_TIMEOUT(map->hasPicture(), kWait);
        QCOMPARE(map->picture().size(), QSize(1000, 750));

        CMapView second(&fx.store, true);
        second.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        second.showMap(id);
        QVERIFY(second.currentMap()->hasPicture());
        QCOMPARE(m_decodes.load(), 1);
    }

    // A picture written anew under its name has a new time stamp: decoded anew, the old pixels
    // left to the view that shows them.
    void pictureWrittenAnewIsDecodedAgain()
    {
        MapFixture fx(freshDir());
        const int id = fx.AddMap("hall", 400, 300);
        CMapView first(&fx.store, false);
        first.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        first.showMap(id);
        QTRY_VERIFY_WITH_TIMEOUT(first.currentMap()->hasPicture(), kWait);
        QCOMPARE(colourAt(first.currentMap(), QPoint(200, 150)), QColor(Qt::darkGray));

        const QString file = fx.store.MapFolder() + "hall.png";
        QImage red(400, 300, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(file));
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touched.close();

        CMapView second(&fx.store, false);
        second.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        second.showMap(id);
        QTRY_VERIFY_WITH_TIMEOUT(second.currentMap()->hasPicture(), kWait);
        QCOMPARE(m_decodes.load(), 2);
        QCOMPARE(colourAt(second.currentMap(), QPoint(200, 150)), QColor(Qt::red));
        QCOMPARE(colourAt(first.currentMap(), QPoint(200, 150)), QColor(Qt::darkGray));
    }

    // Above the view's pixel bound the picture is decoded smaller; the map keeps the picture's
    // own coordinates: its size, its centre and where its spots stand.
    void largePictureScaledForTheViewKeepsItsCoordinates()
    {
        MapFixture fx(freshDir());
        QImage plan(5000, 4000, QImage::Format_Mono);
        plan.fill(1);
        QVERIFY(plan.save(fx.store.MapFolder() + "plan.png"));
        TiXmlElement *picture = fx.store.AddPicture("plan", "plan.png", QString());
        const int id = QByteArray(picture->Attribute("id")).toInt();
        QVERIFY(fx.store.AddDeviceSpot(fx.store.AddScene(id), m_hall, 3, 1, QPoint(4900, 3900)));
        CMapView view(&fx.store, false);
        view.resize(800, 600);
        view.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        view.showMap(id);
        CMapScene *map = view.currentMap();
        QTRY_VERIFY_WITH_TIMEOUT(map->hasPicture(), kWait);
        const QSize pixels = map->picture().size();
        QVERIFY(qint64(pixels.width()) * pixels.height() <= CMapPictureCache::VIEW_PIXELS);
        QVERIFY(pixels.width() < 5000);
        QCOMPARE(map->mapSize(), QSize(5000, 4000));
        QCOMPARE(map->sceneRect(), QRectF(-500, -500, 6000, 5000));
        QCOMPARE(view.centre(), QPoint(2500, 2000));
        QCOMPARE(map->spot(CMapStore::SpotKey(m_hall, 1, 3))->pos(), QPointF(4900, 3900));
        QGraphicsPixmapItem *drawn = nullptr;
        for (QGraphicsItem *item : map->items())
            if ((drawn = dynamic_cast<QGraphicsPixmapItem *>(item)))
                break;
        QVERIFY(drawn);
        QCOMPARE(drawn->sceneBoundingRect(), QRectF(0, 0, 5000, 4000));
    }

    // The view, its maps and its store go while the worker decodes their picture: the pixels
    // arrive to nobody (run under the address sanitizer).
    void viewClosedWhileItsPictureDecodes()
    {
        auto fx = std::make_unique<MapFixture>(freshDir());
        const int id = fx->AddMap("hall", 600, 400);
        closeGate();
        auto view = std::make_unique<CMapView>(&fx->store, false);
        view->setMapInfo(fx->store.MapInfo(), fx->store.ImageInfo());
        view->showMap(id);
        QTRY_COMPARE_WITH_TIMEOUT(m_decodes.load(), 1, kWait);
        view.reset();
        fx.reset();
        openGate();
        QVERIFY(CMapPictureCache::Shared()->WaitForDecodes(kWait));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_decodes.load(), 1);
    }

    // The editor saved a change to one map: the dialog reloads the maps in place, as a view built
    // anew from the file would show them, and only the changed spots change; the pictures and the
    // other spots (one blinking) stay as they are, bound to the document read anew.
    void saveOfOneMapReloadsOnlyThatMap()
    {
        const QString dataDir = freshDir();
        CAppContext::GetInstance()->m_strDataDir = dataDir;
        int lobby = 0, yard = 0;
        const int gone = m_devices.Add("Gone", "127.0.0.1");
        {
            MapFixture fx(dataDir);
            lobby = fx.AddMap("Lobby", 600, 400);
            yard = fx.AddMap("Yard", 400, 300);
            QVERIFY(fx.store.AddDeviceSpot(fx.store.FindScene(lobby), m_hall, 0, 1, QPoint(100, 50)));
            QVERIFY(fx.store.AddDeviceSpot(fx.store.FindScene(lobby), gone, 0, 1, QPoint(5, 5)));
            QVERIFY(fx.store.AddDeviceSpot(fx.store.FindScene(yard), m_hall, 1, 1, QPoint(30, 40)));
            QVERIFY(fx.store.AddDeviceSpot(fx.store.FindScene(yard), m_hall, 3, 0, QPoint(10, 10)));
            QCOMPARE(fx.store.Save(), 0);
        }
        CEMapDlg dialog;
        CMapView *view = dialog.mapView();
        view->showMap(yard);
        view->switchMapScene(lobby, QPointF(200, 100));
        CMapScene *lobbyMap = view->cachedMap(lobby);
        CMapScene *yardMap = view->cachedMap(yard);
        QTRY_VERIFY_WITH_TIMEOUT(lobbyMap->hasPicture() && yardMap->hasPicture(), kWait);
        const QList<CMapLabelItem *> lobbySpots = lobbyMap->spotMap().values();
        CMapLabelItem *blinking = lobbyMap->spot(CMapStore::SpotKey(m_hall, 1, 0));
        view->on_emapAlarm(m_hall, 0, 1, 1);
        QVERIFY(blinking->isBlinking());
        CMapLabelItem *moved = yardMap->spot(CMapStore::SpotKey(m_hall, 1, 1));
        QCOMPARE(m_decodes.load(), 2);

        {
            CMapStore editor(dataDir);
            editor.Load();
            TiXmlElement *scene = editor.FindScene(yard);
            CMapStore::MoveSpot(CMapStore::Spots(scene).at(0).element, QPoint(35, 45));
            CMapStore::RemoveSpot(CMapStore::Spots(scene).at(1).element);
            QVERIFY(editor.AddDeviceSpot(scene, m_hall, 2, 0, QPoint(60, 70)));
            QVERIFY(editor.AddLinkSpot(scene, editor.FindPicture(lobby), QPoint(80, 90)));
            QCOMPARE(editor.Save(), 0);
        }
        dialog.onUpdateMap();
        QCOMPARE(view->cachedMap(lobby), lobbyMap);
        QCOMPARE(view->currentMap(), lobbyMap);
        QCOMPARE(view->centre(), QPoint(200, 100));
        QCOMPARE(lobbyMap->spotMap().values(), lobbySpots);
        QVERIFY(blinking->isBlinking());
        QCOMPARE(view->cachedMap(yard), yardMap);
        QCOMPARE(yardMap->spot(CMapStore::SpotKey(m_hall, 1, 1)), moved);
        QCOMPARE(moved->pos(), QPointF(35, 45));
        QVERIFY(!yardMap->spot(CMapStore::SpotKey(m_hall, 0, 3)));
        QCOMPARE(m_decodes.load(), 2);
        QCOMPARE(dialog.tree()->topLevelItem(1)->childCount(), 3);

        // Every map as a view built anew from the document shows it, on the same elements.
        CMapView fresh(dialog.store(), false);
        fresh.setMapInfo(dialog.store()->MapInfo(), dialog.store()->ImageInfo());
        for (int id : {lobby, yard}) {
            QCOMPARE(describe(view->cachedMap(id)), describe(fresh.cachedMap(id)));
            QCOMPARE(view->cachedMap(id)->sceneNode(), dialog.store()->FindScene(id));
        }

        // A deleted device takes its spot out of the new document.
        TiXmlElement *lobbyScene = dialog.store()->FindScene(lobby);
        CDataCenter::GetInstance()->DeleteDevice(gone);
        dialog.slot_DelDevice(gone, 0);
        QCOMPARE(lobbyMap->spotMap().size(), 1);
        QCOMPARE(CMapStore::Spots(lobbyScene).size(), 1);
    }

    // Each file stands under a map's picture name in "map.info", read by the view dialog as the
    // main window builds it. A file it refuses builds no map and reaches no decoder; one it takes
    // is decoded in the worker, and shown, or told on the grey field when it cannot be. Either
    // way the window's thread reads only a few bytes of it.
    void hostilePicturesAreSizedFromTheirHeaderAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        const QByteArray drawing = svgOf(3 << 20);
        QTest::newRow("a drawing named .png") << "plan.png" << drawing << int(REFUSED);
        QTest::newRow("a drawing named .jpg") << "plan.jpg" << drawing << int(REFUSED);
        QTest::newRow("a drawing named .svg") << "plan.svg" << drawing << int(REFUSED);
        QTest::newRow("a PNG named .svg") << "plan.svg" << saved("PNG", 400, 300) << int(REFUSED);
        QTest::newRow("a JPEG named .png") << "plan.png" << saved("JPG", 400, 300) << int(REFUSED);
        QTest::newRow("a JPEG with 8 MB of metadata before its frame")
            << "plan.jpg" << jpegWithMetadata(8 << 20) << int(SHOWN);
        QTest::newRow("a JPEG whose frame lies past the header's bound")
            << "plan.jpg" << jpegWithMetadata(CMapPictureHeader::MAX_JPEG_HEADER + (1 << 20)) << int(REFUSED);
        QTest::newRow("a PNG claiming 100000 x 100000") << "plan.png" << pngClaiming(100000, 100000) << int(REFUSED);
        QTest::newRow("a JPEG claiming 65000 x 65000") << "plan.jpg" << jpegClaiming(65000, 65000) << int(REFUSED);
        QTest::newRow("a BMP claiming 100000 x 100000") << "plan.bmp" << bmpClaiming(100000, 100000) << int(REFUSED);
        // Over the view's pixels a picture is read straight into the view's size, or not taken.
        QTest::newRow("an XPM over the view's pixels") << "plan.xpm" << xpmClaiming(4000, 3001) << int(REFUSED);
        QTest::newRow("an interlaced PNG over the view's pixels")
            << "plan.png" << interlacedPngClaiming(4000, 3001) << int(REFUSED);
        QTest::newRow("a progressive JPEG over the view's pixels")
            << "plan.jpg" << progressiveJpegClaiming(4000, 3001) << int(REFUSED);
        QTest::newRow("a PNG over the view's pixels, wider than its rows are read")
            << "plan.png" << pngClaiming(2000000, 7) << int(REFUSED);
        QTest::newRow("a JPEG in one scan over the view's pixels")
            << "plan.jpg" << jpegClaiming(4000, 3001) << int(SHOWN);
        QTest::newRow("a BMP") << "plan.bmp" << saved("BMP", 400, 300) << int(SHOWN);
        QTest::newRow("an XPM") << "plan.xpm" << saved("XPM", 40, 30) << int(SHOWN);
        QTest::newRow("a PNG cut after its header") << "plan.png" << saved("PNG", 400, 300).left(60) << int(NOT_SHOWN);
        QTest::newRow("a picture that is not there") << "gone.png" << QByteArray() << int(REFUSED);
    }
    void hostilePicturesAreSizedFromTheirHeaderAlone()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        const QString dataDir = freshDir();
        CAppContext::GetInstance()->m_strDataDir = dataDir;
        const QString path = CMapStore::MapFolder(dataDir) + name;
        int id = 0;
        {
            MapFixture fx(dataDir);
            QVERIFY(bytes.isNull() || write(path, bytes));
            id = QByteArray(fx.store.AddPicture("Plan", name, QString())->Attribute("id")).toInt();
            QVERIFY(fx.store.AddDeviceSpot(fx.store.AddScene(id), m_hall, 0, 1, QPoint(20, 20)));
            QCOMPARE(fx.store.Save(), 0);
        }
        const qint64 before = BytesReadByThisThread();
        QVERIFY(before >= 0);
        CEMapDlg dialog;
        const qint64 read = BytesReadByThisThread() - before;
        QVERIFY2(read < kHeaderRead, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        CMapView *view = dialog.mapView();
        QCOMPARE(view->cachedMap(id) != nullptr, outcome != REFUSED);

        dialog.show();
        QTreeWidget *tree = dialog.tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        if (outcome == REFUSED) {
            QVERIFY(!view->currentMap());
            // The operator is told where the map would be.
            QVERIFY(view->showsUnshownMap());
            QStringList texts;
            for (QGraphicsItem *item : view->scene()->items())
                if (auto *text = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
                    texts << text->text();
            QCOMPARE(texts, QStringList{Tr("Emap.The picture could not be shown.")});
            QVERIFY(CMapPictureCache::Shared()->WaitForDecodes(kWait));
            QCOMPARE(m_decodes.load(), 0);
            // Nor does the worker's road take it.
            QVERIFY(CMapStore::DecodePicture(path).isNull());
            return;
        }
        CMapScene *map = view->currentMap();
        QVERIFY(map);
        QVERIFY(!view->showsUnshownMap());
        QCOMPARE(map->id, id);
        QCOMPARE(map->spotMap().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(map->hasPicture() || map->pictureNotice()->isVisible(), kWait);
        QCOMPARE(m_decodes.load(), 1);
        QCOMPARE(map->hasPicture(), outcome == SHOWN);
        QCOMPARE(map->pictureNotice()->isVisible(), outcome == NOT_SHOWN);
    }

    // A decode that runs past its bound is left: the map stands with its spots on the grey field
    // and says the picture could not be shown; what the decode brings later is not taken.
    void decodePastItsBoundIsLeft()
    {
        const QString dataDir = freshDir();
        CAppContext::GetInstance()->m_strDataDir = dataDir;
        {
            MapFixture fx(dataDir);
            const int id = fx.AddMap("hall", 600, 400);
            QVERIFY(fx.store.AddDeviceSpot(fx.store.FindScene(id), m_hall, 0, 1, QPoint(120, 80)));
            QCOMPARE(fx.store.Save(), 0);
        }
        CMapPictureCache::Shared()->SetDecodeBound(50);
        closeGate();
        CEMapDlg dialog;
        dialog.show();
        QTreeWidget *tree = dialog.tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        CMapScene *map = dialog.mapView()->currentMap();
        QVERIFY(map);
        QTRY_VERIFY_WITH_TIMEOUT(map->pictureNotice()->isVisible(), kWait);
        QCOMPARE(map->pictureNotice()->text(), Tr("Emap.The picture could not be shown."));
        QCOMPARE(map->spotMap().size(), 1);
        QVERIFY(!map->hasPicture());
        QCOMPARE(m_decodes.load(), 1);

        openGate();
        QVERIFY(CMapPictureCache::Shared()->WaitForDecodes(kWait));
        QCoreApplication::processEvents();
        QVERIFY(!map->hasPicture());
        QVERIFY(map->pictureNotice()->isVisible());
    }

    // The cache goes, as at the program's close, while a decode runs: it does not wait for it,
    // and the decode, let go later, learns that nobody takes its picture.
    void cacheGoesWithoutWaitingForItsDecode()
    {
        struct Probe
        {
            QSemaphore gate;
            QSemaphore valveShut;
            std::atomic<int> started{0};
            std::atomic<int> ended{0};
            std::atomic<bool> cancelled{false};
            std::atomic<bool> pictureNull{false};
        };
        auto probe = std::make_shared<Probe>();
        MapFixture fx(freshDir());
        fx.AddMap("hall", 600, 400);
        auto *cache = new CMapPictureCache;
        cache->SetDecoder([probe](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
            ++probe->started;
            probe->gate.acquire();
            QImage image = CMapStore::DecodePicture(path, size, &cancelled);
            probe->cancelled = cancelled.load();
            probe->pictureNull = image.isNull();
            ++probe->ended;
            return image;
        });
        std::shared_ptr<CMapPicture> picture = cache->Find(fx.store, "hall.png");
        QVERIFY(picture);
        cache->Decode(picture);
        QTRY_COMPARE_WITH_TIMEOUT(probe->started.load(), 1, kWait);
        // Opens the gate only for a cache that would wait for ever.
        std::thread valve([probe] {
            if (!probe->valveShut.tryAcquire(1, 2 * kWait))
                probe->gate.release();
        });
        delete cache;
        const int endedBeforeTheGate = probe->ended.load();
        probe->valveShut.release();
        valve.join();
        QCOMPARE(endedBeforeTheGate, 0);

        probe->gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(probe->ended.load(), 1, kWait);
        QVERIFY(probe->cancelled.load());
        QVERIFY(probe->pictureNull.load());
        QCoreApplication::processEvents();
        QCOMPARE(picture->state(), CMapPicture::DECODING);
    }

    // A map has its picture's own size, whatever the format: its width across, its height down.
    void mapHasItsPicturesOwnSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("PNG") << "plan.png" << saved("PNG", 64, 48);
        QTest::newRow("JPEG") << "plan.jpg" << saved("JPG", 64, 48);
        QTest::newRow("BMP") << "plan.bmp" << saved("BMP", 64, 48);
        QTest::newRow("XPM") << "plan.xpm" << saved("XPM", 64, 48);
    }
    void mapHasItsPicturesOwnSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        MapFixture fx(freshDir());
        QVERIFY(write(fx.store.MapFolder() + name, bytes));
        const int id = QByteArray(fx.store.AddPicture("Plan", name, QString())->Attribute("id")).toInt();
        fx.store.AddScene(id);
        CMapView view(&fx.store, false);
        view.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        view.showMap(id);
        CMapScene *map = view.currentMap();
        QVERIFY(map);
        QCOMPARE(map->mapSize(), QSize(64, 48));
        QTRY_VERIFY_WITH_TIMEOUT(map->hasPicture(), kWait);
        QCOMPARE(map->picture().size(), QSize(64, 48));
    }

    // The BMPs that cost the general reader most, read for a view: shown, scaled to the view's
    // pixels, and the program's peak memory stays far below what the whole picture takes (a
    // quarter of a gigabyte as 32-bit pixels).
    void largeBmpDecodesWithinBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("8192 x 8190 in runs, 558 KB") << BmpFiles::largeRle8();
        QTest::newRow("8192 x 8190 plain 8-bit, 64 MB") << BmpFiles::largePlain8();
    }
    void largeBmpDecodesWithinBoundedMemory()
    {
        QFETCH(QByteArray, bytes);
        MapFixture fx(freshDir());
        QVERIFY(write(fx.store.MapFolder() + "plan.bmp", bytes));
        bytes.clear();
        const int id = QByteArray(fx.store.AddPicture("Plan", "plan.bmp", QString())->Attribute("id")).toInt();
        fx.store.AddScene(id);
        CMapView view(&fx.store, false);
        view.setMapInfo(fx.store.MapInfo(), fx.store.ImageInfo());
        // Not left on a loaded machine: the memory is what counts here, not the time.
        CMapPictureCache::Shared()->SetDecodeBound(kSlowWait);
        if (!resetPeak())
            QSKIP("the kernel keeps no resettable peak of this process");
        const double before = statusMiB("VmRSS:");
        view.showMap(id);
        CMapScene *map = view.currentMap();
        QVERIFY(map);
        QCOMPARE(map->mapSize(), QSize(8192, 8190));
        QTRY_VERIFY_WITH_TIMEOUT(map->hasPicture() || map->pictureNotice()->isVisible(), kSlowWait);
        const double peak = statusMiB("VmHWM:") - before;
        QVERIFY(map->hasPicture());
        const QSize pixels = map->picture().size();
        QVERIFY(qint64(pixels.width()) * pixels.height() <= CMapPictureCache::VIEW_PIXELS);
        // The view's picture (48 MB) and what the sanitizer adds to it; the whole read took 380.
        QVERIFY2(peak < 160, qPrintable(QStringLiteral("peak %1 MiB above the start").arg(peak)));
    }

    // What a picture holds beside its pixels is not kept by its decode, however much it takes once
    // unpacked: the picture decodes at its own size and at half of it, right, with no text kept,
    // and the memory it takes stays far below that (a thousandth of a PNG's compressed text here
    // unpacks to a megabyte, kept more than once by the general reader).
    void dataBesideThePixelsIsNotKept_data()
    {
        using namespace PictureExtras;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("PNG, 400 compressed text chunks of 1 MiB")
            << "plan.png" << pngWithText(64, 48, COMPRESSED, 400, 1 << 20);
        QTest::newRow("PNG, 400 international text chunks of 1 MiB")
            << "plan.png" << pngWithText(64, 48, INTERNATIONAL, 400, 1 << 20);
        QTest::newRow("PNG, 40 plain text chunks of 1 MiB") << "plan.png" << pngWithText(64, 48, PLAIN, 40, 1 << 20);
        QTest::newRow("JPEG, 15 MiB of comments before its frame")
            << "plan.jpg" << jpegWithComments(64, 48, 15 << 20, false);
        QTest::newRow("JPEG, 60 MiB of comments between its scans")
            << "plan.jpg" << jpegWithComments(64, 48, 60 << 20, true);
    }
    void dataBesideThePixelsIsNotKept()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QString path = freshDir() + "/" + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(write(path, bytes));
        bytes.clear();
        const bool png = name.endsWith(".png");
        if (!resetPeak())
            QSKIP("the kernel keeps no resettable peak of this process");
        const double before = statusMiB("VmRSS:");
        const QList<QSize> sizes{QSize(64, 48), QSize(32, 24)};
        QList<QImage> images;
        for (const QSize size : sizes)
            images << CMapStore::DecodePicture(path, size);
        const double peak = statusMiB("VmHWM:") - before;
        QVERIFY2(peak < 256, qPrintable(QStringLiteral("peak %1 MiB above the start").arg(peak)));
        for (int i = 0; i < sizes.size(); ++i) {
            const QSize size = sizes[i];
            const QImage &image = images[i];
            QCOMPARE(image.size(), size);
            QVERIFY2(image.textKeys().isEmpty(),
                     qPrintable(QStringLiteral("%1 texts kept").arg(image.textKeys().size())));
            // The left half in its colour, the right one see-through (a PNG's) or in its own.
            const QColor left = image.pixelColor(2, size.height() / 2);
            const QColor right = image.pixelColor(size.width() - 3, size.height() / 2);
            const auto near = [](const QColor &a, const QColor &b) {
                return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
            };
            QVERIFY2(near(left, PictureExtras::kLeft) && left.alpha() == 255, qPrintable(left.name(QColor::HexArgb)));
            QVERIFY2(png ? right.alpha() == 0 : near(right, PictureExtras::kRight),
                     qPrintable(right.name(QColor::HexArgb)));
        }
    }

    // A decode left past its bound keeps its place among those that may run at once until its
    // thread has ended: a picture asked for meanwhile waits, and is decoded once one has ended.
    void abandonedDecodeKeepsItsPlaceUntilItEnds()
    {
        struct Probe
        {
            QSemaphore gate;
            std::atomic<int> started{0};
        };
        auto probe = std::make_shared<Probe>();
        MapFixture fx(freshDir());
        QStringList names;
        for (int i = 0; i <= CMapPictureCache::DECODES_AT_ONCE; ++i) {
            names << QStringLiteral("plan%1.png").arg(i);
            fx.AddMap(QStringLiteral("plan%1").arg(i), 60, 40);
        }
        CMapPictureCache cache;
        cache.SetDecoder([probe](const QString &path, QSize size, const std::atomic<bool> &cancelled) {
            ++probe->started;
            probe->gate.acquire();
            return CMapStore::DecodePicture(path, size, &cancelled);
        });
        cache.SetDecodeBound(1);
        QList<std::shared_ptr<CMapPicture>> pictures;
        for (const QString &name : names)
            pictures << cache.Find(fx.store, name);
        for (int i = 0; i < CMapPictureCache::DECODES_AT_ONCE; ++i)
            cache.Decode(pictures[i]);
        QTRY_COMPARE_WITH_TIMEOUT(probe->started.load(), int(CMapPictureCache::DECODES_AT_ONCE), kWait);
        for (int i = 0; i < CMapPictureCache::DECODES_AT_ONCE; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(pictures[i]->state(), CMapPicture::FAILED, kWait);
        QCOMPARE(cache.Decoding(), int(CMapPictureCache::DECODES_AT_ONCE));

        cache.SetDecodeBound(CMapPictureCache::DECODE_MS);
        std::shared_ptr<CMapPicture> last = pictures.last();
        cache.Decode(last);
        QCOMPARE(last->state(), CMapPicture::DECODING);
        QCOMPARE(cache.Decoding(), int(CMapPictureCache::DECODES_AT_ONCE));

        // One left decode ends: its place goes to the waiting picture.
        probe->gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(probe->started.load(), int(CMapPictureCache::DECODES_AT_ONCE) + 1, kWait);
        probe->gate.release(CMapPictureCache::DECODES_AT_ONCE);
        QTRY_COMPARE_WITH_TIMEOUT(last->state(), CMapPicture::READY, kWait);
        QVERIFY(cache.WaitForDecodes(kWait));
        QCOMPARE(cache.Decoding(), 0);
    }
};

QTEST_MAIN(TestMapPictures)
#include "TestMapPictures.moc"
