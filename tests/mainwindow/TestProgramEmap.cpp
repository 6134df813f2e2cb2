// The electronic map in the program as main() builds it, on the device simulator: a floor plan
// with the camera's spot is saved to "map.info", the live page's map button opens the view dialog,
// a motion of the camera makes its spot blink and brings its map into view, and a click on the
// spot opens the camera's live video in the preview pop-up; a second click closes it. The editor
// page opens as the E-Map tab with the logged-in camera in its device tree; its video channel and
// alarm input dragged from there onto a map become spots, and the save reloads the dialog. With
// KORVEL_SHOTS naming a folder (run under a display; KORVEL_SKIN 1 or 2), the dialog with its
// pop-up is saved there as "emap_view_skin<N>.png", the editor as "emap_editor_skin<N>.png", and a map
// whose picture is a drawing under a floor plan's name as "emap_refused_skin<N>.png". "Add picture" in
// the editor refuses a pipe at Browse and copies a floor plan. A floor plan carrying much text shows
// without the program keeping it; a copy cancelled right before the program's close leaves nothing.
#include <QtTest>
#include <functional>

#include "CloseByButton.h"
#include "DeviceByName.h"
#include "ProgramFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "pages/devices/ImportWatch.h"
#include "pages/emap/AddPicture.h"
#include "pages/emap/BmpFiles.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CEMapEditPage.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/emap/CListWidgetWithDrag.h"
#include "pages/emap/CMapLabelItem.h"
#include "pages/emap/CMapPictureCopy.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CViewDialog.h"
#include "pages/emap/PictureExtras.h"
#include "pages/emap/TreeDrop.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "widgets/CDialogSeam.h"
#include "widgets/LoginTreeItem.h"

#include <QAbstractButton>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {
const int kWait = 60000;
const int kMotion = 1;

// A floor plan to look at in the screenshots: rooms along a corridor, doors left open.
QImage FloorPlan(int w, int h, const QColor &floor)
{
    QImage plan(w, h, QImage::Format_RGB32);
    plan.fill(floor);
    QPainter p(&plan);
    p.setPen(QPen(QColor(60, 60, 70), 8));
    p.drawRect(20, 20, w - 40, h - 40);
    const int corridor = h / 2;
    p.drawLine(20, corridor - 60, w - 20, corridor - 60);
    p.drawLine(20, corridor + 60, w - 20, corridor + 60);
    for (int x = w / 4; x < w - 40; x += w / 4) {
        p.drawLine(x, 20, x, corridor - 60);
        p.drawLine(x, corridor + 60, x, h - 20);
    }
    p.setPen(QPen(floor, 10));
    for (int x = w / 8; x < w; x += w / 4) {
        p.drawLine(x - 30, corridor - 60, x + 30, corridor - 60);
        p.drawLine(x - 30, corridor + 60, x + 30, corridor + 60);
    }
    return plan;
}

} // namespace

