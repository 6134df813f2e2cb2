// The e-map view dialog: its tree of maps and spots from "map.info", reloads after the editor's
// saves, deleted devices, clicks on entries and links, and alarms sent from another thread.
#include <QTreeWidget>
#include <QtTest>
#include <thread>

#include "MapFixture.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "pages/PageDevices.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapView.h"

// Each test builds its own CEMapDlg, which reads "map.info" from the data folder that initTestCase
// points at m_dir.
class TestEMapDlg : public QObject
{
    Q_OBJECT
    PageDevices m_devices;
    QTemporaryDir m_dir;
    // Ids of the two devices added once in initTestCase; m_lobby and m_yard are map ids, made anew
    // by init before each test.
    int m_hall = 0;
    int m_blank = 0;
    int m_lobby = 0;
    int m_yard = 0;

    // The texts in column 0 of an item's children, in tree order, so whole entry lists can be
    // compared at once.
    QStringList texts(QTreeWidgetItem *item) const
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        m_hall = m_devices.Add("Hall", "127.0.0.1");
        // A device with an empty name and an address with a port; the tree test expects its entry
        // to show that address in place of a name.
        m_blank = m_devices.Add("", "127.0.0.1:9000");
        QVERIFY(m_hall > 0 && m_blank > 0);
        // Set before any dialog is built, so every dialog reads the maps init writes under m_dir.
        CAppContext::GetInstance()->m_strDataDir = m_dir.path();
    }

    // Written as the editor page writes it.
    void init()
    {
        // Removes the file a previous test left or changed, so each test starts from the same two
        // maps and five spots.
        QFile::remove(m_dir.path() + "/maps/map.info");
        MapFixture fx(m_dir.path());
        m_lobby = fx.AddMap("Lobby", 600, 400);
        m_yard = fx.AddMap("Yard", 400, 300);
        TiXmlElement *lobby = fx.store.FindScene(m_lobby);
        QVERIFY(fx.store.AddDeviceSpot(lobby, m_hall, 2, 1, QPoint(100, 50)));
        QVERIFY(fx.store.AddDeviceSpot(lobby, m_hall, 2, 0, QPoint(120, 60)));
        QVERIFY(fx.store.AddDeviceSpot(lobby, m_blank, 0, 0, QPoint(140, 70)));
        // No device has this id; the tree test expects the lobby to list no entry for it.
        QVERIFY(fx.store.AddDeviceSpot(lobby, 999999, 0, 1, QPoint(160, 80))); // no such device
        QVERIFY(fx.store.AddLinkSpot(lobby, fx.store.FindPicture(m_yard), QPoint(200, 90)));
        // A second copy of the yard's scene; the tree test still expects exactly two top-level
        // items.
        fx.store.MapInfo()->InsertEndChild(*fx.store.FindScene(m_yard)); // the yard listed twice
        QCOMPARE(fx.store.Save(), 0);
    }

    void treeListsMapsAndSpots()
    {
        CEMapDlg dialog;
        QTreeWidget *tree = dialog.tree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QString("Lobby"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QString("Yard"));
        const QString alarm = CInitLanguage::GetInstance()->translate("AlarmChannel");
        // Channel 2 of the hall is expected as "3"; a spot of channel type 0 carries the
        // translated alarm word, the blank device shows its address, and the link shows the linked
        // map's name.
        QCOMPARE(texts(tree->topLevelItem(0)),
                 QStringList({"Hall:3", "Hall:" + alarm + "3", "127.0.0.1:9000:" + alarm + "1", "Yard"}));
        // Building the dialog only fills the tree; no map is shown until an entry is clicked.
        QVERIFY(!dialog.mapView()->currentMap());
    }

    void clicksShowMapsAndSpots()
    {
        CEMapDlg dialog;
        QTreeWidgetItem *lobby = dialog.tree()->topLevelItem(0);
        dialog.onTreeItemClicked(lobby);
        QCOMPARE(dialog.mapView()->currentMap()->id, m_lobby);
        // A link entry centres its own map on the link.
        dialog.onTreeItemClicked(lobby->child(3));
        QCOMPARE(dialog.mapView()->currentMap()->id, m_lobby);
        // A click on the link spot opens the linked map.
        CMapLabelItem *link = dialog.mapView()->currentMap()->spot(qint64(m_yard) * 1024);
        QVERIFY(link);
        dialog.mapItemClicked(link);
        QCOMPARE(dialog.mapView()->currentMap()->id, m_yard);
    }

    void reloadKeepsTheShownMap()
    {
        CEMapDlg dialog;
        // Shows the lobby centred on a chosen point, which a reload is expected to keep.
        dialog.mapView()->switchMapScene(m_lobby, QPointF(123, 45));
        dialog.onUpdateMap();
        QVERIFY(dialog.mapView()->currentMap());
        QCOMPARE(dialog.mapView()->currentMap()->id, m_lobby);
        QCOMPARE(dialog.mapView()->centre(), QPoint(123, 45));
        // The editor took the lobby away.
        CMapStore store(m_dir.path());
        store.Load();
        store.RemoveScene(store.FindScene(m_lobby));
        store.RemovePicture(store.FindPicture(m_lobby));
        QCOMPARE(store.Save(), 0);
        dialog.onUpdateMap();
        // Once its map is gone, a reload shows no map, and the tree keeps only the yard.
        QVERIFY(!dialog.mapView()->currentMap());
        QCOMPARE(dialog.tree()->topLevelItemCount(), 1);
    }

    void deletedDeviceLeavesTreeAndMap()
    {
        const int gone = m_devices.Add("Gone", "127.0.0.1");
        {
            CMapStore store(m_dir.path());
            store.Load();
            // A spot for a device made only for this test, so deleting it leaves the other tests'
            // devices alone.
            QVERIFY(store.AddDeviceSpot(store.FindScene(m_yard), gone, 0, 1, QPoint(10, 10)));
            QCOMPARE(store.Save(), 0);
        }
        CEMapDlg dialog;
        dialog.mapView()->switchMapScene(m_yard, QPointF());
        QCOMPARE(texts(dialog.tree()->topLevelItem(1)), QStringList({"Gone:1"}));
        // The data centre forgets the device before the dialog hears of it, the order in which the
        // dialog is expected to find it gone.
        CDataCenter::GetInstance()->DeleteDevice(gone);
        dialog.slot_DelDevice(gone, 0);
        QVERIFY(texts(dialog.tree()->topLevelItem(1)).isEmpty());
        QVERIFY(dialog.mapView()->currentMap()->spotMap().isEmpty());
        // The lobby's four entries stay: only the deleted device's entries and spots go.
        QCOMPARE(texts(dialog.tree()->topLevelItem(0)).size(), 4);
    }

    // The alarm handling calls from its own thread; the map works in the GUI thread.
    void alarmsFromAnotherThreadBlinkTheSpot()
    {
        CEMapDlg dialog;
        // The yard is shown, so the alarm must switch the view to the lobby, where the hall's spot
        // is.
        dialog.mapView()->showMap(m_yard);
        std::thread sender([&dialog, this] { dialog.SendEmapAlarm(m_hall, 2, 1, 1); });
        // The call has returned on the other thread, yet nothing in the map may have changed,
        // since the GUI thread has not run its event loop.
        sender.join();
        CMapScene *lobby = dialog.mapView()->cachedMap(m_lobby);
        CMapLabelItem *spot = lobby->spot(qint64(m_hall) * 1024 + 512 + 2);
        QVERIFY(spot);
        QVERIFY(!spot->isBlinking()); // not before the GUI thread runs it
        // QTRY_VERIFY_WITH_TIMEOUT runs the event loop until the spot blinks or 30 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(spot->isBlinking(), 30000);
        QCOMPARE(dialog.mapView()->currentMap(), lobby);
        std::thread ender([&dialog, this] { dialog.SendAllAlarmMiss(m_hall, 0); });
        ender.join();
        // The end of all the hall's alarms, also sent from another thread, is expected to stop the
        // blink once the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(!spot->isBlinking(), 30000);
    }
};

QTEST_MAIN(TestEMapDlg)
#include "TestEMapDlg.moc"
