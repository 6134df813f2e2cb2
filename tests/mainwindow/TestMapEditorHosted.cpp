// The map editor as the main window restores it, driven by the operator's events: a picture
// removed from the list before its map was ever shown, then the wheel over the map and a resize of
// the window. The view builds every map at once and keeps the last one's picture as its own. A
// copy's part left by an earlier run goes at the start.
#include <QtTest>

#include "CloseByButton.h"
#include "QuietWindow.h"
#include "app/Tr.h"
#include "mainwindow/CGuiCenter.h"
#include "pages/emap/AddPicture.h"
#include "pages/emap/CEMapEditPage.h"
#include "pages/emap/CEditMapSources.h"
#include "pages/emap/CListWidgetWithDrag.h"
#include "pages/emap/CMapScene.h"
#include "pages/emap/CMapView.h"
#include "pages/emap/PictureExtras.h"

#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>
#include <sys/stat.h>

namespace {
bool WriteData(const QString &name, const QByteArray &bytes)
{
    const QString path = WindowDataDir() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool WritePicture(const QString &name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return QDir().mkpath(WindowDataDir() + "/maps") && image.save(WindowDataDir() + "/maps/" + name);
}

// The wheel turned one notch over the widget's centre, toward the operator (zoom in) or away.
void TurnWheel(QWidget *widget, bool toward)
{
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, toward ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// The main window as the program restores the last run's pages, on screen.
bool ShowRestored(FatherTabWidget &window)
{
    window.resize(1024, 768);
    window.RestoreLastPage();
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Clicks the first entry of the next context menu as soon as it shows.
void ClickFirstEntryOfTheNextMenu()
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        timer->deleteLater();
        timer->stop();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    });
    timer->start(10);
}
} // namespace