class TestProgramEmap : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_gate = 0;
    int m_plan = 0;

    bool Raise(int state)
    {
        const QByteArray command = "alarm device=gate kind=1 index=0 state=" + QByteArray::number(state);
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, m_sim.servicePort) == 0;
    }

    CMapView *view() const { return HandlerOf<CEMapDlg>(*m_window)->mapView(); }

    // Saves a map `name` whose picture is the map folder's file `file`, which `write` writes.
    static bool SaveMap(const QString &name, const QString &file, const std::function<bool(const QString &)> &write)
    {
        CMapStore store(CAppContext::GetInstance()->m_strDataDir);
        store.Load();
        if (!write(store.MapFolder() + file))
            return false;
        TiXmlElement *img = store.AddPicture(name, file, QString());
        if (!img)
            return false;
        store.AddScene(QByteArray(img->Attribute("id")).toInt());
        return store.Save() == 0;
    }

    // The E-Map tab, brought up by a click on it; null when it is not there.
    CEMapEditPage *ShowEditorTab() const
    {
        auto *editor = qobject_cast<CEMapEditPage *>(CGuiCenter::GetInstance()->PeekPage(TAB_EMAP));
        return editor && ProgramFixture::ClickPageTab(*m_window, editor) ? editor : nullptr;
    }

    // Opens the view dialog with the maps saved so far and clicks the map `name` in its tree.
    bool ClickMap(const QString &name) const
    {
        CEMapDlg *dialog = HandlerOf<CEMapDlg>(*m_window);
        dialog->onUpdateMap();
        if (!dialog->isVisible())
            dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return false;
        const QList<QTreeWidgetItem *> found = dialog->tree()->findItems(name, Qt::MatchExactly);
        if (found.size() != 1)
            return false;
        dialog->tree()->scrollToItem(found[0]);
        QTest::mouseClick(dialog->tree()->viewport(), Qt::LeftButton, {},
                          dialog->tree()->visualItemRect(found[0]).center());
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(
            m_sim.start({QStringLiteral("name=\"gate\" family=\"Pelmark\" kind=\"IPC\" channels=\"1\" alarmIn=\"1\" "
                                        "user=\"admin\" password=\"admin\" width=\"352\" height=\"288\"")}));
        const int skin = qEnvironmentVariableIntValue("KORVEL_SKIN") == 2 ? 2 : 1;
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml")), skin));
        QVERIFY(StartDemoProgram());
        m_window = std::make_unique<FatherTabWidget>();
        m_window->resize(1024, 768);
        m_window->AddNewTab();
        m_window->LoginAllDevices();
        m_window->show();
        m_gate = DeviceId(QStringLiteral("gate"));
        QVERIFY(m_gate > 0);
        CDataCenter *center = CDataCenter::GetInstance();
        center->LockAlarmLinks();
        CAlarmLinkEvent *motion = center->GetAlarmLinkConfig()->AddDevice(m_gate, 0, 0)->AddEvent(kMotion);
        motion->ResetSchedule();
        motion->Open = 1;
        motion->Emap = 1;
        center->UnlockAlarmLinks();
    }

    void cleanupTestCase()
    {
        if (m_window)
            m_window->on_closeBtn_clicked(false, false);
        m_window.reset();
    }

    // What the editor page saves: two floor plans, the camera's video spot on the second.
    void savedMapsReachTheViewDialog()
    {
        QVERIFY(HandlerOf<CEMapDlg>(*m_window));
        CMapStore store(CAppContext::GetInstance()->m_strDataDir);
        store.Load();
        for (const QString &name : {QStringLiteral("lobby"), QStringLiteral("plan")}) {
            const QImage picture =
                FloorPlan(1200, 800, name == QLatin1String("plan") ? QColor(214, 230, 232) : QColor(236, 230, 214));
            QDir().mkpath(store.MapFolder());
            QVERIFY(picture.save(store.MapFolder() + name + ".png"));
            TiXmlElement *img = store.AddPicture(name, name + ".png", QString());
            m_plan = QByteArray(img->Attribute("id")).toInt();
            store.AddScene(m_plan);
        }
        QVERIFY(store.AddDeviceSpot(store.FindScene(m_plan), m_gate, 0, 1, QPoint(300, 200)));
        QCOMPARE(store.Save(), 0);
        HandlerOf<CEMapDlg>(*m_window)->onUpdateMap();
        QCOMPARE(view()->mapIds().size(), 2);
        QCOMPARE(HandlerOf<CEMapDlg>(*m_window)->tree()->topLevelItemCount(), 2);
        view()->showMap(m_plan - 1); // the lobby, where the camera is not
    }

    void liveMapButtonOpensTheDialog()
    {
        QWidget *live = CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0);
        if (!live)
            live = CGuiCenter::GetInstance()->GetLiveViewWidget(0);
        QTRY_VERIFY_WITH_TIMEOUT((live = CGuiCenter::GetInstance()->PeekPage(TAB_LIVEVIEW, 0)) != nullptr, kWait);
        auto *button = live->findChild<QAbstractButton *>(QStringLiteral("btnEmap"));
        QVERIFY(button);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(HandlerOf<CEMapDlg>(*m_window)->isVisible(), kWait);
    }

    void motionBlinksTheSpotOnItsMap()
    {
        QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(m_gate), 2, kWait);
        QVERIFY(Raise(1));
        QTRY_VERIFY_WITH_TIMEOUT(view()->currentMap() && view()->currentMap()->id == m_plan, kWait);
        CMapLabelItem *spot = view()->currentMap()->spot(CMapStore::SpotKey(m_gate, 1, 0));
        QVERIFY(spot);
        QTRY_VERIFY_WITH_TIMEOUT(spot->isBlinking(), kWait);
        QCOMPARE(view()->centre(), QPoint(300, 200));
        QVERIFY(Raise(0));
        QTRY_VERIFY_WITH_TIMEOUT(!spot->isBlinking(), kWait);
    }

    void clickOnTheSpotShowsLiveVideo()
    {
        CMapLabelItem *spot = view()->currentMap()->spot(CMapStore::SpotKey(m_gate, 1, 0));
        QVERIFY(spot);
        QVERIFY(QTest::qWaitForWindowExposed(HandlerOf<CEMapDlg>(*m_window)));
        const QPoint at = view()->mapFromScene(spot->mapToScene(QPointF(20, -10)));
        // The pop-up opens under the pointer, where the operator's click would have left it.
        QCursor::setPos(view()->viewport()->mapToGlobal(at));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
        CViewDialog *popup = view()->preview();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->videoSurface()->CurrentFrame().isNull(), kWait);
        QCOMPARE(CAppContext::GetInstance()->GetEmapWnd(1)->m_nPlayState, 1);
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QTRY_VERIFY_WITH_TIMEOUT(view()->currentMap()->hasPicture(), kWait);
            CEMapDlg *dialog = HandlerOf<CEMapDlg>(*m_window);
            QPixmap shot = dialog->grab();
            // The video is drawn on the pop-up's surface by the renderer, not by the widget.
            QPainter(&shot).drawImage(QRect(dialog->mapFromGlobal(popup->pos()), popup->size()),
                                      popup->videoSurface()->CurrentFrame());
            const QString path =
                QStringLiteral("%1/emap_view_skin%2.png").arg(shots).arg(CAppContext::GetInstance()->m_nStyle);
            qInfo("%s %s", shot.save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kWait);
        QCOMPARE(CAppContext::GetInstance()->GetEmapWnd(1)->m_nPlayState, 0);
    }

    void editorTabSavesIntoTheDialog()
    {
        m_window->slot_TabOpen(TAB_EMAP);
        auto *editor = qobject_cast<CEMapEditPage *>(m_window->currentWidget());
        QVERIFY(editor);
        QCOMPARE(editor, CGuiCenter::GetInstance()->PeekPage(TAB_EMAP));
        QCOMPARE(editor->pictureList()->count(), 2);
        editor->on_mapSourceList_itemActivated(editor->pictureList()->item(0));
        // The camera is logged in: its channel and its alarm input are in the editor's tree.
        QTreeWidgetItem *channel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (channel = LoginTreeItem(editor->deviceTree(), CLoginDeviceTree::KIND_CHANNEL, m_gate, 0)) != nullptr,
            kWait);
        QVERIFY(DropFromDeviceTree(editor->deviceTree(), channel, editor->mapView(), QPoint(450, 300)));
        QTreeWidgetItem *input = LoginTreeItem(editor->deviceTree(), CLoginDeviceTree::KIND_ALARM_INPUT, m_gate, 0);
        QVERIFY(input);
        QVERIFY(DropFromDeviceTree(editor->deviceTree(), input, editor->mapView(), QPoint(700, 450)));
        QVERIFY(editor->isChanged());
        QCOMPARE(editor->mapView()->currentMap()->spotMap().size(), 2);
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(editor->mapView()->currentMap()->hasPicture(), kWait);
            const QString path =
                QStringLiteral("%1/emap_editor_skin%2.png").arg(shots).arg(CAppContext::GetInstance()->m_nStyle);
            qInfo("%s %s", m_window->grab().save(path, "PNG") ? "wrote" : "FAILED", qPrintable(path));
        }
        editor->on_saveBtn_clicked();
        // The dialog read the file again: the lobby now holds the camera too.
        QTRY_VERIFY_WITH_TIMEOUT(HandlerOf<CEMapDlg>(*m_window)->tree()->topLevelItem(0)->childCount() == 2, kWait);
        CMapLabelItem *camera = view()->cachedMap(m_plan - 1)->spot(CMapStore::SpotKey(m_gate, 1, 0));
        QVERIFY(camera);
        QCOMPARE(QString(camera->node()->Attribute("posx")), QString("450"));
        QCOMPARE(QString(camera->node()->Attribute("posy")), QString("300"));
        QVERIFY(view()->cachedMap(m_plan - 1)->spot(CMapStore::SpotKey(m_gate, 0, 0)));
    }

    // The panel's buttons carry neither text nor icon: the skin's e-map sheet tells them apart.
    void panelButtonsShowTheirPictures()
    {
        auto *editor = qobject_cast<CEMapEditPage *>(CGuiCenter::GetInstance()->PeekPage(TAB_EMAP));
        QVERIFY(editor);
        QList<QImage> looks;
        for (const char *name : {"up", "down", "left", "right", "larger", "smaller"}) {
            QToolButton *button = editor->mapView()->panelButton(QLatin1String(name));
            QVERIFY(button);
            looks << button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
        for (int i = 0; i < looks.size(); ++i)
            for (int j = i + 1; j < looks.size(); ++j)
                QVERIFY2(looks.at(i) != looks.at(j),
                         qPrintable(QStringLiteral("buttons %1 and %2 look alike").arg(i).arg(j)));
    }

    // The editor's tree follows the window's logout and login notices.
    void editorTreeFollowsTheWindow()
    {
        auto *editor = qobject_cast<CEMapEditPage *>(CGuiCenter::GetInstance()->PeekPage(TAB_EMAP));
        QVERIFY(editor);
        QVERIFY(LoginTreeItem(editor->deviceTree(), CLoginDeviceTree::KIND_DEVICE, m_gate, 0));
        m_window->LogoutDevice(m_gate, 0, true);
        QTRY_VERIFY_WITH_TIMEOUT(!LoginTreeItem(editor->deviceTree(), CLoginDeviceTree::KIND_DEVICE, m_gate, 0), kWait);
        emit m_window->sig_LoginDevice(m_gate);
        QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(editor->deviceTree(), CLoginDeviceTree::KIND_ALARM_INPUT, m_gate, 0),
                                 kWait);
    }

    // A floor plan larger than a view keeps is read into a smaller picture, drawn at the plan's own
    // size: clicked in the dialog's tree, it shows with its floor's colour.
    void largeFloorPlanIsShownScaled()
    {
        const QColor floor(222, 236, 210);
        const QSize size(4800, 3200);
        QVERIFY(SaveMap(QStringLiteral("hall"), QStringLiteral("hall.png"),
                        [&](const QString &path) { return FloorPlan(size.width(), size.height(), floor).save(path); }));
        QVERIFY(ClickMap(QStringLiteral("hall")));
        QTRY_VERIFY_WITH_TIMEOUT(view()->currentMap() && view()->currentMap()->hasPicture()
                                     && view()->currentMap()->mapSize() == size,
                                 kWait);
        const QImage shown = view()->currentMap()->picture().toImage();
        QVERIFY2(shown.width() < size.width() && shown.height() < size.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        QCOMPARE(shown.pixelColor(shown.width() / 8, shown.height() / 4), floor);
    }

    // A drawing saved under a floor plan's name is no picture the map takes: a click on its map
    // says so where the map would be, and a click on a map that has its picture shows it again.
    void mapWhosePictureIsRefusedSaysSo()
    {
        QVERIFY(SaveMap(QStringLiteral("yard"), QStringLiteral("yard.png"), [](const QString &path) {
            QFile drawing(path);
            return drawing.open(QIODevice::WriteOnly)
                && drawing.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"3000\">"
                                 "<rect width=\"4000\" height=\"3000\" fill=\"green\"/></svg>")
                > 0;
        }));
        QVERIFY(ClickMap(QStringLiteral("yard")));
        QVERIFY(view()->showsUnshownMap());
        QVERIFY(!view()->currentMap());
        const QString shots = qEnvironmentVariable("KORVEL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString path =
                QStringLiteral("%1/emap_refused_skin%2.png").arg(shots).arg(CAppContext::GetInstance()->m_nStyle);
            const bool saved = HandlerOf<CEMapDlg>(*m_window)->grab().save(path, "PNG");
            qInfo("%s %s", saved ? "wrote" : "FAILED", qPrintable(path));
        }
        QVERIFY(ClickMap(QStringLiteral("hall")));
        QVERIFY(!view()->showsUnshownMap());
        QVERIFY(view()->currentMap());
    }

    // "Add picture" in the E-Map tab: Browse given a named pipe tells that it is no file, without
    // opening it; given a floor plan, the picture is copied into the map folder off the window's
    // thread and its entry joins the list.
    void addPictureTakesOnlyAPictureFile()
    {
        CEMapEditPage *editor = ShowEditorTab();
        QVERIFY(editor);
        QTemporaryDir chosen;
        const QString pipe = chosen.filePath(QStringLiteral("pipe.png"));
        PipeValve valve(pipe, kWait);
        QVERIFY(valve.made());
        const QString plan = chosen.filePath(QStringLiteral("annex.png"));
        QVERIFY(FloorPlan(900, 600, QColor(230, 226, 240)).save(plan));
        const int entries = editor->pictureList()->count();
        CDialogSeam::Scope seam;
        for (const QString &path : {pipe, plan}) {
            AnswerAddPicture(path, QStringLiteral("Annex"), kWait);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("newMapSource")), Qt::LeftButton);
        }
        valve.Shut();
        QVERIFY2(!valve.opened(), "the window waited on the pipe");
        const QStringList told = TakeInformationTexts();
        QCOMPARE(told, QStringList{CEditMapSources::RefusalText(CMapStore::PICTURE_NOT_A_FILE)});
        QCOMPARE(editor->pictureList()->count(), entries + 1);
        QCOMPARE(editor->pictureList()->item(entries)->text(), QStringLiteral("Annex"));
        QVERIFY(QFileInfo(CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir) + "annex.png").isFile());
    }

    // A floor plan whose PNG carries 400 compressed text chunks of a mebibyte each (a file of
    // half a megabyte) shows, its text never unpacked: the program grows by far less than the
    // text would take.
    void planWithLargeTextShowsWithinBoundedMemory()
    {
        QVERIFY(SaveMap(QStringLiteral("notes"), QStringLiteral("notes.png"), [](const QString &path) {
            const QByteArray png = PictureExtras::pngWithText(640, 480, PictureExtras::COMPRESSED, 400, 1 << 20);
            QFile file(path);
            return !png.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
        }));
        if (!ImportWatch::ResetPeak())
            QSKIP("the kernel keeps no resettable peak of this process");
        const double before = ImportWatch::StatusMiB("VmRSS");
        QVERIFY(ClickMap(QStringLiteral("notes")));
        QTRY_VERIFY_WITH_TIMEOUT(view()->currentMap() && view()->currentMap()->hasPicture(), kWait);
        const double peak = ImportWatch::StatusMiB("VmHWM") - before;
        QVERIFY2(peak < 256, qPrintable(QStringLiteral("peak %1 MiB above the start").arg(peak)));
        const QImage shown = view()->currentMap()->picture().toImage();
        QCOMPARE(shown.pixelColor(10, 240), PictureExtras::kLeft);
    }

    // The operator cancels a copy of a large picture, and the program is closed right after: by
    // the end of the dialog its copy has ended, with nothing of it left in the map folder.
    void closeRightAfterACancelLeavesNoCopy()
    {
        CEMapEditPage *editor = ShowEditorTab();
        QVERIFY(editor);
        QTemporaryDir chosen;
        const QString path = chosen.filePath(QStringLiteral("large.bmp"));
        {
            QFile file(path);
            const QByteArray bmp = BmpFiles::largePlain8();
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bmp) == bmp.size());
        }
        CDialogSeam::Scope seam;
        bool wasCopying = false;
        CDialogSeam::answerWith([path, &wasCopying](QDialog *dialog) {
            auto *add = qobject_cast<CEditMapSources *>(dialog);
            if (!add || !ChooseAndName(add, path, QStringLiteral("Large")))
                return 0;
            QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            wasCopying = add->copying();
            QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
            return add->result();
        });
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("newMapSource")), Qt::LeftButton);
        QVERIFY(wasCopying);
        const QString maps = CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir);
        const auto parts = [&maps] {
            return QDir(maps).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        };
        QCOMPARE(CMapPictureCopy::InFlight(), 0);
        QCOMPARE(parts(), QStringList());
        // The operator's close, right after the Cancel.
        QCOMPARE(QuitByCloseButton(*m_window, kWait), int(FatherTabWidget::EXIT_CODE_USER));
        m_window.reset();
        QCOMPARE(CMapPictureCopy::InFlight(), 0);
        QCOMPARE(parts(), QStringList());
        QVERIFY(!QFileInfo::exists(maps + QStringLiteral("large.bmp")));
    }
};

QTEST_MAIN(TestProgramEmap)
#include "TestProgramEmap.moc"
