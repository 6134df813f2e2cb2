// The request and download-task records of the playback page.
#include <QtTest>
#include <cstring>

#include "app/AppMetaTypes.h"
#include "model/DownloadTask.h"
#include "model/Series_Play_Info_t.h"

class TestPlaybackRecords : public QObject
{
    Q_OBJECT

    static VG_Record_File_Info Entry(int device, int channel, int start, int end)
    {
        // memset zeroes every field before the test values are set; the size of 4096 is checked
        // later to pass through FromEntry.
        VG_Record_File_Info e;
        std::memset(&e, 0, sizeof e);
        e.dwDeviceId = uint32_t(device);
        e.bChannel = uint8_t(channel);
        e.tStart = start;
        e.tEnd = end;
        e.dwFileSize = 4096;
        return e;
    }

private slots:
    void requestDefaultsAndCopies()
    {
        Series_Play_Info_t info;
        QCOMPARE(info.lPlayID, 0);
        QCOMPARE(info.nWndNo, -1);
        QCOMPARE(info.nReserved, -1);
        QCOMPARE(info.nFileIndex, 0);
        QCOMPARE(info.nFac, 0);
        QVERIFY(info.vecFiles.empty());
        QCOMPARE(int(info.bHideProgress), 0);
        QCOMPARE(int(info.bPicture), 0);
        QVERIFY(!info.pWnd);
        QCOMPARE(info.hWnd, intptr_t(0));
        // A default request has no files, so Current() returns null.
        QVERIFY(!info.Current());

        info.vecFiles.push_back(Entry(3, 1, 100, 200));
        // The copy owns its own vecFiles: later edits to info do not reach it, so it keeps one
        // entry with tStart 100.
        Series_Play_Info_t copy = info;
        info.vecFiles[0].tStart = 150;
        info.vecFiles.push_back(Entry(3, 1, 200, 300));
        QCOMPARE(int(copy.vecFiles.size()), 1);
        QCOMPARE(copy.vecFiles[0].tStart, 100);
        QCOMPARE(copy.Current()->tEnd, 200);
        copy.nFileIndex = 1;
        // Current() is the entry at nFileIndex; index 1 with only one entry gives null.
        QVERIFY(!copy.Current());
    }

    // The request travels by value through a signal; a queued one needs the registration.
    void requestCrossesQueuedSignals()
    {
        RegisterAppMetaTypes();
        // Registration makes the type name resolve to a known metatype id.
        QVERIFY(QMetaType::type("Series_Play_Info_t") != QMetaType::UnknownType);
        Series_Play_Info_t info;
        info.lDevID = 7;
        info.vecFiles.push_back(Entry(7, 2, 10, 20));
        // A round trip through QVariant keeps the device id and the file list.
        const QVariant v = QVariant::fromValue(info);
        const auto back = v.value<Series_Play_Info_t>();
        QCOMPARE(back.lDevID, 7);
        QCOMPARE(int(back.vecFiles.size()), 1);
    }

    void newTaskIsWaitingAndEmpty()
    {
        DownloadTask task;
        QVERIFY(task.vecRecords.empty());
        QCOMPARE(task.nState, int(DownloadTask::Waiting));
        QCOMPARE(task.lPlayID, 0);
        QVERIFY(task.strLocalPath.isEmpty());
        QVERIFY(!task.bFromRecords);
        // A sum of 0 checks that all four fields default to zero in one comparison.
        QCOMPARE(task.nDevID + task.nChannel + task.tStart + task.tEnd, 0);
    }

    // The results dialog and the time clip both make a task of one entry.
    void taskOfOneEntry_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("files") << int(DownloadTask::KindFiles);
        QTest::newRow("time span") << int(DownloadTask::KindTimeSpan);
    }
    void taskOfOneEntry()
    {
        QFETCH(int, kind);
        // FromEntry returns a heap task, and QScopedPointer deletes it when the test ends.
        QScopedPointer<DownloadTask> task(DownloadTask::FromEntry(Entry(12, 5, 1000, 1900), kind));
        QVERIFY(task->bFromRecords);
        QCOMPARE(task->nDevID, 12);
        QCOMPARE(task->nChannel, 5);
        QCOMPARE(task->tStart, 1000);
        QCOMPARE(task->tEnd, 1900);
        // nSize stays 0 even though the entry holds 4096; that size lives only in the copied
        // record.
        QCOMPARE(task->nSize, 0);
        QCOMPARE(task->nKind, kind);
        // IsFileDownload is true only for KindFiles.
        QCOMPARE(task->IsFileDownload(), kind == DownloadTask::KindFiles);
        QCOMPARE(int(task->vecRecords.size()), 1);
        QCOMPARE(task->vecRecords[0].dwFileSize, 4096u);
        QCOMPARE(task->nState, int(DownloadTask::Waiting));
    }
};

QTEST_APPLESS_MAIN(TestPlaybackRecords)
#include "TestPlaybackRecords.moc"