class TestMapEditorHosted : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        PrepareQuietWindows();
        QVERIFY(PrepareDataDir(1));
        // Two maps, the hall's and then the yard's: the yard's picture is the one loaded last.
        QVERIFY(WritePicture("hall.png", 800, 600));
        QVERIFY(WritePicture("yard.png", 400, 300));
        QVERIFY(WriteData("maps/map.info",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<EMAPDATA>\n"
                          "<GlobalID id=\"10002\" />\n<IMGINFO>\n"
                          "<IMG id=\"10001\" name=\"Hall\" image=\"hall.png\" desc=\"\" parentid=\"0\" />\n"
                          "<IMG id=\"10002\" name=\"Yard\" image=\"yard.png\" desc=\"\" parentid=\"0\" />\n"
                          "</IMGINFO>\n<MAPINFO>\n<SCENE id=\"10001\" />\n<SCENE id=\"10002\" />\n</MAPINFO>\n"
                          "</EMAPDATA>\n"));
        // The last run ended on the E-Map tab.
        QVERIFY(WriteData("LastPage.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<LastPage>"
                          "<Page No=\"-1\" Current=\"0\" X=\"0\" Y=\"0\"><Tab tabType=\"8\"/></Page>"
                          "</LastPage>\n"));
        LogIn(QStringLiteral("qirnu"));
        CAppContext::GetInstance()->m_nInitMode = 2;
        CAppContext::GetInstance()->m_bRecoverPreview = false;
    }

    void pictureRemovedBeforeItsMapWasShown()
    {
        FatherTabWidget window;
        QVERIFY(ShowRestored(window));
        auto *editor = qobject_cast<CEMapEditPage *>(CGuiCenter::GetInstance()->PeekPage(TAB_EMAP));
        QVERIFY(editor);
        QCOMPARE(window.currentWidget(), editor);
        CMapView *view = editor->mapView();
        CListWidgetWithDrag *list = editor->pictureList();
        QCOMPARE(list->count(), 2);
        QCOMPARE(view->mapIds(), QList<int>({10001, 10002}));
        QVERIFY(!view->currentMap());

        // The yard's entry, right-clicked, and "remove it" in its menu.
        ClickFirstEntryOfTheNextMenu();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(1)).center());
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 60000);
        QCOMPARE(view->mapIds(), QList<int>({10001}));

        // No map on show: the wheel and a resize change nothing and read nothing of the yard.
        TurnWheel(view->viewport(), true);
        QCOMPARE(view->zoomLevel(), 50);
        const int width = view->width();
        window.resize(1200, 900);
        QTRY_VERIFY_WITH_TIMEOUT(view->width() > width, 60000);

        // The hall, opened by a double click on its entry, zooms with the wheel (the slider kept the
        // notch that found no picture).
        const QPoint hall = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, hall);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, hall);
        QTRY_VERIFY_WITH_TIMEOUT(view->currentMap() && view->currentMap()->id == 10001, 60000);
        TurnWheel(view->viewport(), false);
        QCOMPARE(view->zoomLevel(), 49);
        window.resize(1024, 768);
        window.on_closeBtn_clicked(false, false);
    }

    // A picture's copy that an earlier run left half-written (it ended meanwhile) goes at the next
    // start; the pictures and other files of the map folder stay.
    void partOfACopyLeftByAnEarlierRunGoesAtTheStart()
    {
        QVERIFY(WriteData("maps/.annex.png.5eed1e55.part", QByteArray(4096, 'p')));
        QVERIFY(WriteData("maps/.annex.png.notes", "kept"));
        FatherTabWidget window;
        QVERIFY(ShowRestored(window));
        const QStringList left = QDir(WindowDataDir() + "/maps").entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList({".annex.png.notes", "hall.png", "map.info", "yard.png"}));
        CDialogSeam::Scope seam;
        QCOMPARE(QuitByCloseButton(window, 60000), int(FatherTabWidget::EXIT_CODE_USER));
    }

    // A picture the map would not show is left out of the editor's list, and the editor, as the
    // last run's tab, tells why once it shows: a row for each reason the map refuses a file for.
    void leftOutPictureIsToldWithItsReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("why");
        QTest::newRow("over the file bound") << "big.png" << int(CMapStore::PICTURE_TOO_LARGE);
        QTest::newRow("JPEG with 60 MiB of application segments")
            << "photo.jpg" << int(CMapStore::PICTURE_NOT_ITS_KIND);
        QTest::newRow("a folder") << "floor.png" << int(CMapStore::PICTURE_NOT_A_FILE);
        QTest::newRow("a named pipe") << "pipe.png" << int(CMapStore::PICTURE_NOT_A_FILE);
        QTest::newRow("no such file") << "gone.png" << int(CMapStore::PICTURE_MISSING);
        QTest::newRow("a link out of the map folder") << "out.png" << int(CMapStore::PICTURE_MISSING);
        QTest::newRow("a kind the map does not take") << "plan.gif" << int(CMapStore::PICTURE_UNKNOWN_KIND);
        QTest::newRow("more pixels than the bound") << "wide.png" << int(CMapStore::PICTURE_TOO_MANY_PIXELS);
        QTest::newRow("interlaced, over the view's pixels") << "woven.png" << int(CMapStore::PICTURE_READ_WHOLE);
    }
    void leftOutPictureIsToldWithItsReason()
    {
        QFETCH(QString, file);
        QFETCH(int, why);
        const QString maps = WindowDataDir() + QStringLiteral("/maps/");
        const QString path = maps + file;
        const QString outside = WindowDataDir() + QStringLiteral("/outside.png");
        const auto pngHead = [](quint32 w, quint32 h, bool interlaced) {
            QByteArray head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
            for (quint32 side : {w, h})
                for (int shift = 24; shift >= 0; shift -= 8)
                    head += char((side >> shift) & 0xFF);
            head += QByteArray("\x08\x02\0\0", 4) + char(interlaced ? 1 : 0) + QByteArray(4, '\0');
            return head;
        };
        if (file == QLatin1String("big.png")) {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(CMapStore::MAX_PICTURE_BYTES + 1));
        } else if (file == QLatin1String("photo.jpg")) {
            QVERIFY(WriteData("maps/" + file, PictureExtras::jpegWithComments(64, 48, 60 << 20, false, 0xE1)));
        } else if (file == QLatin1String("floor.png")) {
            QVERIFY(QDir().mkpath(path));
        } else if (file == QLatin1String("pipe.png")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (file == QLatin1String("out.png")) {
            QVERIFY(QImage(40, 30, QImage::Format_RGB32).save(outside));
            QVERIFY(QFile::link(outside, path));
        } else if (file == QLatin1String("plan.gif")) {
            QVERIFY(WriteData("maps/" + file, "GIF89a"));
        } else if (file == QLatin1String("wide.png")) {
            QVERIFY(WriteData("maps/" + file, pngHead(9000, 9000, false)));
        } else if (file == QLatin1String("woven.png")) {
            QVERIFY(WriteData("maps/" + file, pngHead(4000, 4000, true)));
        }
        QVERIFY(WriteData("maps/map.info",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<EMAPDATA>\n"
                          "<GlobalID id=\"10002\" />\n<IMGINFO>\n"
                          "<IMG id=\"10001\" name=\"Hall\" image=\"hall.png\" desc=\"\" parentid=\"0\" />\n"
                          "<IMG id=\"10002\" name=\"Left out\" image=\""
                              + file.toUtf8()
                              + "\" desc=\"\" parentid=\"0\" />\n"
                                "</IMGINFO>\n<MAPINFO>\n<SCENE id=\"10001\" />\n</MAPINFO>\n</EMAPDATA>\n"));

        CDialogSeam::Scope seam;
        {
            FatherTabWidget window;
            QVERIFY(ShowRestored(window));
            auto *editor = qobject_cast<CEMapEditPage *>(CGuiCenter::GetInstance()->PeekPage(TAB_EMAP));
            QVERIFY(editor);
            QCOMPARE(editor->pictureList()->count(), 1);
            QCOMPARE(editor->pictureList()->item(0)->text(), QStringLiteral("Hall"));
            const QString told = Tr("Emap.These pictures are left out of the list:") + QStringLiteral("\nLeft out (")
                + file + QStringLiteral("): ") + CEditMapSources::RefusalText(CMapStore::PictureCheck(why));
            QStringList boxes;
            QTRY_VERIFY_WITH_TIMEOUT(!(boxes += TakeInformationTexts()).isEmpty(), 60000);
            QCOMPARE(boxes, QStringList{told});
            QCOMPARE(QuitByCloseButton(window, 60000), int(FatherTabWidget::EXIT_CODE_USER));
        }
        // The next row's map folder holds only its own picture beside the hall's.
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        QFile::remove(outside);
    }
};

QTEST_MAIN(TestMapEditorHosted)
#include "TestMapEditorHosted.moc"
