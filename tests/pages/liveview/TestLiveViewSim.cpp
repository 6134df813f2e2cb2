// The live-view page on the device simulator: four windows of live video opened through the
// controller, the snapshot button writing a picture, and the record button writing a recording that
// the play library plays back.
#include <QtTest>

#include "LivePageRig.h"
#include "PlayedFile.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "widgets/CDialogSeam.h"

class TestLiveViewSim : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LivePageRig rig;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(rig.Setup(4, 1, m_dir.path()));
        rig.page->resize(1000, 640);
        rig.page->show();
        for (int i = 0; i < 4; ++i)
            rig.Open(rig.fx.device, i, i);
    }
    void cleanupTestCase() { rig.Teardown(); }

    void fourWindowsShowLiveVideo()
    {
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(rig.WaitFrames(i, 10), qPrintable(QString("window %1").arg(i)));
            QCOMPARE(CAppContext::GetInstance()->GetPreviewWnd(0, i)->m_nPlayState, 1);
        }
        // The open results named the windows.
        QTRY_VERIFY(!rig.page->Grid()->Title(3).isEmpty());
        QVERIFY(rig.page->Grid()->Title(0) != rig.page->Grid()->Title(1));
    }

    void snapshotButtonWritesAPicture()
    {
        QVERIFY(rig.WaitFrames(0, 10));
        rig.page->Grid()->sig_OnWndBtnClick(0, Btn_Snapshot);
        const QDir pictures(CAppContext::GetInstance()->m_strPicturePath);
        QTRY_VERIFY_WITH_TIMEOUT(!pictures.entryList({"*.jpg"}, QDir::Files).isEmpty(), 30000);
        // QFileInfo keeps what it first read: the size is read again on each try.
        const QString file = pictures.filePath(pictures.entryList({"*.jpg"}, QDir::Files).first());
        QTRY_VERIFY(QFileInfo(file).size() > 0);
        QImage picture;
        QTRY_VERIFY(picture.load(file));
        QCOMPARE(picture.width(), int(LiveFixture::MainWidth));
    }

    void recordButtonWritesAFileThatPlaysBack()
    {
        CDialogSeam::Scope seam;
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(0, 1);
        QVERIFY(rig.WaitFrames(1, 10));
        rig.page->Grid()->sig_OnWndBtnClick(1, Btn_Record);
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(wnd->m_bRecording, 30000);
        // Two seconds of stream bring a key frame in.
        QVERIFY(rig.WaitFrames(1, rig.Frames(1) + 50));
        rig.page->Grid()->sig_OnWndBtnClick(1, Btn_Record);
        Inner_Msg_t closed;
        QVERIFY(rig.WaitDispatched([](const Inner_Msg_t &m) { return m.msgId == MSG_NTF_RECORD_FILE; }, &closed));
        QTRY_VERIFY(!wnd->m_bRecording);
        const QByteArray path = QByteArray(closed.text[1]) + '/' + QByteArray(closed.text[0]);
        QVERIFY2(QFileInfo(QString::fromUtf8(path)).size() > 0, path.constData());

        PlayedFile played;
        played.PlayToEnd(LiveFixture::SimFac, path);
        QVERIFY2(played.Whole(25, LiveFixture::MainWidth), played.Describe().constData());
    }
};

QTEST_MAIN(TestLiveViewSim)
#include "TestLiveViewSim.moc"
