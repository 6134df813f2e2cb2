// The map view: maps built once and switched, zoom and pan, dropped channels, alarms that blink
// their spots and bring their map into view, and the live preview of a clicked video spot.
#include <QGraphicsSceneMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>

#include "MapFixture.h"
#include "RecordingHost.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "engine/CRealPlayMdl.h"
#include "msg/LiveMsgFields.h"
#include "pages/PageDevices.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPictureCache.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CThumbnail.h"
#include "pages/emap/CViewDialog.h"
#include "video/CRealPlayHandle.h"
#include "widgets/MyMimeData.h"

namespace {

// Collects an element's attribute names in document order, so a comparison checks both the exact
// set and its order.
QStringList attributeNames(const TiXmlElement *e)
{
    QStringList out;
    for (const TiXmlAttribute *a = e->FirstAttribute(); a; a = a->Next())
        out << QString::fromUtf8(a->Name());
    return out;
}

} // namespace

class TestMapView : public QObject
{
    Q_OBJECT
    PageDevices m_devices;
    QTemporaryDir m_dir;
    int m_n = 0;
    int m_online = 0;
    int m_offline = 0;
    std::unique_ptr<MapFixture> m_fx;
    std::unique_ptr<CMapView> m_view;
    int m_hall = 0;
    int m_yard = 0;
    RecordingHost m_host;

