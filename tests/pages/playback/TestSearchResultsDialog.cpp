// The search results dialog offscreen: rows of a list, what Play and Download make of the checked
// rows, the header check box, the labels and the two sources.
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "PlaybackModel.h"
#include "app/AppMetaTypes.h"
#include "app/CInitLanguage.h"
#include "model/CPlaybackStore.h"
#include "model/DownloadTask.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/playback/QueryCursor.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

using namespace PlaybackModel;

// Drives CSeachResultsDialog directly through its public slots and buttons, each test on a dialog
// parented to a plain page widget; the download tasks the dialog hands out go to a receiver lambda
// that fills taken, or refuses them while refuse is set.
class TestSearchResultsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> model;
    // Tasks the receiver accepted; the test owns them and init deletes them before the next test
    // starts.
    QList<DownloadTask *> taken;
    // While true the receiver returns false, so the dialog keeps the task.
    bool refuse = false;

    static QString Tr(const char *key) { return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key)); }

    // Builds count entries of one channel, one hour apart from 07:15 on 2024-05-01; for example
    // count 3 starts them at 07:15, 08:15 and 09:15.
    static std::vector<VG_Record_File_Info> Day(int device, int channel, int count, bool local = false)
    {
        std::vector<VG_Record_File_Info> list;
        // Clamped so that a negative count reserves nothing instead of a huge size_t; the loop
        // then adds no entries.
        list.reserve(size_t(qMax(count, 0)));
        const int base = int(QDateTime(QDate(2024, 5, 1), QTime(7, 15)).toSecsSinceEpoch());
        for (int i = 0; i < count; ++i)
            list.push_back(Entry(device, channel, base + i * 3600, false, local));
        return list;
    }
    void Fill(CSeachResultsDialog &d, const std::vector<VG_Record_File_Info> &list)
    {
        // HandOver turns the vector into the form slot_InsertRecords takes, and the dialog's rows
        // are replaced by the new list.
        d.slot_InsertRecords(CSeachResultsDialog::HandOver(list));
    }
    // The rows must exist, since item() is dereferenced without a check.
    static void Check(CSeachResultsDialog &d, QList<int> rows)
    {
        for (int row : rows)
            d.table()->item(row, 0)->setCheckState(Qt::Checked);
    }
    static QPushButton *RowButton(CSeachResultsDialog &d, int row, const char *name)
    {
        // Column 3 holds the per-row button panel; a null return is how tests assert that a button
        // is absent.
        QWidget *cell = d.table()->cellWidget(row, 3);
        return cell ? cell->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
    CSeachResultsDialog *Dialog(QWidget *page)
    {
        auto *d = new CSeachResultsDialog(page);
        // The receiver's return value tells the dialog whether ownership of the task passed to the
        // test.
        d->SetTaskReceiver([this](DownloadTask *task) {
            if (refuse)
                return false;
            taken << task;
            return true;
        });
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        // Registers the app's metatypes so that spied signal arguments can be read back with
        // value<Series_Play_Info_t>().
        RegisterAppMetaTypes();
        CHintDialog::SetTimes({10, 20, 5, 5});
    }
    void init()
    {
        // Reassigning the unique_ptr drops the previous test's temporary folder, so each test
        // starts on a fresh model.
        model = Start();
        qDeleteAll(taken);
        taken.clear();
        refuse = false;
    }

    void rowsOfAList()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        Fill(*d, Day(Recorder, 0, 3));
        QTableWidget *table = d->table();
        QCOMPARE(table->rowCount(), 3);
        // The first column numbers rows from 1 and carries the row's check box, which starts
        // unchecked.
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("07:15:00---08:15:00"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1048576"));
        QVERIFY(RowButton(*d, 0, "btnPlay"));
        QVERIFY(RowButton(*d, 0, "btnDownload"));
        // An empty list changes nothing.
        d->slot_InsertRecords(VG_Record_Result_Info());
        QCOMPARE(table->rowCount(), 3);
        d->resize(520, 400);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.data()));
        // Column widths are only checked after the dialog is shown and exposed.
        QCOMPARE(table->columnWidth(0), 125);
        QCOMPARE(table->columnWidth(2), 125);
    }

    // Recordings of a device with a non-zero login mode value may only be played, its pictures
    // downloaded too; a local list offers no download.
    void downloadButtons()
    {
        {
            // The reference is scoped so that it is released before the dialog reads the device.
            CDeviceRef gate(Gate);
            gate->LoginInfo36 = 1;
        }
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        std::vector<VG_Record_File_Info> list = Day(Gate, 0, 2);
        list[1].bPicture = 1;
        Fill(*d, list);
        QVERIFY(!RowButton(*d, 0, "btnDownload"));
        QVERIFY(RowButton(*d, 1, "btnDownload"));
        // The trailing true makes the entries local, which switches the dialog's source to 1.
        Fill(*d, Day(Recorder, 1, 2, true));
        QCOMPARE(d->RecordSource(), 1);
        QVERIFY(!RowButton(*d, 0, "btnDownload"));
        QVERIFY(RowButton(*d, 0, "btnPlay"));
    }

    void playCheckedRows()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        d->show();
        std::vector<VG_Record_File_Info> list = Day(Recorder, 0, 6);
        list[5].bChannel = 2;
        Fill(*d, list);
        QSignalSpy play(d.data(), &CSeachResultsDialog::sig_startfilePlayback);
        Check(*d, {2, 5});
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnPlayselected")), Qt::LeftButton);
        QCOMPARE(play.count(), 1);
        auto info = play.first().at(0).value<Series_Play_Info_t>();
        QCOMPARE(int(info.vecFiles.size()), 2);
        QCOMPARE(info.vecFiles[0].tStart, list[2].tStart);
        QCOMPARE(info.vecFiles[1].tStart, list[5].tStart);
        // The channel is 2, that of row 5, although row 2 is on channel 0; both rows' files still
        // go out in row order.
        QCOMPARE(info.nChannel, 2);
        QCOMPARE(info.lDevID, int(Recorder));
        QCOMPARE(info.lPlayID, 0);
        // Playing the checked rows hides the dialog.
        QVERIFY(d->isHidden());
        // A row's own button plays that row only, whatever is checked.
        QTest::mouseClick(RowButton(*d, 0, "btnPlay"), Qt::LeftButton);
        info = play.last().at(0).value<Series_Play_Info_t>();
        QCOMPARE(int(info.vecFiles.size()), 1);
        QCOMPARE(info.vecFiles[0].tStart, list[0].tStart);
    }

    void picturesAreShownOneAtATime()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        d->show();
        std::vector<VG_Record_File_Info> list = Day(Recorder, 0, 4);
        list[1].bPicture = 1;
        Fill(*d, list);
        QSignalSpy play(d.data(), &CSeachResultsDialog::sig_startfilePlayback);
        Check(*d, {1, 3});
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnPlayselected")), Qt::LeftButton);
        // Rows 1 and 3 are checked and row 1 is a picture: only the picture goes out, with its own
        // play id and the progress hidden, and the dialog stays open.
        auto info = play.last().at(0).value<Series_Play_Info_t>();
        QCOMPARE(int(info.vecFiles.size()), 1);
        QCOMPARE(int(info.bPicture), 1);
        QCOMPARE(int(info.bHideProgress), 1);
        QVERIFY(info.lPlayID > 0);
        QVERIFY(d->isVisible());
        // A recording first: both rows play, the picture among them.
        d->table()->item(1, 0)->setCheckState(Qt::Unchecked);
        Check(*d, {0, 1});
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnPlayselected")), Qt::LeftButton);
        info = play.last().at(0).value<Series_Play_Info_t>();
        QCOMPARE(int(info.vecFiles.size()), 3);
        QCOMPARE(int(info.bPicture), 0);
    }

    void nothingChecked()
    {
        CDialogSeam::Scope seam;
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        Fill(*d, Day(Recorder, 0, 2));
        QSignalSpy play(d.data(), &CSeachResultsDialog::sig_startfilePlayback);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnPlayselected")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
        QCOMPARE(play.count(), 0);
        QVERIFY(taken.isEmpty());
        // takeShown also empties the seam's record; one message comes from each button.
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().text, Tr("PlayBack.Please select one record!"));
    }

    void downloadCheckedRows()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        Fill(*d, Day(Recorder, 3, 5));
        // Rows 0, 2 and 4 are checked, so task i carries the entry of row i * 2.
        Check(*d, {0, 2, 4});
        QSignalSpy show(d.data(), &CSeachResultsDialog::sig_btnDownload_click);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnDownSeleted")), Qt::LeftButton);
        QCOMPARE(taken.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(taken[i]->nKind, int(DownloadTask::KindFiles));
            QVERIFY(taken[i]->bFromRecords);
            QCOMPARE(int(taken[i]->vecRecords.size()), 1);
            QCOMPARE(taken[i]->vecRecords[0].tStart, d->RowEntry(i * 2)->tStart);
            QCOMPARE(taken[i]->nChannel, 3);
            QCOMPARE(taken[i]->nDevID, int(Recorder));
        }
        QCOMPARE(show.count(), 1);
        // Refused tasks are the dialog's to free (the sanitizer sees a leak otherwise).
        refuse = true;
        QTest::mouseClick(RowButton(*d, 1, "btnDownload"), Qt::LeftButton);
        QCOMPARE(taken.size(), 3);
        QCOMPARE(show.count(), 2);
    }

    void headerCheckBox()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        Fill(*d, Day(Recorder, 0, 3));
        // The test relies on the table's header being a CCheckBoxHeaderView.
        auto *header = qobject_cast<CCheckBoxHeaderView *>(d->table()->horizontalHeader());
        d->slot_HeardCheck(true);
        // Header states are 2 for all rows checked, 1 for some and 0 for none.
        QCOMPARE(header->checkState(), 2);
        d->table()->item(1, 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(header->checkState(), 1);
        d->slot_HeardCheck(false);
        QCOMPARE(header->checkState(), 0);
        // Rows 1, 3 and 4 of a longer list: only the first stays checked.
        Fill(*d, Day(Recorder, 0, 5));
        Check(*d, {1, 3, 4});
        // With multi-check off, only the first checked row (row 1) stays checked and rows 3 and 4
        // are cleared.
        d->slot_onMultiChecked(true);
        QCOMPARE(d->table()->item(1, 0)->checkState(), Qt::Checked);
        QCOMPARE(d->table()->item(3, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(d->table()->item(4, 0)->checkState(), Qt::Unchecked);
    }

    // A search over several channels: the box offers each channel and shows its stored list.
    void channelsOfASearch()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        QueryCursor cursor;
        for (int c : {0, 2}) {
            RecordQueryInfo q;
            // Zeroes every field the loop does not set.
            std::memset(&q, 0, sizeof q);
            q.dwDeviceId = Recorder;
            q.nChannel = c;
            q.nRequestId = 9100 + c;
            cursor.list << q;
            // Channel c gets c + 1 entries: one for channel 0 and three for channel 2, so the row
            // count shows which list is loaded.
            const std::vector<VG_Record_File_Info> list = Day(Recorder, c, c + 1);
            CPlaybackStore::GetInstance()->AppendRecordResult(q.nRequestId, list.data(), int(list.size()));
        }
        d->SetQueryCursor(&cursor);
        d->slot_onSearched(Recorder, 0, QStringLiteral("2024.05.01 00:00:00-2024.05.01 23:59:59"), 2);
        QComboBox *box = d->channelBox();
        QCOMPARE(box->count(), 2);
        // Box entry 1 is channel 2, shown one-based as 3.
        QCOMPARE(box->itemText(1), QStringLiteral("NVR:3"));
        QVERIFY(!box->isHidden());
        QCOMPARE(d->SourceText(), Tr("PlayBack.Remote Device"));
        // Request id 9102 belongs to channel 2, so box index 1 is selected and that channel's
        // three stored rows are loaded.
        d->slot_chanelListChange(Recorder, 2, QDateTime(QDate(2024, 5, 1), QTime(8, 0)),
                                 QDateTime(QDate(2024, 5, 1), QTime(9, 30)), 9102);
        QCOMPARE(d->TimeText(), QStringLiteral("2024.05.01 08:00:00-2024.05.01 09:30:00"));
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(d->table()->rowCount(), 3);
        QCOMPARE(int(d->RowEntry(0)->bChannel), 2);
        // Removed from the store singleton so that later tests do not find these request ids.
        for (int c : {0, 2})
            CPlaybackStore::GetInstance()->RemoveRecordResult(9100 + c);
    }

    void twoSources()
    {
        QWidget page;
        QScopedPointer<CSeachResultsDialog> d(Dialog(&page));
        QSignalSpy again(d.data(), &CSeachResultsDialog::sig_ShowDevQueryResult);
        // Local before any local search: empty table and labels.
        d->SetRecordSource(1);
        QCOMPARE(d->table()->rowCount(), 0);
        QVERIFY(d->TimeText().isEmpty());
        d->slot_onSearched(Recorder, 1, QStringLiteral("remote time"), 0);
        Fill(*d, Day(Recorder, 1, 2));
        d->slot_onSearched(Camera, 0, QStringLiteral("local time"), 1);
        // The local search hides the download button.
        QVERIFY(!d->DownloadButtonShown());
        Fill(*d, Day(Camera, 0, 4, true));
        QCOMPARE(d->LocalCount(), 4);
        d->SetRecordSource(0);
        QCOMPARE(d->TimeText(), QStringLiteral("remote time"));
        QCOMPARE(d->ChannelText(), QStringLiteral("NVR:2"));
        // Back on the remote source, the table stays empty although a remote list was filled; the
        // dialog asks for it again through sig_ShowDevQueryResult.
        QCOMPARE(d->table()->rowCount(), 0);
        QCOMPARE(again.count(), 1);
        // Choosing the source already active emits no second request.
        d->SetRecordSource(0);
        QCOMPARE(again.count(), 1);
        d->SetRecordSource(1);
        // The local list filled earlier comes back whole, with the local channel label.
        QCOMPARE(d->table()->rowCount(), 4);
        QCOMPARE(d->ChannelText(), QStringLiteral("10.0.0.11:1"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn, calling init
// before each one.
QTEST_MAIN(TestSearchResultsDialog)
#include "TestSearchResultsDialog.moc"
