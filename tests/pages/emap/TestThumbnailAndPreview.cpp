// The map overview's geometry and clicks, and the preview pop-up's frames and close.
#include <QMenu>
#include <QtTest>
#include <memory>

#include "RecordingHost.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "msg/LiveMsgFields.h"
#include "pages/emap/CThumbnail.h"
#include "pages/emap/CViewDialog.h"
#include "video/CRealPlayHandle.h"

class TestThumbnailAndPreview : public QObject
{
    Q_OBJECT

private slots:
    // Per these checks the outline is the thumbnail divided by the zoom: 200×150 at 1.25 gives
    // 160×120. Centred on the picture's middle (500,375), scaled by 0.2 to (100,75), its corner
    // lands at (100-80, 75-60) = (20,15). At zoom 0.5 the outline would be 400×300, so it is held
    // at the whole 200×150 and the offset at (0,0).
    void outlineFollowsZoomAndCentre()
    {
        CThumbnail thumb;
        thumb.setAspect(600.0 / 800.0);
        thumb.setPicture(QPixmap(1000, 750));
        QCOMPARE(thumb.thumbHeight(), 150);
        QCOMPARE(thumb.xRatio(), 0.2);
        QCOMPARE(thumb.yRatio(), 0.2);
        thumb.scaled(1000.0 / 800.0);
        QCOMPARE(thumb.outlineSize(), QPoint(160, 120));
        thumb.translate(500, 375);
        QCOMPARE(thumb.offset(), QPoint(20, 15));
        thumb.scaled(0.5); // the zoomed picture is narrower than the view
        QCOMPARE(thumb.outlineSize(), QPoint(200, 150));
        thumb.translate(900, 10);
        QCOMPARE(thumb.offset(), QPoint(0, 0));
    }

    // The widget is expected one pixel larger each way than the 200×150 thumbnail. A left click at
    // (50,40), divided by the 0.2 ratio, asks for (250,200); a right click must emit nothing.
    void clickMovesTheView()
    {
        CThumbnail thumb;
        thumb.setPicture(QPixmap(1000, 750));
        thumb.showHide(true);
        QCOMPARE(thumb.size(), QSize(201, 151));
        QSignalSpy moved(&thumb, &CThumbnail::translateto);
        QTest::mouseClick(&thumb, Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toPoint(), QPoint(250, 200));
        QTest::mouseClick(&thumb, Qt::RightButton, {}, QPoint(50, 40));
        QCOMPARE(moved.count(), 1);
    }

    // A null picture shrinks the widget to 15×15, sets the ratio back to 1.0 and drops every dot,
    // while the thumbnail height stays 150.
    void emptyPictureResets()
    {
        CThumbnail thumb;
        thumb.setAspect(0.5);
        thumb.setPicture(QPixmap(400, 200));
        thumb.showHide(true);
        thumb.setPicture(QPixmap());
        QCOMPARE(thumb.size(), QSize(15, 15));
        QCOMPARE(thumb.thumbHeight(), 150);
        QCOMPARE(thumb.xRatio(), 1.0);
        QVERIFY(thumb.dots().isEmpty());
    }

    // The renderer frees its buffer after the null signal, or swaps it: the pop-up paints its own copy.
    void previewPaintsItsOwnCopy()
    {
        CViewDialog popup;
        popup.resize(300, 200);
        // 352×288 pixels of 3 bytes each, all set to (200,10,20), so any pixel of the painted
        // frame can be checked against one colour.
        auto buffer = std::make_unique<uchar[]>(352 * 288 * 3);
        for (int i = 0; i < 352 * 288; ++i) {
            buffer[i * 3] = 200;
            buffer[i * 3 + 1] = 10;
            buffer[i * 3 + 2] = 20;
        }
        // The pointer goes in as an unsigned long, as the renderer's signal carries it; the buffer
        // is freed on the next line, so the pop-up must already hold its own copy.
        popup.slot_BufferChange(reinterpret_cast<unsigned long>(buffer.get()), 352, 288);
        buffer.reset(); // gone before the pop-up paints
        QCOMPARE(popup.frame().size(), QSize(352, 288));
        const QImage shot = popup.grab().toImage();
        QCOMPARE(shot.size(), QSize(300, 200));
        // The 352×288 frame is painted over the whole 300×200 pop-up, so its centre shows the
        // frame's colour.
        QCOMPARE(QColor(shot.pixel(150, 100)), QColor(200, 10, 20));
        // A null pointer with zero sizes clears the frame, and the colour must be gone from the
        // next paint.
        popup.slot_BufferChange(0, 0, 0);
        QVERIFY(popup.frame().isNull());
        QVERIFY(QColor(popup.grab().toImage().pixel(150, 100)) != QColor(200, 10, 20));
    }

    void closeMenuEndsThePreview()
    {
        RecordingHost host;
        CRealPlayHandle::GetInstance()->SetHost(&host);
        CRealPlayHandle::GetInstance()->SetBus(host.Bus());
        CViewDialog popup;
        popup.setPopupIndex(1);
        CPlayWndInfo *record = CAppContext::GetInstance()->GetEmapWnd(1);
        record->SetWindow(&popup, 0);
        // The values come back below in the close message: device 7, channel 3 and window kind 5;
        // the pop-up index 1 comes from setPopupIndex.
        record->ShowLive(7, 3, 1, 5, 0);
        popup.show();
        std::unique_ptr<QMenu> menu(popup.BuildMenu());
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QVERIFY(!popup.isVisible());
        QCOMPARE(host.posted.size(), 1);
        QCOMPARE(host.posted.first().msgId, 152);
        QCOMPARE(LiveClose::channel(host.posted.first()), intptr_t(3));
        QCOMPARE(LiveClose::popupIndex(host.posted.first()), intptr_t(1));
        QCOMPARE(LiveClose::windowKind(host.posted.first()), intptr_t(5));
        QCOMPARE(LiveClose::device(host.posted.first()), intptr_t(7));
        QCOMPARE(record->m_nPlayState, 0);
        popup.show();
        // With the play state back at 0, closing only hides the pop-up and posts no second
        // message.
        popup.slot_Closewindow(); // nothing plays: only hidden
        QVERIFY(!popup.isVisible());
        QCOMPARE(host.posted.size(), 1);
        // The singleton must not keep pointers to this stack host after the test returns.
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
    }

    void leftDragMovesThePopup()
    {
        CViewDialog popup;
        popup.resize(300, 200);
        popup.move(100, 100);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        const QPoint start = popup.pos();
        QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(10, 10));
        // The move is built by hand so it carries the held left button; the press-to-move offset
        // (30,20) is the distance the pop-up must travel.
        QMouseEvent move(QEvent::MouseMove, QPoint(40, 30), popup.mapToGlobal(QPoint(40, 30)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&popup, &move);
        QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(40, 30));
        QCOMPARE(popup.pos(), start + QPoint(30, 20));
    }
};

QTEST_MAIN(TestThumbnailAndPreview)
#include "TestThumbnailAndPreview.moc"