    // Each call builds a fresh fixture in its own numbered folder under the temporary directory,
    // so no test sees another's files. The hall (1000 by 750) and the yard (400 by 300) are added
    // before the view is made, and the hall is shown first. Every test that calls this gets a new
    // view.
    void open(bool editable)
    {
        m_fx = std::make_unique<MapFixture>(m_dir.path() + QString("/%1").arg(++m_n));
        m_hall = m_fx->AddMap("hall", 1000, 750);
        m_yard = m_fx->AddMap("yard", 400, 300);
        // The view keeps a pointer to the fixture's store, so the fixture must outlive it;
        // cleanup() resets the view first for that reason.
        m_view = std::make_unique<CMapView>(&m_fx->store, editable);
        m_view->resize(800, 600);
        // The preview tests read the play record at index 0, which is the same index set here.
        m_view->setPopupIndex(0);
        m_view->setMapInfo(m_fx->store.MapInfo(), m_fx->store.ImageInfo());
        m_view->showMap(m_hall);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_devices.Open());
        // The first device is the one whose spots are expected to preview; the second plays the
        // device that is not logged in.
        m_online = m_devices.Add("Door", "127.0.0.1", 55);
        m_offline = m_devices.Add("Gate", "127.0.0.1");
        // The online device must be at most 1000, because a device above 1000 gets no preview (see
        // noPreview).
        QVERIFY(m_online > 0 && m_online <= 1000 && m_offline > 0);
        // The play handle is a shared instance, so it posts into the recording host for the whole
        // run and is cut loose again in cleanupTestCase().
        CRealPlayHandle::GetInstance()->SetHost(&m_host);
        CRealPlayHandle::GetInstance()->SetBus(m_host.Bus());
    }
    void cleanupTestCase()
    {
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        // The maps' picture decodes end before the process does (a loaded machine leaves them
        // running past the last test, and the leak check counts their threads).
        QVERIFY(CMapPictureCache::Shared()->WaitForDecodes(60000));
    }
    void init()
    {
        // Posted messages and the play record start empty for each test, so counts such as the
        // single message after a click hold.
        m_host.posted.clear();
        CAppContext::GetInstance()->GetEmapWnd(0)->Reset();
    }
    void cleanup()
    {
        // The view is released before the fixture whose store it points into.
        m_view.reset();
        m_fx.reset();
    }

    void mapsAreBuiltOnceAndSwitched()
    {
        open(true);
        QCOMPARE(m_view->mapIds(), QList<int>({m_hall, m_yard}));
        // The first map shown is the cached scene of the hall, and its centre is the middle of its
        // 1000 by 750 picture.
        QCOMPARE(m_view->currentMap(), m_view->cachedMap(m_hall));
        QCOMPARE(m_view->centre(), QPoint(500, 375));
        CMapScene *yard = m_view->cachedMap(m_yard);
        m_view->showMap(m_yard);
        QCOMPARE(m_view->scene(), yard);
        QCOMPARE(m_view->centre(), QPoint(200, 150));
        // Removing the map on show leaves no current map, sets the thumbnail's ratio back to 1.0,
        // and takes the scene out of the store.
        m_view->removeMap(m_yard);
        QVERIFY(!m_view->currentMap());
        QCOMPARE(m_view->thumbnail()->xRatio(), 1.0);
        QVERIFY(!m_fx->store.FindScene(m_yard));
    }

    void zoomSteps()
    {
        open(true);
        // Level 50 is the unscaled view.
        QCOMPARE(m_view->transform().m11(), 1.0);
        m_view->slider()->setValue(58);
        // The expected scale equals 1.125 to the eighth power, and the slider sits eight steps
        // above 50.
        QVERIFY(qAbs(m_view->transform().m11() - 2.565784513950348) < 1e-9);
        m_view->slider()->setValue(50);
        QVERIFY(qAbs(m_view->transform().m11() - 1.0) < 1e-9);
        m_view->slider()->setValue(100);
        // The zoom buttons go no further than the slider's ends, 100 at the top and 1 at the
        // bottom.
        m_view->panelButton("larger")->click();
        QCOMPARE(m_view->zoomLevel(), 100);
        m_view->slider()->setValue(1);
        m_view->panelButton("smaller")->click();
        QCOMPARE(m_view->zoomLevel(), 1);
        m_view->slider()->setValue(50);
        // A wheel event with a positive vertical angle delta of 120, sent at level 50, lowers the
        // level by exactly one step, to 49.
        QWheelEvent away(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &away);
        QCOMPARE(m_view->zoomLevel(), 49);
    }

    // The slider lies between the zoom buttons: it covers no part of their pictures.
    void zoomButtonsShowWhole()
    {
        open(true);
        for (const char *name : {"larger", "smaller"}) {
            QToolButton *button = m_view->panelButton(QString::fromLatin1(name));
            QVERIFY(button);
            QVERIFY2(!m_view->slider()->geometry().intersects(button->geometry()), name);
        }
    }

    void zoomingOutBelow48Recentres()
    {
        open(true);
        // At 59 a moved centre stays where it was, while dropping from 47 to 46 puts the centre
        // back at the middle of the hall.
        m_view->slider()->setValue(60);
        m_view->translateto(QPoint(10, 10));
        m_view->slider()->setValue(59);
        QCOMPARE(m_view->centre(), QPoint(10, 10));
        m_view->slider()->setValue(47);
        m_view->translateto(QPoint(10, 10));
        m_view->slider()->setValue(46);
        QCOMPARE(m_view->centre(), QPoint(500, 375));
    }

    void panButtonsMoveFiftyPixels()
    {
        open(true);
        // The view is zoomed in first. Four clicks on "up" then move the centre from y 375 to y
        // 175, which is 50 scene units for each click.
        m_view->slider()->setValue(60);
        for (int i = 0; i < 4; ++i)
            m_view->panelButton("up")->click();
        QCOMPARE(m_view->centre(), QPoint(500, 175));
    }

    // Only the program's own payload for a channel node (type 2 or 3) adds a spot. A device node,
    // or the same text from a plain QMimeData, adds nothing.
    void channelDrops_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<bool>("added");
        QTest::newRow("video channel from the device tree") << true << 2 << true;
        QTest::newRow("alarm input from the device tree") << true << 3 << true;
        QTest::newRow("a device node") << true << 1 << false;
        QTest::newRow("text 2 from another program") << false << 2 << false;
    }
    // Text "2" from elsewhere is accepted as a drop but never taken for the program's own payload.
    void channelDrops()
    {
        QFETCH(bool, own);
        QFETCH(int, nodeType);
        QFETCH(bool, added);
        open(true);
        QSignalSpy changed(m_view.get(), &CMapView::mapChanged);
        QTreeWidgetItem item;
        // The tree item carries the channel number, device id and node type in the three roles
        // above Qt::UserRole, which is what MyMimeData passes along.
        item.setData(0, Qt::UserRole + 1, 2);
        item.setData(0, Qt::UserRole + 2, m_online);
        item.setData(0, Qt::UserRole + 3, nodeType);
        QMimeData foreign;
        MyMimeData mine;
        mine.setItem(&item);
        // Both payloads get the same text, so only the payload's type can tell them apart.
        QMimeData *mime = own ? static_cast<QMimeData *>(&mine) : &foreign;
        mime->setText("2");
        // The drop point is worked out from scene coordinates, so the stored posx and posy must
        // come back as the scene point (300, 200) and not as the viewport point.
        const QPoint at = m_view->mapFromScene(QPointF(300, 200));
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // Each added spot emits mapChanged once. A drop that is accepted but refused as a spot
        // emits nothing.
        QCOMPARE(changed.count(), added ? 1 : 0);
        TiXmlElement *spot = m_fx->store.FindScene(m_hall)->FirstChildElement("IDEV");
        QCOMPARE(spot != nullptr, added);
        if (spot) {
            QCOMPARE(attributeNames(spot), QStringList({"id", "channel", "channelType", "posx", "posy"}));
            // Node type 2 is stored with channelType "1" and node type 3 with "0".
            QCOMPARE(QString(spot->Attribute("channelType")), QString(nodeType == 2 ? "1" : "0"));
            QCOMPARE(QPoint(QByteArray(spot->Attribute("posx")).toInt(), QByteArray(spot->Attribute("posy")).toInt()),
                     QPoint(300, 200));
        }
    }

    void otherDropsAreRefused()
    {
        open(true);
        QMimeData mime;
        // A local file URL is refused at drop time, and the hall scene gains no child element at
        // all.
        mime.setUrls({QUrl::fromLocalFile("/tmp/plan.png")});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &enter);
        QDropEvent drop(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &drop);
        QVERIFY(!drop.isAccepted());
        QVERIFY(!m_fx->store.FindScene(m_hall)->FirstChildElement());
    }

    void linksNeverGoBothWays()
    {
        open(true);
        m_view->showMap(m_yard);
        // The yard may link to the hall. After that the hall may link neither back to the yard nor
        // to itself.
        QVERIFY(m_view->addLink(m_fx->store.FindPicture(m_hall), QPoint(5, 5)));
        m_view->showMap(m_hall);
        QVERIFY(!m_view->addLink(m_fx->store.FindPicture(m_yard), QPoint(5, 5)));
        QVERIFY(!m_view->addLink(m_fx->store.FindPicture(m_hall), QPoint(5, 5)));
    }

    void alarmOnTheShownMapBlinks()
    {
        open(false);
        // The view is opened read-only here. The spot is found again by the key made from device,
        // channel and type, in the same order as the arguments to addDevice.
        QVERIFY(m_view->addDevice(m_online, 1, 1, QPoint(100, 100)));
        CMapLabelItem *spot = m_view->currentMap()->spot(CMapStore::SpotKey(m_online, 1, 1));
        // A last argument of 1 raises the alarm and 0 ends it. The shown map's alarmCount follows
        // each change.
        m_view->on_emapAlarm(m_online, 1, 1, 1);
        QVERIFY(spot->isBlinking());
        QCOMPARE(m_view->currentMap()->alarmCount, 1);
        // Blinking flips the spot's text colour on a timer, so the test waits, with a generous
        // timeout, until yellow shows.
        QTRY_COMPARE_WITH_TIMEOUT(spot->textColor(), Qt::yellow, 30000);
        m_view->on_emapAlarm(m_online, 1, 1, 0);
        QVERIFY(!spot->isBlinking());
        QCOMPARE(m_view->currentMap()->alarmCount, 0);
    }

    void alarmBringsItsMapIntoView()
    {
        open(false);
        m_view->showMap(m_yard);
        QVERIFY(m_view->addDevice(m_online, 0, 0, QPoint(120, 80)));
        m_view->showMap(m_hall);
        // An alarm for a spot on another map switches the view to that map and centres it on the
        // spot.
        m_view->on_emapAlarm(m_online, 0, 0, 1);
        QCOMPARE(m_view->currentMap(), m_view->cachedMap(m_yard));
        QCOMPARE(m_view->centre(), QPoint(120, 80));
        QVERIFY(m_view->currentMap()->spotMap().first()->isBlinking());
        // Every alarm of the device ends.
        m_view->on_emapAlarm(m_online, 0, -1, 0);
        QVERIFY(!m_view->currentMap()->spotMap().first()->isBlinking());
        // A spot on no map: the view is left without one.
        m_view->on_emapAlarm(m_online, 9, 1, 1);
        QVERIFY(!m_view->currentMap());
    }

    void alarmElsewhereWaitsWhileTheShownMapCountsOne()
    {
        open(false);
        QVERIFY(m_view->addDevice(m_online, 1, 1, QPoint(100, 100)));
        m_view->showMap(m_yard);
        QVERIFY(m_view->addDevice(m_online, 2, 1, QPoint(50, 50)));
        // The alarm on the map on show raises its count to 1.
        m_view->on_emapAlarm(m_online, 2, 1, 1);
        QCOMPARE(m_view->currentMap()->alarmCount, 1);
        // With that alarm still counted, the alarm on the hall does not set the hall's spot
        // blinking.
        m_view->on_emapAlarm(m_online, 1, 1, 1);
        QVERIFY(!m_view->currentMap());
        QVERIFY(!m_view->cachedMap(m_hall)->spotMap().first()->isBlinking());
    }

    void clickOpensAndClosesLivePreview()
    {
        open(false);
        QVERIFY(m_view->addDevice(m_online, 2, 1, QPoint(100, 100)));
        // The spot key is built here from device, type and channel, in a different order from the
        // arguments given to addDevice.
        const qint64 key = CMapStore::SpotKey(m_online, 1, 2);
        CPlayWndInfo *record = CAppContext::GetInstance()->GetEmapWnd(0);
        QCursor::setPos(400, 300);
        // The first click on a spot opens the preview, posts exactly one message and marks the
        // record as playing in the preview widget. A second click on the same key closes it.
        emit m_view->currentMap()->itemClicked(key);
        QVERIFY(m_view->preview()->isVisible());
        QCOMPARE(m_view->openSpotKey(), key);
        QCOMPARE(m_host.posted.size(), 1);
        // The open message carries the channel, a window kind, the device and the window id, each
        // read through the LiveOpen accessors.
        const Inner_Msg_t open = m_host.posted.first();
        QCOMPARE(open.msgId, 160);
        QCOMPARE(LiveOpen::channel(open), intptr_t(2));
        QCOMPARE(LiveOpen::windowKind(open), intptr_t(5));
        QCOMPARE(LiveOpen::device(open), intptr_t(m_online));
        QCOMPARE(LiveOpen::windowId(open), intptr_t(0));
        QCOMPARE(record->m_nPlayState, 1);
        QCOMPARE(record->m_pWnd, static_cast<QWidget *>(m_view->preview()));
        emit m_view->currentMap()->itemClicked(key);
        QVERIFY(!m_view->preview()->isVisible());
        QCOMPARE(m_host.posted.size(), 2);
        QCOMPARE(m_host.posted.last().msgId, 152);
        // After closing, no spot counts as open (-1) and the record's play state is back to 0.
        QCOMPARE(m_view->openSpotKey(), qint64(-1));
        QCOMPARE(record->m_nPlayState, 0);
    }

    // The pop-up closed its own way (Escape here, which ends its stream as its menu's close does):
    // the next click on its spot opens it again, and plays, rather than being taken for the click
    // that closes it.
    void spotOpensAgainOnceItsPopupWasClosed()
    {
        open(false);
        QVERIFY(m_view->addDevice(m_online, 2, 1, QPoint(100, 100)));
        const qint64 key = CMapStore::SpotKey(m_online, 1, 2);
        emit m_view->currentMap()->itemClicked(key);
        QVERIFY(m_view->preview()->isVisible());
        QTest::keyClick(m_view->preview(), Qt::Key_Escape);
        QVERIFY(!m_view->preview()->isVisible());
        QCOMPARE(m_host.posted.last().msgId, 152);
        emit m_view->currentMap()->itemClicked(key);
        QVERIFY(m_view->preview()->isVisible());
        QCOMPARE(m_view->openSpotKey(), key);
        QCOMPARE(m_host.posted.last().msgId, 160);
        QCOMPARE(CAppContext::GetInstance()->GetEmapWnd(0)->m_nPlayState, 1);
    }

    // The view goes while its pop-up plays (the edit page's Back, the program's end): the stream is
    // closed and the record forgets the freed pop-up, so that no later refresh switch reaches it.
    void viewDestroyedWhileItsPreviewPlays()
    {
        open(false);
        QVERIFY(m_view->addDevice(m_online, 2, 1, QPoint(100, 100)));
        CPlayWndInfo *record = CAppContext::GetInstance()->GetEmapWnd(0);
        emit m_view->currentMap()->itemClicked(CMapStore::SpotKey(m_online, 1, 2));
        QCOMPARE(record->m_nPlayState, 1);
        // The pop-up's address is taken before the view is destroyed, because the close message
        // must still name it once it is freed.
        const auto popup = reinterpret_cast<intptr_t>(m_view->preview());
        m_view.reset();
        // Destroying the view posts one message of its own, after the one from the opening click.
        // That message's parameters match the opening's channel, kind and device.
        QCOMPARE(m_host.posted.size(), 2);
        const Inner_Msg_t close = m_host.posted.last();
        QCOMPARE(close.msgId, 152);
        QCOMPARE(close.param[0], intptr_t(2));
        QCOMPARE(close.param[3], intptr_t(5));
        QCOMPARE(close.param[4], popup);
        QCOMPARE(close.param[6], intptr_t(m_online));
        QCOMPARE(record->m_nPlayState, 0);
        QCOMPARE(record->m_pWnd, static_cast<QWidget *>(nullptr));
        QCOMPARE(record->m_hWnd, intptr_t(0));
    }

    void noPreview_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("told"); // by the pop-up; none shows without
        QTest::newRow("alarm input") << "alarm" << QString();
        QTest::newRow("map link") << "link" << QString();
        QTest::newRow("device above 1000") << "big" << QString();
        QTest::newRow("device not logged in") << "offline" << DeviceOfflineText();
        QTest::newRow("device gone") << "gone" << OpenResultText(CRealPlayMdl::ResultNoDevice);
    }
    void noPreview()
    {
        QFETCH(QString, what);
        QFETCH(QString, told);
        open(false);
        // The default key stands for an alarm input of the online device. The other rows replace
        // it with a map id, a device above 1000, the offline device, or 999 as a device that is
        // not there.
        qint64 key = CMapStore::SpotKey(m_online, 0, 1);
        if (what == "link")
            key = CMapStore::SpotKey(m_yard, 0, 0);
        else if (what == "big")
            key = CMapStore::SpotKey(1001, 1, 0);
        else if (what == "offline")
            key = CMapStore::SpotKey(m_offline, 1, 0);
        else if (what == "gone")
            key = CMapStore::SpotKey(999, 1, 0);
        emit m_view->currentMap()->itemClicked(key);
        // No row posts any message; only the offline and missing-device rows show the pop-up.
        QVERIFY(m_host.posted.isEmpty());
        // A spot of a device that is not logged in, or no longer there, opens the pop-up that says so.
        QCOMPARE(m_view->preview()->isVisible(), !told.isEmpty());
        if (!told.isEmpty())
            QCOMPARE(m_view->preview()->message(), told);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test, with init() and
// cleanup() around each one.
QTEST_MAIN(TestMapView)
#include "TestMapView.moc"
