// The record query panel offscreen: validation of the times, the queries it stores and sends, the
// checked-channel list, the local search and the lists for time playback.
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "PlaybackModel.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "model/CPlaybackStore.h"
#include "model/CStorageIndex.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "widgets/CDialogSeam.h"
#include "widgets/DefDateTimeEdit.h"

using namespace PlaybackModel;

// Each test gets a fresh model from Start() in init(). Assigning it to model releases the previous
// test's temporary directory.
class TestPlaybackMenuwnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> model;

    // Compares against translated text, so the expected messages match whatever language the
    // singleton has loaded.
    static QString Tr(const char *key) { return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key)); }
    // Finds the edit by object name; it returns null when the panel has no child with that name.
    static DefDateTimeEdit *Edit(CPlaybackMenuwnd &p, const char *name)
    {
        return p.findChild<DefDateTimeEdit *>(QString::fromLatin1(name));
    }
    // Sets both ends of the range without the panel's linked date updates. For example, setting
    // the start to 23:00 on 1 March and then the end to 01:00 on 2 March would otherwise pull the
    // start onto 2 March, and the "two days" row would never reach its check.
    static void Times(CPlaybackMenuwnd &p, const QDateTime &start, const QDateTime &end)
    {
        // Both blockers are released together when the function returns, after both values are in
        // place.
        const QSignalBlocker a(Edit(p, "dateTimeEditStart")), b(Edit(p, "dateTimeEditFinish"));
        Edit(p, "dateTimeEditStart")->setDateTime(start);
        Edit(p, "dateTimeEditFinish")->setDateTime(end);
    }
    // Selects the record type by its translated label.
    static void Choose(CPlaybackMenuwnd &p, const char *key)
    {
        auto *box = p.findChild<QComboBox *>(QStringLiteral("cmbRecordType"));
        // If the label is not in the list, findText gives -1 and the combo box is left with no
        // selection.
        box->setCurrentIndex(box->findText(Tr(key)));
    }
    // Returns the text of the newest message box since the last call, or an empty string when none
    // was raised.
    static QString LastBox()
    {
        // takeShown empties the recorded list, so each call sees only the boxes raised after the
        // previous call.
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        return shown.isEmpty() ? QString() : shown.last().text;
    }
    // Rebuilds the queries the panel has sent. Each posted query-file message carries an id, and
    // the id is looked up in the store.
    static QList<RecordQueryInfo> SentQueries()
    {
        QList<RecordQueryInfo> sent;
        for (const Inner_Msg_t &m : Posts().Of(MSG_PB_QUERY_FILE)) {
            RecordQueryInfo q;
            // A result of 0 means the store still holds the query. Messages whose id is not found
            // are skipped.
            if (CPlaybackStore::GetInstance()->GetRecordQuery(int(PbQuery::queryId(m)), &q) == 0)
                sent << q;
        }
        return sent;
    }

