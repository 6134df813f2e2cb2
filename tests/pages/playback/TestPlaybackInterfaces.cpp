// The connections the playback page makes between its panels, its results dialog and its download
// list: every signal and slot it names exists with that signature.
#include <QtTest>

#include "app/AppMetaTypes.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"

// Each test function builds the page's panels and dialogs without showing them and checks the
// wiring by signature alone; no signal is ever emitted.
class TestPlaybackInterfaces : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, before any test function, so the application's own types are
    // registered before any panel or dialog is built.
    void initTestCase() { RegisterAppMetaTypes(); }

    void pageConnections()
    {
        // The panels and the results dialog are children of page but are declared after it, so
        // they are destroyed first and page never deletes a stack object. The download list has no
        // parent.
        QWidget page;
        CPlaybackMenuwnd device(&page, CPlaybackMenuwnd::ModeDevice);
        CPlaybackMenuwnd local(&page, CPlaybackMenuwnd::ModeLocal);
        CSeachResultsDialog results(&page);
        CDownloadDialog downloads(nullptr);
        // The results dialog gets the device panel's query cursor here, before any link in the
        // table is made.
        results.SetQueryCursor(device.GetQueryCursor());
        // One string-based connection: sender, SIGNAL() text, receiver and SLOT() text.
        struct Link
        {
            QObject *from;
            const char *signal;
            QObject *to;
            const char *slot;
        };
        // QObject::connect with SIGNAL/SLOT strings fails at run time when either signature is
        // missing or the argument types differ. Listing the page's connections here makes a
        // renamed member or a changed parameter fail this test.
        const Link links[] = {
            {&device, SIGNAL(sig_Searched(long, int, QString, int)), &results,
             SLOT(slot_onSearched(long, int, QString, int))},
            {&device, SIGNAL(sig_MultiChecked(bool)), &results, SLOT(slot_onMultiChecked(bool))},
            {&device, SIGNAL(sig_chanelListChange(long, int, QDateTime, QDateTime, int)), &results,
             SLOT(slot_chanelListChange(long, int, QDateTime, QDateTime, int))},
            {&local, SIGNAL(sig_Searched(long, int, QString, int)), &results,
             SLOT(slot_onSearched(long, int, QString, int))},
            {&local, SIGNAL(sig_InsertRecords(VG_Record_Result_Info)), &results,
             SLOT(slot_InsertRecords(VG_Record_Result_Info))},
            {&local, SIGNAL(sig_ClearResult()), &results, SLOT(slot_ClearResult())},
            {&results, SIGNAL(sig_ShowDevQueryResult()), &device, SLOT(slot_ShowLastQueryResult())},
            {&device, SIGNAL(sig_EnableSearch(bool)), &device, SLOT(slot_EnableSearch(bool))},
            {&downloads, SIGNAL(sig_downLoadPose(ulong, int, ulong)), &downloads,
             SLOT(slot_DownLoadPose(ulong, int, ulong))},
            {&downloads, SIGNAL(sig_playing(int, bool)), &downloads, SLOT(slot_playing(int, bool))},
        };
        // The connection converts to false on failure, and QVERIFY2 then reports the signal text
        // that did not connect.
        for (const Link &l : links)
            QVERIFY2(QObject::connect(l.from, l.signal, l.to, l.slot), l.signal);
        // Signals the page connects to its own slots.
        const char *pageSignals[][2] = {
            {"sig_ShowSearchResults()", "device"},
            {"sig_setWndPose(int,ulong,bool)", "local"},
            {"sig_startfilePlayback(Series_Play_Info_t)", "results"},
            {"sig_btnDownload_click()", "results"},
            {"sig_OpenDownFile(QString)", "downloads"},
        };
        for (const auto &s : pageSignals) {
            // Maps each owner name to its object. Any name other than the first three falls
            // through to the download list.
            QObject *from = QByteArray(s[1]) == "device" ? static_cast<QObject *>(&device)
                : QByteArray(s[1]) == "local"            ? static_cast<QObject *>(&local)
                : QByteArray(s[1]) == "results"          ? static_cast<QObject *>(&results)
                                                         : static_cast<QObject *>(&downloads);
            // indexOfSignal matches only normalized signatures, so the table writes them without
            // spaces, as in "int,ulong,bool".
            QVERIFY2(from->metaObject()->indexOfSignal(s[0]) >= 0, s[0]);
        }
        // These slots are only looked up by name; nothing in this test connects to them.
        QVERIFY(results.metaObject()->indexOfSlot("slot_InsertRecords(VG_Record_Result_Info)") >= 0);
        QVERIFY(device.metaObject()->indexOfSlot("slot_ShowWndNo(int)") >= 0);
        QVERIFY(device.metaObject()->indexOfSlot("slot_DelDevice(long,long)") >= 0);
    }
};

QTEST_MAIN(TestPlaybackInterfaces)
#include "TestPlaybackInterfaces.moc"
