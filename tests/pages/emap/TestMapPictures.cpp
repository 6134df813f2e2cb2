// Map pictures shared by the views: each file decoded once in a worker, large ones scaled down for
// the view yet drawn at their own size, a file written anew decoded anew, a view that goes while
// its picture decodes, and the view dialog that reloads only what a save changed.
#include <QGraphicsPixmapItem>
#include <QSemaphore>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>

#include "MapFixture.h"
#include "app/CAppContext.h"
#include "pages/PageDevices.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPictureCache.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapView.h"

namespace {
const int kWait = 30000;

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
        CMapPictureCache::Shared()->SetDecoder([this](const QString &path, QSize size) {
            ++m_decodes;
            m_gate.acquire();
            m_gate.release();
            return CMapStore::DecodePicture(path, size);
        });
    }
    void init() { m_decodes = 0; }
    void cleanup()
    {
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
};

QTEST_MAIN(TestMapPictures)
#include "TestMapPictures.moc"
