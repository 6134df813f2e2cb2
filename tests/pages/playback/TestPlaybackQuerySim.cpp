// The playback page's record query panel, results dialog and download list against the device
// simulator: searches by device, channel, day and record type; results played through the controller;
// downloads queued, paused, resumed and finished into files the play library plays; a device lost
// in the middle of a download.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "DecodedFile.h"
#include "PlaybackQueryRig.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/CDeviceRef.h"
#include "engine/CPlaybackSession.h"
#include "model/DownloadTask.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/PageRigTools.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "widgets/CDialogSeam.h"

class TestPlaybackQuerySim : public QObject
{
    Q_OBJECT

    PlaybackQueryRig rig;
    QTemporaryDir folder;

    QTreeWidgetItem *ChannelItem(int device, int channel)
    {
        return PlaybackTestTools::ChannelItem(rig.panel->treeWidget(), device, channel);
    }

    bool CheckOnly(const QList<int> &channels)
    {
        return PlaybackTestTools::CheckOnly(rig.panel, rig.fx.device, channels);
    }

    void ChooseType(const char *key)
    {
        auto *box = rig.panel->findChild<QComboBox *>(QStringLiteral("cmbRecordType"));
        box->setCurrentIndex(box->findText(CInitLanguage::GetInstance()->translate(QString::fromLatin1(key))));
    }

    // Clicks Search and pumps the answers until the button is enabled again.
    bool Search()
    {
        QTest::mouseClick(rig.panel->searchButton(), Qt::LeftButton);
        return rig.PumpUntil([&] { return rig.panel->searchButton()->isEnabled(); });
    }

