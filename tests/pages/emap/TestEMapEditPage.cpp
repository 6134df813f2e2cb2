// The map editor: pictures added through the add-picture dialog, opened as maps, linked by a
// picture drop, channels and alarm inputs dragged from its device tree, saved and reloaded,
// Recover and Clear, a failed save reported, and the unsaved changes prompt.
#include <QAbstractButton>
#include <QBuffer>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/Tr.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/PageDevices.h"
#include "pages/emap/AddPicture.h"
#include "pages/emap/BmpFiles.h"
#include "pages/emap/CEMapEditPage.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/emap/CListWidgetWithDrag.h"
#include "pages/emap/CMapPictureCopy.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapStore.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/CMyListWidgetItem.h"
#include "pages/emap/ThreadReads.h"
#include "pages/emap/TreeDrop.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/LoginTreeItem.h"

namespace {
// The bound, in milliseconds, on each wait for a copy, a dialog or a pipe valve.
const int kWait = 30000;
// What the window's thread may read of a chosen file: a few bytes of its header.
const qint64 kHeaderRead = 256 << 10;
} // namespace

class TestEMapEditPage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The source pictures live apart from m_dir, so a copy into the map folder is a separate file
    // that can be checked.
    QTemporaryDir m_pictures;
    PageDevices m_devices;
    int m_camera = 0;
    // Its alarm inputs and channels are what treeDropsBecomeSpots drags from the page's device
    // tree.
    int m_gate = 0; // logged in: the device tree lists it
    // Counts init calls, giving each test and each data row its own data folder and file names.
    int m_n = 0;

    // Writes a solid dark green PNG of the given size; the same name writes over the earlier file.
    QString picture(const QString &name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QString path = m_pictures.filePath(name + ".png");
        image.save(path);
        return path;
    }

    // The add-picture dialog as the operator fills it; OK, and the copy's end.
    static void answerAdd(const QString &path, const QString &name)
    {
        // The answer is used for the next dialog the seam shows; any dialog but the add-picture
        // dialog gets 0.
        CDialogSeam::answerWith([path, name](QDialog *dialog) {
            auto *add = qobject_cast<CEditMapSources *>(dialog);
            if (!add)
                return 0;
            add->setPicturePath(path);
            add->nameEdit()->setText(name);
            add->descriptionEdit()->setPlainText(QStringLiteral("floor ") + name);
            // The dialog's result comes from ClickOkAndWait, which waits up to kWait for the copy
            // behind OK.
            return ClickOkAndWait(add, kWait);
        });
    }

    QList<Inner_Msg_t> takeLogs()
    {
        QList<Inner_Msg_t> out;
        Inner_Msg_t msg;
        // Drains the GUI message queue until PopGuiMessage returns a negative value; messages
        // other than log records are dropped.
        while (CAppContext::GetInstance()->PopGuiMessage(&msg) >= 0)
            if (msg.msgId == MSG_NTF_LOG_RECORD)
                out << msg;
        return out;
    }

