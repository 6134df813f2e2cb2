// The e-map view's spot pop-up in the program as main() builds it, on the device simulator: a
// click on a camera's spot says in the pop-up why it shows no video (the same stream shown in Live
// View, the camera not logged in, the camera gone offline), and shows video without a word when
// the camera opens.
#include <QtTest>

#include "DeviceByName.h"
#include "ProgramFixture.h"
#include "TreeMenu.h"
#include "app/OperationErrorTexts.h"
#include "engine/CRealPlayMdl.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CViewDialog.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "platform/ddraw/FrameWindow.h"

#include <QAbstractButton>
#include <QCursor>
#include <QImage>
#include <QTreeWidget>
#include <memory>

namespace {
const int kWait = ProgramFixture::kWait;

// How each row's camera stands when its spot is clicked.
enum Standing { OPENS, SHOWN_IN_LIVE_VIEW, NOT_LOGGED_IN, GONE_OFFLINE };

const QStringList kCameras = {QStringLiteral("gate"), QStringLiteral("porch"), QStringLiteral("shed"),
                              QStringLiteral("attic")};
} // namespace

class TestProgramEmapPopup : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    COrganizationswnd *m_tree = nullptr;

    CEMapDlg *dialog() const { return m_window->findChild<CEMapDlg *>(); }
    CMapView *view() const { return dialog()->mapView(); }

    bool Control(const QByteArray &command) const
    {
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, m_sim.servicePort) == 0;
    }

    // The camera's entry of the live page's tree menu chosen as the operator does.
    bool Choose(const QString &camera, int action) const
    {
        QTreeWidgetItem *item = ProgramFixture::DeviceItem(m_tree, camera);
        return item && !ChooseInTreeMenu(m_tree->Devicetree(), item, action).isEmpty();
    }

    // A floor plan with the video spot of each camera, saved as the editor saves it.
    static bool SaveFloor()
    {
        CMapStore store(CAppContext::GetInstance()->m_strDataDir);
        store.Load();
        QImage plan(1200, 800, QImage::Format_RGB32);
        plan.fill(QColor(214, 230, 232));
        if (!QDir().mkpath(store.MapFolder()) || !plan.save(store.MapFolder() + QStringLiteral("floor.png")))
            return false;
        TiXmlElement *img = store.AddPicture(QStringLiteral("floor"), QStringLiteral("floor.png"), QString());
        const int id = QByteArray(img->Attribute("id")).toInt();
        TiXmlElement *scene = store.AddScene(id);
        for (int i = 0; i < kCameras.size(); ++i)
            if (!store.AddDeviceSpot(scene, DeviceId(kCameras.at(i)), 0, 1, QPoint(200 + 250 * i, 300)))
                return false;
        return store.Save() == 0;
    }

private slots:
    void initTestCase()
    {
        QStringList devices;
        for (const QString &camera : kCameras)
            devices << ProgramFixture::Device(camera, QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1);
        QVERIFY(m_sim.start(devices));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), 1));
        QVERIFY(StartDemoProgram());
        QVERIFY(SaveFloor());
        m_window = ProgramFixture::OpenMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Live View from the start page, and the map from its e-map button.
        auto *tile = m_window->widget(0)->findChild<QAbstractButton *>(QStringLiteral("LiveView"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        auto *live = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0));
        QVERIFY(live);
        m_tree = LiveViewPageTree(live);
        QVERIFY(m_tree);
        auto *mapButton = live->findChild<QAbstractButton *>(QStringLiteral("btnEmap"));
        QVERIFY(mapButton);
        QTest::mouseClick(mapButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->isVisible(), kWait);
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        QTreeWidget *maps = dialog()->tree();
        QCOMPARE(maps->topLevelItemCount(), 1);
        QTest::mouseClick(maps->viewport(), Qt::LeftButton, {}, maps->visualItemRect(maps->topLevelItem(0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(view()->currentMap() && view()->currentMap()->hasPicture(), kWait);
    }

    void cleanupTestCase() { ProgramFixture::Finish(m_window); }

    void spotPopupSaysWhyItShowsNoVideo_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<int>("standing");
        QTest::addColumn<QString>("told");
        QTest::newRow("its stream shown in Live View")
            << "porch" << int(SHOWN_IN_LIVE_VIEW) << OpenResultText(CRealPlayMdl::ResultAlreadyShown);
        QTest::newRow("not logged in") << "shed" << int(NOT_LOGGED_IN) << DeviceOfflineText();
        QTest::newRow("gone offline") << "attic" << int(GONE_OFFLINE) << DeviceOfflineText();
        QTest::newRow("opens") << "gate" << int(OPENS) << QString();
    }
    void spotPopupSaysWhyItShowsNoVideo()
    {
        QFETCH(QString, camera);
        QFETCH(int, standing);
        QFETCH(QString, told);
        const int id = DeviceId(camera);
        QVERIFY(id > 0);
        switch (standing) {
        case SHOWN_IN_LIVE_VIEW: {
            // The sub stream, the one the map's pop-up asks for, into Live View's active window.
            QVERIFY(Choose(camera, CDeviceTreeMenu::SubStream));
            const std::string key = CDataCenter::ChannelKey(id, 0);
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    ChannelStreamState state;
                    return CDataCenter::GetInstance()->GetChannelStreamState(key, &state) && state.isOpen == 1
                        && state.streamType == 2;
                }(),
                kWait);
            break;
        }
        case GONE_OFFLINE:
            QVERIFY(Choose(camera, CDeviceTreeMenu::Login));
            QTRY_VERIFY_WITH_TIMEOUT(ProgramFixture::DeviceLoggedIn(id), kWait);
            QVERIFY(Control("offline device=" + camera.toUtf8()));
            QVERIFY(Control("disconnect device=" + camera.toUtf8()));
            QTRY_VERIFY_WITH_TIMEOUT(!ProgramFixture::DeviceLoggedIn(id), kWait);
            break;
        case OPENS:
            QVERIFY(Choose(camera, CDeviceTreeMenu::Login));
            QTRY_VERIFY_WITH_TIMEOUT(ProgramFixture::DeviceLoggedIn(id), kWait);
            break;
        default: break;
        }

        CMapLabelItem *spot = view()->currentMap()->spot(CMapStore::SpotKey(id, 1, 0));
        QVERIFY(spot);
        const QPoint at = view()->mapFromScene(spot->mapToScene(QPointF(20, -10)));
        // The pop-up opens under the pointer, where the operator's click leaves it.
        QCursor::setPos(view()->viewport()->mapToGlobal(at));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
        CViewDialog *popup = view()->preview();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kWait);
        CPlayWndInfo *record = CAppContext::GetInstance()->GetEmapWnd(1);
        if (told.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!popup->videoSurface()->CurrentFrame().isNull(), kWait);
            QCOMPARE(popup->message(), QString());
            QCOMPARE(ProgramFixture::Peek([&] { return record->m_nPlayState; }), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(popup->message(), told, kWait);
            QCOMPARE(ProgramFixture::Peek([&] { return record->m_nPlayState; }), 0);
            QVERIFY(popup->videoSurface()->CurrentFrame().isNull());
        }
        // A second click on the spot closes the pop-up.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(ProgramFixture::Peek([&] { return record->m_nPlayState; }), 0, kWait);
    }
};

QTEST_MAIN(TestProgramEmapPopup)
#include "TestProgramEmapPopup.moc"