private slots:
    // Process-wide setup runs once. A failure there stops the whole test case.
    void initTestCase() { QVERIFY(SetupProcess()); }
    void init() { model = Start(); }

    // Each row gets past the earlier checks and stops at a later one. Equal times are refused as
    // "earlier". Times an hour apart on one day pass the time checks and stop only because no
    // channel is checked.
    void timesAreChecked_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("message");
        const QDate day(2024, 3, 1);
        QTest::newRow("equal") << QDateTime(day, QTime(10, 0)) << QDateTime(day, QTime(10, 0))
                               << "PlayBack.End time earlier than the start time!";
        QTest::newRow("two days") << QDateTime(day, QTime(23, 0)) << QDateTime(day.addDays(1), QTime(1, 0))
                                  << "PlayBack.Start time and end times need to be on the same day!";
        QTest::newRow("no channel") << QDateTime(day, QTime(8, 0)) << QDateTime(day, QTime(9, 0))
                                    << "PlayBack.Please select one channel to search!";
    }
    // A refused search must show the message, post no query and leave Search enabled for another
    // try.
    void timesAreChecked()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, message);
        // The scope stays alive for the whole test, so the boxes the panel raises can be read back
        // through LastBox.
        CDialogSeam::Scope seam;
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        Times(panel, start, end);
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        // The row stores the key as a QString, and Tr takes Latin-1 bytes.
        QCOMPARE(LastBox(), Tr(message.toLatin1().constData()));
        QVERIFY(Posts().Of(MSG_PB_QUERY_FILE).isEmpty());
        QVERIFY(panel.searchButton()->isEnabled());
    }

    // As it opens, the panel searches today, from its first moment to its last.
    void opensOnToday()
    {
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        // Compared against the clock at run time, so both ends are expected on the date the test
        // runs.
        QCOMPARE(Edit(panel, "dateTimeEditStart")->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(Edit(panel, "dateTimeEditFinish")->dateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    }

    // Changing the start date moves the finish date with it, and the finish keeps 23:59:59.
    // Changing the finish date moves the start date, and the start keeps its 08:00.
    void datesMoveTogether()
    {
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        Edit(panel, "dateTimeEditStart")->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
        QCOMPARE(Edit(panel, "dateTimeEditFinish")->date(), QDate(2024, 5, 1));
        QCOMPARE(Edit(panel, "dateTimeEditFinish")->time(), QTime(23, 59, 59));
        Edit(panel, "dateTimeEditFinish")->setDate(QDate(2024, 6, 2));
        QCOMPARE(Edit(panel, "dateTimeEditStart")->dateTime(), QDateTime(QDate(2024, 6, 2), QTime(8, 0)));
    }

    // Pictures of the alarm kind: one channel gets its own kind (+10), several channels all 9, one
    // query after the other under its own id; the last answer enables Search again.
    void pictureQueries()
    {
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        const QDate day(2024, 3, 1);
        Times(panel, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)));
        QTest::mouseClick(panel.findChild<QRadioButton *>(QStringLiteral("rdoPicture")), Qt::LeftButton);
        Choose(panel, "PlayBack.Alarm Sensor");
        // The panel's own record type for Alarm Sensor in picture mode. The value it sends in the
        // query is checked separately below.
        QCOMPARE(panel.RecordType(), 11);
        QTreeWidget *tree = panel.treeWidget();
        // ChannelItem finds the tree row for a device's channel. Checking it makes that channel
        // part of the search.
        ChannelItem(tree, Recorder, 2)->setCheckState(0, Qt::Checked);
        QSignalSpy searched(&panel, &CPlaybackMenuwnd::sig_Searched);
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        QList<RecordQueryInfo> sent = SentQueries();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(int(sent[0].bPicture), 1);
        QCOMPARE(sent[0].nRecordType, 13); // alarm in the adapters' count, for pictures
        QCOMPARE(sent[0].nChannel, 2);
        QCOMPARE(int(sent[0].dwDeviceId), int(Recorder));
        QCOMPARE(sent[0].nPageSize, 320);
        QCOMPARE(QByteArray(sent[0].szDeviceAddress), QByteArray("10.0.0.10"));
        // The third argument is the searched range as text, "yyyy.MM.dd hh:mm:ss-yyyy.MM.dd
        // hh:mm:ss". The fourth is 0 for a device search; the local search below sees 1.
        QCOMPARE(searched.first().at(2).toString(), QStringLiteral("2024.03.01 00:00:00-2024.03.01 23:59:59"));
        QCOMPARE(searched.first().at(3).toInt(), 0);
        // Search stays disabled while a query is outstanding. QueryNext stands for the answer, and
        // with one channel the first answer re-enables it.
        QVERIFY(!panel.searchButton()->isEnabled());
        panel.QueryNext();
        QVERIFY(panel.searchButton()->isEnabled());

        // Clears the posts so SentQueries sees only the second search. Recorder channel 2 is still
        // checked, so three channels are searched.
        Posts().posted.clear();
        ChannelItem(tree, Gate, 0)->setCheckState(0, Qt::Checked);
        ChannelItem(tree, Gate, 3)->setCheckState(0, Qt::Checked);
        // Trace: the click sends the first query. Two QueryNext calls send the second and third
        // while Search stays disabled. The third call answers the last query and re-enables
        // Search, which gives three queries in all.
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        QCOMPARE(SentQueries().size(), 1);
        panel.QueryNext();
        panel.QueryNext();
        QVERIFY(!panel.searchButton()->isEnabled());
        panel.QueryNext();
        QVERIFY(panel.searchButton()->isEnabled());
        sent = SentQueries();
        QCOMPARE(sent.size(), 3);
        QSet<int> ids;
        for (const RecordQueryInfo &q : sent) {
            QCOMPARE(q.nRecordType, 9);
            ids << q.nRequestId;
        }
        QCOMPARE(ids.size(), 3);
        // Queries go out in checked order, so the last one is Gate channel 3.
        QCOMPARE(sent[2].nChannel, 3);
        QCOMPARE(panel.GetQueryRequestId(0, true), sent[0].nRequestId);
        // An index past the sent queries gives request id 0.
        QCOMPARE(panel.GetQueryRequestId(5, true), 0);
        QCOMPARE(panel.LastRequestId(), sent[2].nRequestId);
    }

    void tenthChannelPushesOutTheFirst()
    {
        // Recorder and Gate give eight channel rows between them, so a third four-channel device
        // is needed to check a tenth.
        const int third = AddThirdDevice();
        QVERIFY(third > 0);
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        QTreeWidget *tree = panel.treeWidget();
        QList<QTreeWidgetItem *> items;
        for (int device : {int(Recorder), int(Gate), third})
            for (int c = 0; c < 4; ++c)
                items << ChannelItem(tree, device, c);
        // Twelve rows exist; checking the first ten overflows the nine-channel limit by one.
        for (int i = 0; i < 10; ++i)
            items[i]->setCheckState(0, Qt::Checked);
        // The oldest check is dropped, leaving rows 1 to 9 in checking order and row 0 unchecked
        // again.
        QCOMPARE(panel.CheckedChannels().size(), 9);
        QCOMPARE(items[0]->checkState(0), Qt::Unchecked);
        QCOMPARE(panel.CheckedChannels().first(), items[1]);
        QCOMPARE(panel.CheckedChannels().last(), items[9]);
    }

    // A local search of manual recordings: its query and what the results dialog is told.
    void localSearch()
    {
        // The storage index is opened on a temporary directory and released at the end of the
        // test. The recording is a real one-byte file, so the indexed entry names a file that
        // exists.
        QTemporaryDir storage;
        CStorageIndex::GetInstance()->Open(storage.path());
        QFile recording(storage.filePath(QStringLiteral("09_manual.h264")));
        QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write("x") == 1);
        recording.close();
        const QDate day(2024, 3, 1);
        VG_Record_File_Info e;
        // Zeroes every field the test does not set, including the end of the name buffer.
        std::memset(&e, 0, sizeof e);
        e.dwDeviceId = Recorder;
        e.bChannel = 1;
        // Type 4 matches the Local panel's default record type, which is checked further down, so
        // the first search finds this entry.
        e.bRecordType = 4;
        // Nine o'clock on the searched day, in seconds since the epoch and narrowed to 32 bits.
        // The entry lasts one minute.
        e.tStart = int32_t(QDateTime(day, QTime(9, 0)).toSecsSinceEpoch());
        e.tEnd = e.tStart + 60;
        // qstrncpy truncates to the buffer and always terminates it.
        qstrncpy(e.szFileName, QFile::encodeName(recording.fileName()).constData(), sizeof e.szFileName);
        QVERIFY(CStorageIndex::GetInstance()->Insert(e));

        CDialogSeam::Scope seam;
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeLocal);
        Times(panel, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)));
        QCOMPARE(panel.RecordType(), 4);
        // The local search takes the tree's current row, not its check boxes.
        panel.treeWidget()->setCurrentItem(ChannelItem(panel.treeWidget(), Recorder, 1));
        QSignalSpy records(&panel, &CPlaybackMenuwnd::sig_InsertRecords);
        QSignalSpy searched(&panel, &CPlaybackMenuwnd::sig_Searched);
        QSignalSpy show(&panel, &CPlaybackMenuwnd::sig_ShowSearchResults);
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        QCOMPARE(records.count(), 1);
        auto list = records.first().at(0).value<VG_Record_Result_Info>();
        QCOMPARE(list.nTotal, 1);
        QCOMPARE(int(list.pFiles[0].bKeep), 1);
        delete[] list.pFiles; // the receiver's
        // The single stored query records a local search of the chosen type.
        QCOMPARE(panel.SingleQuery().nLocal, 1);
        QCOMPARE(panel.SingleQuery().nRecordType, 4);
        QCOMPARE(searched.first().at(3).toInt(), 1);
        QCOMPARE(show.count(), 1);
        // Time Records finds nothing here and says so.
        Choose(panel, "PlayBack.Time Records");
        QCOMPARE(panel.RecordType(), 3);
        QTest::mouseClick(panel.searchButton(), Qt::LeftButton);
        // Still one: this empty search emitted no new result list.
        QCOMPARE(records.count(), 1);
        QCOMPARE(LastBox(), Tr("PlayBack.There is no record!"));
        // Releases the index so later tests start without this storage.
        CStorageIndex::ReleaseInstance();
    }

    void timePlayLists()
    {
        CDialogSeam::Scope seam;
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeDevice);
        const QDate day(2024, 3, 1);
        Times(panel, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(18, 0)));
        // Nine slots, one for each channel the panel can have checked.
        TimePlaybackInfo out[9];
        // Starts as true so the test can see the call set it to false.
        bool several = true;
        QCOMPARE(panel.GetTimePlayList(out, 8, 0, 0, &several), 0);
        QCOMPARE(LastBox(), Tr("PlayBack.Please select channel to play!"));
        for (int c : {0, 1, 2})
            ChannelItem(panel.treeWidget(), Recorder, c)->setCheckState(0, Qt::Checked);
        // With the range ending at 18:00, hour 18 is refused, while hour 8 gets past this check to
        // the next one.
        QCOMPARE(panel.GetTimePlayList(out, 18, 0, 0, &several), 0);
        QCOMPARE(LastBox(), Tr("PlayBack.The set time is error!"));
        QCOMPARE(panel.GetTimePlayList(out, 8, 0, 0, &several), 0);
        QCOMPARE(LastBox(), Tr("PlayBack.Please make sure you have searched the record!"));
        // Only channel 1 has a stored result.
        VG_Record_File_Info e;
        std::memset(&e, 0, sizeof e);
        e.dwDeviceId = Recorder;
        e.bChannel = 1;
        // One stored result, under a test id, for Recorder channel 1 only. Channels 0 and 2 are
        // checked but have no result, so one entry comes back and several becomes false.
        CPlaybackStore::GetInstance()->AppendRecordResult(424242, &e, 1);
        QCOMPARE(panel.GetTimePlayList(out, 8, 30, 5, &several), 1);
        QVERIFY(!several);
        QCOMPARE(out[0].channel, 1);
        QCOMPARE(out[0].deviceId, int(Recorder));
        QCOMPARE(out[0].rangeStart, int32_t(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch()));
        // The play point is the given 8:30:05 on the range's day. The range itself comes from the
        // edits, and no window is assigned yet (-1).
        QCOMPARE(out[0].playFrom, int32_t(QDateTime(day, QTime(8, 30, 5)).toSecsSinceEpoch()));
        QCOMPARE(out[0].rangeEnd, int32_t(QDateTime(day, QTime(18, 0)).toSecsSinceEpoch()));
        QCOMPARE(out[0].windowIndex, -1);
        // Removed so later tests do not find this result.
        CPlaybackStore::GetInstance()->RemoveRecordResult(424242);
    }

    // The timer reports a local file's position only; nothing for a window that plays from a device.
    void timerReportsLocalFilesOnly()
    {
        QWidget page;
        CPlaybackMenuwnd panel(&page, CPlaybackMenuwnd::ModeLocal);
        QSignalSpy pose(&panel, &CPlaybackMenuwnd::sig_setWndPose);
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPlaybackWnd(0);
        // Window 0 is put into device playback, so the local position update must emit nothing.
        wnd->m_nMode = CPlaybackHandle::StatusDevice;
        panel.UpdateLocalPose();
        QCOMPARE(pose.count(), 0);
        // Restores window 0 for the tests that follow.
        wnd->Reset();
    }

    // Only the Local panel's position reaches the page: the Device panel keeps no timer.
    void onlyTheLocalPanelTicks()
    {
        QWidget page;
        CPlaybackMenuwnd local(&page, CPlaybackMenuwnd::ModeLocal);
        CPlaybackMenuwnd device(&page, CPlaybackMenuwnd::ModeDevice);
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        // registeredTimers lists only the timers owned by that object, so each panel is checked
        // separately.
        const QList<QAbstractEventDispatcher::TimerInfo> ticks = dispatcher->registeredTimers(&local);
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(ticks[0].interval, int(CPlaybackMenuwnd::TimerMs));
        QVERIFY(dispatcher->registeredTimers(&device).isEmpty());
    }

private:
    // A third logged-in device with four channels, in Root.
    static int AddThirdDevice()
    {
        // Clear is called before the fields are set, so only the name, the channel count and the
        // group are filled.
        DEVICE_INFO d;
        d.Clear();
        qstrncpy(d.DevName, "Third", sizeof d.DevName);
        d.TotalChannel = 4;
        d.OrgID = RootGroup;
        // The returned id is checked by the caller to be positive.
        const int id = CDataCenter::GetInstance()->AddDevice(&d, 1);
        CDeviceRef device(id);
        // The login handle is set only when the new id resolves to a device.
        if (device)
            device->loginHandle = 200;
        return id;
    }
};

QTEST_MAIN(TestPlaybackMenuwnd)
#include "TestPlaybackMenuwnd.moc"
