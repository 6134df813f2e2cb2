// The playback page with its query panel, results dialog and download list on the simulator: a
// search of the page's Device panel lists the recordings, a row plays in the page's active window,
// three rows go through the page to the download list and end as files the play library plays (one
// paused and resumed on the way), and a device lost mid-download shows as a failed row.
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "DecodedFile.h"
#include "PlaybackPageRig.h"
#include "PlaybackTestTools.h"
#include "app/CPlayWndInfo.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/CDeviceRef.h"
#include "engine/CPlaybackSession.h"
#include "model/DownloadTask.h"
#include "model/UserRights.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"

namespace {
const int kWait = 60000;
}

class TestPlaybackQueryPage : public QObject
{
    Q_OBJECT

    PlaybackPageRig rig;
    QTemporaryDir m_data;

    CPlaybackMenuwnd *Panel() const { return rig.page->DevicePanel(); }
    CSeachResultsDialog *Results() const { return rig.page->ResultsDialog(); }
    CDownloadDialog *Downloads() const { return rig.page->DownloadDialog(); }

    // The page's search of one channel of the simulator's device over its busier day.
    bool SearchChannel(int channel)
    {
        return PlaybackTestTools::StartSearch(Panel(), rig.fx.device, {channel}, PlaybackTestTools::SearchDay())
            && QTest::qWaitFor([&] { return Panel()->searchButton()->isEnabled(); }, kWait)
            && QTest::qWaitFor([&] { return Results()->table()->rowCount() > 0; }, kWait);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        CAppContext *context = CAppContext::GetInstance();
        context->m_mapChannelRights = UserRights::AdminChannelMap();
        context->m_strRemoteRecordPath = m_data.filePath(QStringLiteral("remote"));
        context->m_nRecordFormat = 0;
        QVERIFY(rig.Setup(4, m_data.path()));
        rig.page->resize(1280, 760);
        rig.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.page));
    }
    void cleanupTestCase() { rig.Teardown(); }

    // A recording found by the page's Device panel plays in the page's active window.
    void resultPlaysInTheActiveWindow()
    {
        QVERIFY(SearchChannel(2));
        for (int row = 0; row < Results()->table()->rowCount(); ++row) {
            QCOMPARE(int(Results()->RowEntry(row)->bChannel), 2);
            QCOMPARE(int(Results()->RowEntry(row)->dwDeviceId), rig.fx.device);
        }
        rig.page->slot_onActiveWnd(1);
        const int last = Results()->table()->rowCount() - 1;
        QTest::mouseClick(Results()->table()->cellWidget(last, 3)->findChild<QPushButton *>(QStringLiteral("btnPlay")),
                          Qt::LeftButton);
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPlaybackWnd(1);
        QCOMPARE(wnd->m_nMode, int(CPlaybackHandle::StatusDevice));
        QCOMPARE(wnd->m_nChannel, 2);
        QVERIFY(rig.WaitFrames(1, 1));
        CPlaybackHandle::GetInstance()->CloseAllWindows();
        QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nMode, 0, kWait);
        rig.page->slot_onActiveWnd(0);
    }

    // Three rows downloaded through the page: the list's timer runs them one at a time, the first
    // paused and resumed; all three end as files in the download folder that the play library plays.
    void threeDownloadsThroughThePage()
    {
        QVERIFY(SearchChannel(1));
        QTableWidget *table = Results()->table();
        QVERIFY(table->rowCount() >= 3);
        for (int row = 0; row < 3; ++row)
            table->item(row, 0)->setCheckState(Qt::Checked);
        // Held by the simulator until the pause has been tried.
        QCOMPARE(rig.fx.SimControl("stall device=live-0 channel=1 state=1"), 0);
        QTest::mouseClick(Results()->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
        QTRY_VERIFY(Downloads()->isVisible());
        QTableWidget *exporting = Downloads()->exportingTable();
        QCOMPARE(exporting->rowCount(), 3);
        QList<int> ids;
        for (int row = 0; row < 3; ++row)
            ids << exporting->item(row, 0)->data(CDownloadDialog::RoleTaskId).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(Downloads()->Busy(), kWait);
        DownloadTask *first = Downloads()->FindTask(ids[0]);
        const int firstPlayId = first->lPlayID;
        QCOMPARE(first->nState, int(DownloadTask::Downloading));
        QTest::mouseClick(Downloads()->RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(first->nState, int(DownloadTask::Paused));
        // The queue moves on to the second.
        QTRY_COMPARE_WITH_TIMEOUT(Downloads()->FindTask(ids[1])->nState, int(DownloadTask::Downloading), kWait);
        QTest::mouseClick(Downloads()->RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(first->nState, int(DownloadTask::Waiting));
        QCOMPARE(rig.fx.SimControl("stall device=live-0 channel=1 state=0"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Downloads()->exportedTable()->rowCount(), 3, 3 * kWait);
        QVERIFY(first->lPlayID != firstPlayId);
        for (int id : ids) {
            DownloadTask *task = Downloads()->FindTask(id);
            QCOMPARE(task->nState, int(DownloadTask::Done));
            const QFileInfo file(task->strLocalPath);
            QCOMPARE(file.absolutePath(), QDir(CAppContext::GetInstance()->m_strRemoteRecordPath).absolutePath());
            QVERIFY2(file.size() > 1000, qPrintable(task->strLocalPath));
            QVERIFY(PlaysInLibrary(task->strLocalPath));
        }
        // A task of a device the data center does not hold is refused by the page.
        DownloadTask lost;
        lost.nDevID = 987654;
        QVERIFY(!rig.page->AddDownloadTask(&lost));
    }

    // The device goes while its download runs: the page passes the failure on and the row shows it.
    void deviceLostMidDownload()
    {
        QVERIFY(SearchChannel(3));
        QCOMPARE(rig.fx.SimControl("stall device=live-0 channel=3 state=1"), 0);
        CPlaybackSession::SetSilenceSeconds(1);
        const int before = Downloads()->exportingTable()->rowCount();
        Results()->table()->item(0, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(Results()->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
        QCOMPARE(Downloads()->exportingTable()->rowCount(), before + 1);
        DownloadTask *task = Downloads()->TaskAtRow(before);
        QTRY_VERIFY_WITH_TIMEOUT(task->nState == DownloadTask::Downloading, kWait);
        // It has reported where it is (nothing yet, the channel is stalled): a silence that
        // follows is the download's.
        QVERIFY(rig.WaitDispatched([](const Inner_Msg_t &m) {
            return m.kind == MSG_KIND_NOTIFY && m.msgId == MSG_NTF_PLAYBACK
                && PlaybackNotify::event(m) == CPlaybackSession::EventPosition
                && (PlaybackNotify::mode(m) == 2 || PlaybackNotify::mode(m) == 3);
        }));
        // Gone: no new connection, and its connections close.
        QCOMPARE(rig.fx.SimControl("offline device=live-0"), 0);
        QCOMPARE(rig.fx.SimControl("disconnect device=live-0"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(task->nState, int(DownloadTask::Failed), kWait);
        QVERIFY(!Downloads()->Busy());
        QVERIFY(Downloads()->RowPauseButton(before)->isChecked());
        QVERIFY(Downloads()->exportingTable()->item(before, 4));
        CPlaybackSession::SetSilenceSeconds(30);
        QCOMPARE(rig.fx.SimControl("online device=live-0"), 0);
        QCOMPARE(rig.fx.SimControl("stall device=live-0 channel=3 state=0"), 0);
    }
};

QTEST_MAIN(TestPlaybackQueryPage)
#include "TestPlaybackQueryPage.moc"