private slots:
    void initTestCase()
    {
        CHintDialog::Times quick;
        // One millisecond for every phase, so hints shown during the tests close at once and do
        // not hold up the event loop.
        quick.stayMs = quick.closeMs = 1;
        quick.fadeMs = quick.slideMs = 1;
        CHintDialog::SetTimes(quick);
        QVERIFY(m_devices.Open());
        m_camera = m_devices.Add("Door", "127.0.0.1");
        QVERIFY(m_camera > 0);
        m_gate = m_devices.Add("Gate", "127.0.0.1", 7);
        QVERIFY(m_gate > 0);
        // The gate gets an AlarmChannel of 2 before any page builds its device tree; the alarm
        // input row drags input 1.
        DEVICE_INFO *gate = CDataCenter::GetInstance()->FindDevice(m_gate);
        gate->AlarmChannel = 2;
        gate->Release();
        // The tree drags only items that show an icon, as in the program.
        CAppContext::GetInstance()->m_strResourceDir = QStringLiteral(KORVEL_TREE "/ResourcesBlank");
        CAppContext::GetInstance()->LoadImages();
    }

    void init()
    {
        // A fresh numbered data folder for each test, so maps, pictures and "map.info" from one
        // test never reach the next.
        CAppContext::GetInstance()->m_strDataDir = m_dir.path() + QString("/%1").arg(++m_n);
        QDir().mkpath(CAppContext::GetInstance()->m_strDataDir);
        // Throws away log records left from earlier tests, so each test sees only its own.
        takeLogs();
    }

    void picturesBecomeMapsAndAreSaved()
    {
        CDialogSeam::Scope seam;
        CEMapEditPage page;
        QSignalSpy saved(&page, &CEMapEditPage::sig_updateMap);
        // A dropped file comes as a URL: its local path is taken.
        answerAdd(QUrl::fromLocalFile(picture("hall", 800, 600)).toString(), "Hall");
        page.on_newMapSource_clicked();
        answerAdd(picture("yard", 400, 300), "Yard");
        page.on_newMapSource_clicked();
        QCOMPARE(page.pictureList()->count(), 2);
        QVERIFY(page.isChanged());
        // The add dialog copies the picture into the map folder before the page lists it.
        QVERIFY(QFile::exists(CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir) + "hall.png"));

        page.on_mapSourceList_itemActivated(page.pictureList()->item(0));
        QCOMPARE(page.mapNameEdit()->text(), QString("Hall"));
        QVERIFY(page.mapView()->currentMap());
        const int hall = page.mapView()->currentMap()->id;
        // Opening it again adds no second map.
        page.on_mapSourceList_itemActivated(page.pictureList()->item(0));
        // Activating a picture already opened reuses its scene, so the document still holds one.
        QCOMPARE(page.document()->Scenes().size(), 1);

        // The yard dragged onto the hall becomes a link.
        page.pictureList()->setCurrentRow(1);
        // The drag the list would start for the current row, the yard; its mime data is what the
        // view's viewport receives.
        std::unique_ptr<QDrag> drag(page.pictureList()->makePictureDrag());
        QVERIFY(drag);
        QWidget *port = page.mapView()->viewport();
        // Scene point (200, 150) on the hall, turned into viewport coordinates for the drop
        // events.
        const QPoint at = page.mapView()->mapFromScene(QPointF(200, 150));
        // A drop is only taken after a drag enter, so both events go to the viewport in this
        // order.
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(port, &enter);
        QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(port, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(page.mapView()->currentMap()->spotMap().size(), 1);

        page.on_saveBtn_clicked();
        // A save emits sig_updateMap once and logs one record, of log type 10, with the translated
        // text.
        QCOMPARE(saved.count(), 1);
        QVERIFY(!page.isChanged());
        const QList<Inner_Msg_t> logs = takeLogs();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(QString::fromUtf8(logs.first().text[0]),
                 CInitLanguage::GetInstance()->translate("Emap.Edit emap configure!"));
        QCOMPARE(LogRecordNotify::logType(logs.first()), intptr_t(10));

        // A new store reads the saved file back, proving pictures and the link spot reached disk.
        CMapStore again(CAppContext::GetInstance()->m_strDataDir);
        QCOMPARE(again.Load(), CMapStore::LOADED);
        QCOMPARE(again.Pictures().size(), 2);
        QCOMPARE(CMapStore::Spots(again.FindScene(hall)).size(), 1);
    }

    void treeDropsBecomeSpots_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        // The channel type the dropped spot must have; -1 marks a drop that must place no spot.
        QTest::addColumn<int>("channelType"); // -1: no spot
        QTest::newRow("video channel") << int(CLoginDeviceTree::KIND_CHANNEL) << 2 << 1;
        QTest::newRow("alarm input") << int(CLoginDeviceTree::KIND_ALARM_INPUT) << 1 << 0;
        QTest::newRow("device") << int(CLoginDeviceTree::KIND_DEVICE) << 0 << -1;
    }
    // A video channel or an alarm input dragged from the page's device tree becomes a spot where it
    // is dropped, is saved, and is on the map again in a page built anew; a device is taken but
    // places nothing.
    void treeDropsBecomeSpots()
    {
        QFETCH(int, kind);
        QFETCH(int, number);
        QFETCH(int, channelType);
        CDialogSeam::Scope seam;
        const QPoint at(420, 310);
        int hall = 0;
        {
            CEMapEditPage page;
            page.resize(1000, 700);
            // The page is shown and exposed, as the tree drop needs real widgets under the point.
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            answerAdd(picture("hall", 800, 600), "Hall");
            page.on_newMapSource_clicked();
            page.on_mapSourceList_itemActivated(page.pictureList()->item(0));
            QVERIFY(page.mapView()->currentMap());
            hall = page.mapView()->currentMap()->id;
            QTreeWidgetItem *item = LoginTreeItem(page.deviceTree(), kind, m_gate, number);
            QVERIFY(item);
            QSignalSpy changed(page.mapView(), &CMapView::mapChanged);
            QVERIFY(DropFromDeviceTree(page.deviceTree(), item, page.mapView(), at));
            // mapChanged is emitted once for a channel or alarm input and never for a whole
            // device.
            QCOMPARE(changed.count(), channelType < 0 ? 0 : 1);
            page.on_saveBtn_clicked();
        }
        CEMapEditPage again;
        // The new page reads the saved file; opening the first picture brings back the hall by its
        // id.
        again.on_mapSourceList_itemActivated(again.pictureList()->item(0));
        QVERIFY(again.mapView()->currentMap());
        QCOMPARE(again.mapView()->currentMap()->id, hall);
        const QList<MapSpot> spots = CMapStore::Spots(again.document()->FindScene(hall));
        if (channelType < 0) {
            QVERIFY(spots.isEmpty());
            QVERIFY(again.mapView()->currentMap()->spotMap().isEmpty());
            return;
        }
        QCOMPARE(spots.size(), 1);
        QCOMPARE(spots.first().id, qint64(m_gate));
        QCOMPARE(spots.first().channel, number);
        QCOMPARE(spots.first().channelType, channelType);
        QCOMPARE(QPoint(spots.first().posx, spots.first().posy), at);
        // The spot is looked up on the shown map by the key SpotKey makes from device, channel
        // type and number.
        QVERIFY(again.mapView()->currentMap()->spot(CMapStore::SpotKey(m_gate, channelType, number)));
    }

    // The operator clicks "Add picture", Browse, chooses or types a file, names it and clicks OK.
    // A file the map would not show is refused at Browse with the reason told, and nothing is
    // copied; a picture is copied into the map folder off the window's thread and listed. The
    // window reads at most a few bytes of the file and never waits on it: a pipe that held it
    // would be opened for writing by a valve after a bound, and the test fails.
    void chooserTakesOnlyPicturesTheMapShows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("check");
        // Each row names the form of the chosen path and the check the map store must return for
        // it.
        QTest::newRow("a named pipe") << "pipe" << int(CMapStore::PICTURE_NOT_A_FILE);
        QTest::newRow("a device") << "/dev/zero" << int(CMapStore::PICTURE_NOT_A_FILE);
        QTest::newRow("a folder") << "folder" << int(CMapStore::PICTURE_NOT_A_FILE);
        QTest::newRow("a file over the size bound") << "huge" << int(CMapStore::PICTURE_TOO_LARGE);
        QTest::newRow("a drawing renamed as a picture") << "drawing" << int(CMapStore::PICTURE_NOT_ITS_KIND);
        QTest::newRow("a file of another kind") << "text" << int(CMapStore::PICTURE_UNKNOWN_KIND);
        QTest::newRow("a picture over the pixel bound") << "9000 x 9000" << int(CMapStore::PICTURE_TOO_MANY_PIXELS);
        // PICTURE_READ_WHOLE is expected to be refused here.
        QTest::newRow("an XPM over the view's pixels") << "xpm" << int(CMapStore::PICTURE_READ_WHOLE);
        QTest::newRow("a picture") << "picture" << int(CMapStore::PICTURE_TAKEN);
    }
    void chooserTakesOnlyPicturesTheMapShows()
    {
        QFETCH(QString, form);
        QFETCH(int, check);
        // A name carrying m_n, so rows never meet a file an earlier row left.
        QString path = m_pictures.filePath(QStringLiteral("plan%1.png").arg(m_n));
        QByteArray bytes;
        std::unique_ptr<PipeValve> valve;
        if (form == "pipe") {
            // The path becomes a named pipe; the valve opens it for writing only if kWait passes
            // first.
            valve = std::make_unique<PipeValve>(path, kWait);
            QVERIFY(valve->made());
        } else if (form.startsWith('/')) {
            // A path beginning with '/' is used as it is, such as a device file.
            path = form;
        } else if (form == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (form == "huge") {
            QVERIFY(QImage(picture("head", 40, 30)).save(path));
            // A 40 by 30 picture, then grown past MAX_PICTURE_BYTES by one byte; the added length
            // is a hole, not written data.
            QVERIFY(QFile(path).resize(CMapStore::MAX_PICTURE_BYTES + 1)); // sparse
        } else if (form == "drawing") {
            // SVG text saved under a ".png" name, so the name and the content disagree.
            bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\"/>";
        } else if (form == "text") {
            path.replace(".png", ".txt");
            bytes = "a floor plan";
        } else if (form == "xpm") {
            path.replace(".png", ".xpm");
            // An XPM header declaring 4000 by 3001 pixels, one colour, one character a pixel, with
            // no pixel rows after it.
            bytes = "/* XPM */\nstatic char *plan[] = {\n\"4000 3001 1 1\",\n\"a c #808080\",\n";
        } else if (form.contains(" x ")) {
            QImage huge(1, 1, QImage::Format_RGB32);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            huge.save(&buffer, "PNG");
            // In a PNG, bytes 16 to 19 hold the width and 20 to 23 the height, big-endian; the
            // loop writes 9000 there, byte by byte 0, 0, 35 and 40, so the header claims 9000 by
            // 9000 while the data stays 1 by 1.
            for (int i = 0; i < 4; ++i)
                bytes[16 + i] = bytes[20 + i] = char(9000 >> (24 - 8 * i));
        } else {
            // Larger than the few bytes the window may read of it.
            QImage noise(1000, 800, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, QRandomGenerator::global()->generate());
            QVERIFY(noise.save(path));
            QVERIFY(QFileInfo(path).size() > 4 * kHeaderRead);
        }
        // Only forms that set bytes write them; the pipe, device, folder, huge and picture forms
        // made their path already.
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }

        CDialogSeam::Scope seam;
        CEMapEditPage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The answer drives Browse, name and OK in the add dialog with this path and the name
        // "Plan".
        AnswerAddPicture(path, QStringLiteral("Plan"), kWait);
        // Bytes this thread read during the click, the window's thread here, are what is held
        // against kHeaderRead.
        const qint64 before = BytesReadByThisThread();
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("newMapSource")), Qt::LeftButton);
        const qint64 read = BytesReadByThisThread() - before;
        if (valve) {
            // Shut ends the valve before its bound; had the valve opened the pipe, the click
            // returned only because the valve let go of a window stuck on it.
            valve->Shut();
            QVERIFY2(!valve->opened(), "the window waited on the pipe");
        }
        QVERIFY2(read < kHeaderRead, qPrintable(QStringLiteral("the window read %1 bytes").arg(read)));

        // Every information text shown during the click; the refusal must be among them, and an
        // accepted picture shows none.
        const QStringList told = TakeInformationTexts();
        const QString copy =
            CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir) + QFileInfo(path).fileName();
        // A refused file leaves the list empty and no copy in the map folder.
        if (check != CMapStore::PICTURE_TAKEN) {
            QVERIFY2(told.contains(CEditMapSources::RefusalText(CMapStore::PictureCheck(check))),
                     qPrintable(told.join(" | ")));
            QCOMPARE(page.pictureList()->count(), 0);
            QVERIFY(!QFileInfo::exists(copy));
            return;
        }
        QVERIFY2(told.isEmpty(), qPrintable(told.join(" | ")));
        QCOMPARE(page.pictureList()->count(), 1);
        QCOMPARE(page.pictureList()->item(0)->text(), QString("Plan"));
        QFile source(path), copied(copy);
        QVERIFY(source.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
        // The copy must hold the source's bytes exactly.
        QVERIFY(source.readAll() == copied.readAll());
    }

    // A picture whose file name the map folder already holds refers to that file: when the map
    // refuses it, the picture is not added, and the operator is told why.
    void pictureNamedAfterARefusedFileIsToldNotAdded()
    {
        const QString maps = CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir);
        QVERIFY(QDir().mkpath(maps));
        // SVG text already in the map folder under the name the new picture would be copied to.
        QFile drawing(maps + QStringLiteral("plan.png"));
        QVERIFY(drawing.open(QIODevice::WriteOnly)
                && drawing.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\"/>") > 0);
        drawing.close();
        CDialogSeam::Scope seam;
        CEMapEditPage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        AnswerAddPicture(picture(QStringLiteral("plan"), 400, 300), QStringLiteral("Plan"), kWait);
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("newMapSource")), Qt::LeftButton);
        const QStringList told = TakeInformationTexts();
        // One text: the heading, then the picture's name, its file name and the reason for
        // refusal.
        QCOMPARE(told,
                 QStringList{Tr("Emap.These pictures are left out of the list:") + QStringLiteral("\nPlan (plan.png): ")
                             + CEditMapSources::RefusalText(CMapStore::PICTURE_NOT_ITS_KIND)});
        QCOMPARE(page.pictureList()->count(), 0);
        QVERIFY(page.document()->Pictures().isEmpty());
        // Nothing added means nothing to save, so the page is not marked changed.
        QVERIFY(!page.isChanged());
    }

    // The operator leaves the dialog while its copy runs, by Cancel, Escape or the title's close:
    // the dialog ends unaccepted, nothing is listed, and the copy stops and leaves nothing in the
    // map folder, not even a part of the file.
    void leavingDuringTheCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the title's close") << "close";
    }
    void leavingDuringTheCopyLeavesNothing()
    {
        QFETCH(QString, how);
        // 64 MB: the copy takes many reads, far longer than the click that follows OK.
        const QString path = m_pictures.filePath(QStringLiteral("large%1.bmp").arg(m_n));
        {
            QFile file(path);
            const QByteArray bmp = BmpFiles::largePlain8();
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bmp) == bmp.size());
        }
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([how](QDialog *dialog) {
            auto *add = qobject_cast<CEditMapSources *>(dialog);
            if (!add)
                return 0;
            add->show();
            QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("browse")), Qt::LeftButton);
            QTest::mouseClick(add->nameEdit(), Qt::LeftButton);
            QTest::keyClicks(add->nameEdit(), QStringLiteral("Large"));
            QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            // -1 when OK did not start a copy, so the results list fails to match Rejected.
            if (!add->copying())
                return -1;
            if (how == "escape")
                QTest::keyClick(add->nameEdit(), Qt::Key_Escape);
            else
                QTest::mouseClick(add->findChild<QAbstractButton *>(how), Qt::LeftButton);
            // A dialog still visible after the leaving step also answers -1.
            return add->isVisible() ? -1 : add->result();
        });
        // The path the seam supplies for the Browse click inside the dialog.
        CDialogSeam::answerPath(path);
        CEMapEditPage page;
        page.show();
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("newMapSource")), Qt::LeftButton);
        QList<int> results;
        // Only the add dialog's results count; other dialogs the seam showed are skipped.
        for (const CDialogSeam::Shown &shown : CDialogSeam::takeShown())
            if (shown.className == QLatin1String("CEditMapSources"))
                results << shown.result;
        QCOMPARE(results, QList<int>{QDialog::Rejected});
        QCOMPARE(page.pictureList()->count(), 0);
        // The copy runs off the window's thread, so the folder is only checked once no copy is in
        // flight.
        QTRY_COMPARE_WITH_TIMEOUT(CMapPictureCopy::InFlight(), 0, kWait);
        const QString folder = CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir);
        // Hidden and system entries are listed too, so a partly written file of any name is
        // caught.
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

    void emptyFieldsKeepTheDialogOpen()
    {
        CDialogSeam::Scope seam;
        CEditMapSources dialog;
        // The first OK, with neither path nor name, must show the path message; the second, with
        // only a path, the name message.
        dialog.on_ok_clicked();
        dialog.setPicturePath(picture("roof", 100, 100));
        dialog.on_ok_clicked();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).text, CInitLanguage::GetInstance()->translate("Emap.The path of picture is empty!"));
        QCOMPARE(shown.at(1).text, CInitLanguage::GetInstance()->translate("Emap.The name of picture is empty!"));
        // A result of 0 means the dialog was never accepted.
        QCOMPARE(dialog.result(), 0);
    }

    void recoverAndClear()
    {
        CDialogSeam::Scope seam;
        CEMapEditPage page;
        answerAdd(picture("hall", 800, 600), "Hall");
        page.on_newMapSource_clicked();
        page.on_mapSourceList_itemActivated(page.pictureList()->item(0));
        QVERIFY(page.mapView()->addDevice(m_camera, 0, 1, QPoint(10, 10)));
        // The save holds one spot; the second spot is the unsaved change.
        page.on_saveBtn_clicked();
        QVERIFY(page.mapView()->addDevice(m_camera, 1, 1, QPoint(20, 20)));
        QVERIFY(page.isChanged());
        // Back returns the page to the saved state: the second spot goes and the page is no longer
        // changed.
        page.on_backBtn_clicked();
        QVERIFY(!page.isChanged());
        QVERIFY(page.mapView()->currentMap());
        QCOMPARE(page.mapView()->currentMap()->spotMap().size(), 1);
        // Clear empties the shown map and marks the page changed, without saving.
        page.on_clearBtn_clicked();
        QVERIFY(page.mapView()->currentMap()->spotMap().isEmpty());
        QVERIFY(page.isChanged());
        // The prompt: Cancel discards.
        CDialogSeam::answerResult(0);
        // The prompt for unsaved changes gets the 0 answer set above, which discards, bringing
        // back the saved spot.
        page.onShowWaringMesaage();
        QVERIFY(!page.isChanged());
        QCOMPARE(page.mapView()->currentMap()->spotMap().size(), 1);
    }

    void removePicture()
    {
        CDialogSeam::Scope seam;
        CEMapEditPage page;
        answerAdd(picture("hall", 800, 600), "Hall");
        page.on_newMapSource_clicked();
        page.on_mapSourceList_itemActivated(page.pictureList()->item(0));
        page.pictureList()->setCurrentRow(0);
        // With a row current, the menu offers one action, which removes the picture and the scene
        // made from it.
        std::unique_ptr<QMenu> menu(page.BuildPictureMenu());
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(page.pictureList()->count(), 0);
        QVERIFY(!page.mapView()->currentMap());
        QVERIFY(page.document()->Pictures().isEmpty());
        QVERIFY(page.document()->Scenes().isEmpty());
    }

    // Nothing was written: the operator is told, the changes stay, no success is logged.
    void failedSaveIsReported()
    {
        CDialogSeam::Scope seam;
        CEMapEditPage page;
        answerAdd(picture("hall", 800, 600), "Hall");
        page.on_newMapSource_clicked();
        QSignalSpy saved(&page, &CEMapEditPage::sig_updateMap);
        // "map.info" has become a folder: nothing can be written.
        QVERIFY(QDir().mkpath(CMapStore::MapFolder(CAppContext::GetInstance()->m_strDataDir) + "map.info"));
        // The answer for the dialog that reports the failure.
        CDialogSeam::answerResult(1);
        page.on_saveBtn_clicked();
        QCOMPARE(saved.count(), 0);
        QVERIFY(page.isChanged());
        // A failed save logs nothing and emits no sig_updateMap, and the changes stay marked
        // unsaved.
        QVERIFY(takeLogs().isEmpty());
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QVERIFY(!shown.isEmpty());
        // The last dialog shown starts with the translated failure text; more may follow after it.
        QVERIFY(shown.last().text.startsWith(
            CInitLanguage::GetInstance()->translate("Emap.The e-map could not be saved!")));
    }
};

QTEST_MAIN(TestEMapEditPage)
#include "TestEMapEditPage.moc"