    QList<int> RowsOfTable(QTableWidget *table)
    {
        QList<int> ids;
        for (int row = 0; row < table->rowCount(); ++row)
            ids << table->item(row, 0)->data(CDownloadDialog::RoleTaskId).toInt();
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(rig.Setup());
        CAppContext::GetInstance()->m_strRemoteRecordPath = folder.filePath(QStringLiteral("downloads"));
        CAppContext::GetInstance()->m_nRecordFormat = 0;
        PlaybackTestTools::SetDay(rig.panel, PlaybackTestTools::SearchDay());
        rig.page->resize(1280, 760);
        rig.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.page));
    }
    void cleanupTestCase() { rig.Teardown(); }
    void init() { rig.fx.Clear(); }

    // The panel's tree holds the logged-in devices with one item per channel.
    void treeShowsLoggedInDevices()
    {
        for (int c = 0; c < 4; ++c)
            QVERIFY(ChannelItem(rig.fx.device, c));
        QVERIFY(!ChannelItem(rig.fx.offDevice, 0));
        QCOMPARE(ChannelItem(rig.fx.device, 2)->text(0),
                 CInitLanguage::GetInstance()->translate(QStringLiteral("PlayBack.Channel")) + QStringLiteral("3"));
    }

    // One channel, one day, one kind: the results list exactly the motion recordings of that
    // channel on that day.
    void searchByChannelDayAndType()
    {
        CDialogSeam::Scope seam;
        QVERIFY(CheckOnly({1}));
        ChooseType("PlayBack.Montion Record");
        QSignalSpy searched(rig.panel, &CPlaybackMenuwnd::sig_Searched);
        QVERIFY(Search());
        QCOMPARE(searched.count(), 1);
        QCOMPARE(searched.first().at(3).toInt(), 0);
        QVERIFY(CDialogSeam::shown().isEmpty());
        const QDate day = PlaybackTestTools::SearchDay();
        QTableWidget *table = rig.results->table();
        QVERIFY(table->rowCount() > 0);
        QVERIFY(table->rowCount() <= 24 / 4 + 1);
        for (int row = 0; row < table->rowCount(); ++row) {
            const VG_Record_File_Info *e = rig.results->RowEntry(row);
            QVERIFY(e);
            QCOMPARE(int(e->dwDeviceId), rig.fx.device);
            QCOMPARE(int(e->bChannel), 1);
            QCOMPARE(int(e->bRecordType), 3); // motion, as the adapter reports it
            QCOMPARE(QDateTime::fromSecsSinceEpoch(e->tStart).date(), day);
        }
        QCOMPARE(rig.results->ChannelText(), QStringLiteral("Live:2"));
        QVERIFY(rig.results->TimeText().startsWith(day.toString(QStringLiteral("yyyy.MM.dd")) + " 00:00:00-"));
        // All kinds find more.
        const int motion = table->rowCount();
        ChooseType("PlayBack.All Records");
        QVERIFY(Search());
        QVERIFY(table->rowCount() > motion);
    }

    // The rows are the dialog's own: the next search drops the store's list, the rows still read
    // what they showed.
    void rowsOutliveTheStoredList()
    {
        QVERIFY(CheckOnly({0}));
        ChooseType("PlayBack.All Records");
        QVERIFY(Search());
        const int firstId = rig.panel->LastRequestId();
        QTableWidget *table = rig.results->table();
        QVERIFY(table->rowCount() > 1);
        const VG_Record_File_Info shown = *rig.results->RowEntry(1);
        // The next search of the panel drops the first list before it asks again.
        QVERIFY(CheckOnly({3}));
        QTest::mouseClick(rig.panel->searchButton(), Qt::LeftButton);
        RecordResultCopy gone;
        QCOMPARE(CPlaybackStore::GetInstance()->GetRecordResult(firstId, &gone), -1);
        const VG_Record_File_Info *kept = rig.results->RowEntry(1);
        QVERIFY(kept);
        QCOMPARE(kept->tStart, shown.tStart);
        QCOMPARE(QByteArray(kept->szFileName), QByteArray(shown.szFileName));
        QVERIFY(rig.PumpUntil([&] { return rig.panel->searchButton()->isEnabled(); }));
        QCOMPARE(int(rig.results->RowEntry(0)->bChannel), 3);
    }

    // Three channels: three queries, one after the other under their own ids; the box offers the
    // three channels and shows each one's stored list.
    void searchOverThreeChannels()
    {
        QVERIFY(CheckOnly({0, 1, 2}));
        ChooseType("PlayBack.All Records");
        QSignalSpy searched(rig.panel, &CPlaybackMenuwnd::sig_Searched);
        QVERIFY(Search());
        QCOMPARE(searched.first().at(3).toInt(), 2);
        const QueryCursor *cursor = rig.panel->GetQueryCursor();
        QCOMPARE(cursor->list.size(), 3);
        QCOMPARE(cursor->nIndex, 2);
        QSet<int> ids;
        for (const RecordQueryInfo &q : cursor->list)
            ids << q.nRequestId;
        QCOMPARE(ids.size(), 3);
        QCOMPARE(rig.panel->LastRequestId(), cursor->list[2].nRequestId);
        QComboBox *box = rig.results->channelBox();
        QCOMPARE(box->count(), 3);
        QCOMPARE(int(rig.results->RowEntry(0)->bChannel), 0);
        box->setCurrentIndex(2);
        QCOMPARE(int(rig.results->RowEntry(0)->bChannel), 2);
        // Clicking a checked channel in the tree brings its list back.
        QTreeWidget *tree = rig.panel->treeWidget();
        tree->scrollToItem(ChannelItem(rig.fx.device, 1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(ChannelItem(rig.fx.device, 1)).center());
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(int(rig.results->RowEntry(0)->bChannel), 1);
    }

    // A result row started as playback: the page hands the request to the controller, its active
    // window shows pictures.
    void resultPlaysInAWindow()
    {
        QVERIFY(CheckOnly({2}));
        ChooseType("PlayBack.All Records");
        QVERIFY(Search());
        QTableWidget *table = rig.results->table();
        const int last = table->rowCount() - 1;
        QVERIFY(last >= 0);
        QSignalSpy play(rig.results, &CSeachResultsDialog::sig_startfilePlayback);
        auto *button = table->cellWidget(last, 3)->findChild<QPushButton *>(QStringLiteral("btnPlay"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(play.count(), 1);
        auto info = play.first().at(0).value<Series_Play_Info_t>();
        QCOMPARE(int(info.vecFiles.size()), 1);
        QCOMPARE(info.lDevID, rig.fx.device);
        QCOMPARE(info.nChannel, 2);
        QCOMPARE(info.bLocal, 0);
        const int active = CAppContext::GetInstance()->m_nActivePlaybackWnd;
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPlaybackWnd(active);
        QVERIFY(rig.PumpUntil([&] { return PageRigTools::Frames(rig.page->Grid(), active) > 0; }));
        QCOMPARE(wnd->m_nMode, int(CPlaybackHandle::StatusDevice));
        QCOMPARE(wnd->m_nChannel, 2);
        CPlaybackHandle::GetInstance()->CloseWindow(active);
        QVERIFY(rig.PumpUntil([&] { return rig.pending.empty(); }));
    }

    // Three rows downloaded: one task each, one at a time; the running one paused and resumed under a
    // new play id; all three end in the Exported table with files the play library plays.
    void threeDownloadsPausedAndResumed()
    {
        QVERIFY(CheckOnly({1}));
        ChooseType("PlayBack.All Records");
        QVERIFY(Search());
        QTableWidget *table = rig.results->table();
        QVERIFY(table->rowCount() >= 3);
        for (int row = 0; row < 3; ++row)
            table->item(row, 0)->setCheckState(Qt::Checked);
        QSignalSpy show(rig.results, &CSeachResultsDialog::sig_btnDownload_click);
        QTest::mouseClick(rig.results->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
        QCOMPARE(show.count(), 1);
        QTableWidget *exporting = rig.downloads->exportingTable();
        QCOMPARE(exporting->rowCount(), 3);
        const QList<int> ids = RowsOfTable(exporting);

        // The first timer tick starts the first task; its pause lets the second start.
        QVERIFY(QTest::qWaitFor([&] { return rig.downloads->Busy(); }, 5000));
        QCOMPARE(rig.downloads->CurrentRow(), 0);
        DownloadTask *first = rig.downloads->FindTask(ids[0]);
        QCOMPARE(first->nState, int(DownloadTask::Downloading));
        const int firstPlayId = first->lPlayID;
        QVERIFY(firstPlayId > 0);
        QTest::mouseClick(rig.downloads->RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(first->nState, int(DownloadTask::Paused));
        QVERIFY(!rig.downloads->Busy());
        rig.downloads->StartNextTask();
        QCOMPARE(rig.downloads->CurrentRow(), 1);
        QCOMPARE(rig.downloads->FindTask(ids[1])->nState, int(DownloadTask::Downloading));
        // Resumed, it waits its turn and runs again under a new play id.
        QTest::mouseClick(rig.downloads->RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(first->nState, int(DownloadTask::Waiting));
        QVERIFY(rig.PumpUntil([&] { return rig.downloads->exportedTable()->rowCount() == 3; }, 60000));
        QCOMPARE(exporting->rowCount(), 0);
        QVERIFY(first->lPlayID != firstPlayId);
        for (int id : ids) {
            DownloadTask *task = rig.downloads->FindTask(id);
            QCOMPARE(task->nState, int(DownloadTask::Done));
            const QFileInfo file(task->strLocalPath);
            QCOMPARE(file.absolutePath(), QDir(CAppContext::GetInstance()->m_strRemoteRecordPath).absolutePath());
            QVERIFY2(file.fileName().startsWith(QStringLiteral("00_09_Live_2_")), qPrintable(file.fileName()));
            QVERIFY(file.fileName().endsWith(QStringLiteral(".h264")));
            QVERIFY2(file.size() > 1000, qPrintable(task->strLocalPath));
            QVERIFY(PlaysInLibrary(task->strLocalPath));
        }
        // Play on a finished row hands its file to the page.
        QSignalSpy open(rig.downloads, &CDownloadDialog::sig_OpenDownFile);
        QTest::mouseClick(
            rig.downloads->exportedTable()->cellWidget(0, 5)->findChild<QPushButton *>(QStringLiteral("btnPlay")),
            Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QVERIFY(ids.contains(rig.downloads->exportedTable()->item(0, 0)->data(CDownloadDialog::RoleTaskId).toInt()));
        QVERIFY(rig.PumpUntil([&] { return rig.pending.empty(); }));
    }

    // A device lost while its download runs: the download is reported failed, the row shows it,
    // the queue is free, and the device's next task waits for its login.
    void deviceLostInTheMiddleOfADownload()
    {
        QVERIFY(CheckOnly({3}));
        ChooseType("PlayBack.All Records");
        QVERIFY(Search());
        QTableWidget *table = rig.results->table();
        QVERIFY(table->rowCount() >= 2);
        QCOMPARE(rig.fx.SimControl("stall device=live-0 channel=3 state=1"), 0);
        CPlaybackSession::SetSilenceSeconds(1);
        for (int row = 0; row < 2; ++row)
            table->item(row, 0)->setCheckState(Qt::Checked);
        QTest::mouseClick(rig.results->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
        QTableWidget *exporting = rig.downloads->exportingTable();
        const QList<int> ids = RowsOfTable(exporting);
        QCOMPARE(ids.size(), 2);
        rig.downloads->StartNextTask();
        QVERIFY(rig.downloads->Busy());
        DownloadTask *running = rig.downloads->FindTask(ids[0]);
        // The download runs: it has reported where it is (nothing yet, the channel is stalled),
        // so a silence that follows is the download's.
        const int positions = rig.downloadPositions;
        QVERIFY(rig.PumpUntil([&] { return rig.pending.empty() && rig.downloadPositions > positions; }));
        // The device goes: it takes no new connection and its connections close (the vendor's
        // download then fails and falls silent), the data center marks it logged out.
        QCOMPARE(rig.fx.SimControl("offline device=live-0"), 0);
        QCOMPARE(rig.fx.SimControl("disconnect device=live-0"), 0);
        {
            // Under the record's field lock, as the login module writes it.
            CDeviceRef device(rig.fx.device);
            DEVICE_INFO::FieldLock lock(*device.get());
            device->loginHandle = 0;
        }
        QVERIFY(rig.PumpUntil([&] { return running->nState == DownloadTask::Failed; }));
        QCOMPARE(rig.downloadFailures.size(), 1);
        QCOMPARE(int(PlaybackNotify::session(rig.downloadFailures.first())), running->lPlayID);
        QVERIFY(!rig.downloads->Busy());
        QVERIFY(rig.downloads->RowPauseButton(0)->isChecked());
        QVERIFY(exporting->item(0, 4));
        rig.downloads->StartNextTask();
        QCOMPARE(rig.downloads->FindTask(ids[1])->nState, int(DownloadTask::Waiting));
        QVERIFY(!rig.downloads->Busy());
        CPlaybackSession::SetSilenceSeconds(30);
        QCOMPARE(rig.fx.SimControl("online device=live-0"), 0);
        QCOMPARE(rig.fx.SimControl("stall device=live-0 channel=3 state=0"), 0);
    }
};

QTEST_MAIN(TestPlaybackQuerySim)
#include "TestPlaybackQuerySim.moc"
