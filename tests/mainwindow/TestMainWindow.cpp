#include <QtTest>

#include "WindowFixture.h"
#include "app/CInitLanguage.h"
#include "decode/CDecodeChannelMgr.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CNewtab.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/ChildTabWidget.h"
#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/MsgParam.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"
#include "video/CAlarmHandle.h"
#include "video/CLogicBus.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

#include <QPushButton>

#include <atomic>
#include <set>

namespace {
QStringList g_releaseSteps;

// The first operation-log rows of the current user.
struct OperationLog
{
    AlarmLogRow records[4];
    OperateLogRow rows[4];

    // Rows stamped before `until`, at most four; -1 when the query fails.
    int Read(qint64 until)
    {
        for (int i = 0; i < 4; ++i)
            rows[i].record = &records[i];
        OperateLogQuery query;
        query.startTime = 0;
        query.endTime = until;
        query.rows = rows;
        query.limit = 4;
        return CDataCenter::GetInstance()->GetProcessInfoDb()->QueryOperateLogs(query);
    }
};
void RecordRelease(const char *step)
{
    g_releaseSteps << QString::fromLatin1(step);
}

// The warnings of the program's log while it is in scope.
class WarningCapture
{
public:
    WarningCapture()
        : m_previous(qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg)
                  lines() << text;
          }))
    {
        lines().clear();
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous;
};

std::set<std::pair<int, int>> StopRequests(const QList<WindowRecorder::Seen> &seen)
{
    std::set<std::pair<int, int>> channels;
    for (const WindowRecorder::Seen &s : seen) {
        if (s.receiver == "liveReply" && s.request.msgId == MSG_REALPLAY_STOP_RECORD)
            channels.insert({int(s.request.param[MSG_PARAM_DEVICE]), int(s.request.param[MSG_PARAM_CHANNEL])});
    }
    return channels;
}

int StopRequestCount(const QList<WindowRecorder::Seen> &seen)
{
    int n = 0;
    for (const WindowRecorder::Seen &s : seen)
        n += s.receiver == "liveReply" && s.request.msgId == MSG_REALPLAY_STOP_RECORD;
    return n;
}
} // namespace

// The main window with the real logic layer: start, the road of a message, close and release.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        PrepareProgram();
        // Closing the window must not end the test's own event loops.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    // Each test starts on a fresh data folder and opens the window as the login dialog does:
    // after the user's data is loaded.
    void init()
    {
        QVERIFY(PrepareDataDir(1,
                               "[vveye]\nServerIP=127.0.0.1\nServerPort=7001\nLoginName=p2p-user\n"
                               "LoginPwd=p2p-pass\ntype=2\n"));
        LogIn(QStringLiteral("operator"));
    }

    // First: the adapters are bound once per process, with the P2P settings of that moment.
    void startsWithTheLogicLayer()
    {
        FatherTabWidget window;
        QCOMPARE(g_pFatherTabWidget, &window);

        const P2PServerSettings p2p = CNetSdkWrapper::GetP2PServerSettings();
        QCOMPARE(p2p.serverIp, QByteArray("127.0.0.1"));
        QCOMPARE(p2p.serverPort, 7001);
        QCOMPARE(p2p.loginName, QByteArray("p2p-user"));
        QCOMPARE(p2p.loginPwd, QByteArray("p2p-pass"));
        QCOMPARE(p2p.type, 2);

        // The adapters of the tree's list are bound, and the list is in the data center.
        CSdkManager *sdk = CSdkManager::GetInstance();
        QVERIFY(sdk->NetSdkCount() > 0);
        QVERIFY(!sdk->Reader().NetSdks().empty());
        for (const auto &entry : sdk->Reader().NetSdks()) {
            SdkInfo info;
            QCOMPARE(CDataCenter::GetInstance()->GetSdkInfo(entry.first, &info), 0);
            QCOMPARE(info.fac, entry.first);
        }

        CDecodeChannelMgr *channels = CDecodeChannelMgr::GetInstance();
        QVERIFY(channels->GetChannel(0));
        QVERIFY(channels->GetChannel(89));
    }

    void keepsDetachedWindowsAndStartPages()
    {
        FatherTabWidget window;
        CTabFamily *family = HandlerOf<CTabFamily>(window);
        QVERIFY(family);
        QCOMPARE(family->DetachedCount(), 17);
        for (int i = 0; i < family->DetachedCount(); ++i)
            QVERIFY(!family->Detached(i)->isVisible() && !family->Detached(i)->parent());
        QCOMPARE(CGuiCenter::GetInstance()->thread(), QThread::currentThread());
        window.AddNewTab();
        window.RemoveSubTabSlot(0); // the last tab: a fresh start page takes its place
        QCOMPARE(window.count(), 1);
        QVERIFY(qobject_cast<CNewtab *>(window.widget(0)));
    }

    void loginIsInTheOperationLog()
    {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        FatherTabWidget window;
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        OperationLog log;
        QCOMPARE(log.Read(after + 1), 1);
        QCOMPARE(QString::fromUtf8(log.rows[0].description), QString("[operator]Login System"));
        QVERIFY(log.records[0].time >= before && log.records[0].time <= after);
    }

    void requestComesBackThroughThePump()
    {
        FatherTabWidget window;
        WindowRecorder recorder;
        std::atomic<QThread *> replyThread{nullptr};
        HandlerOf<CLogicBus>(window)->SetRoutes(recorder.Routes(
            [&replyThread](const Inner_Msg_t &, const Inner_Msg_t &) { replyThread = QThread::currentThread(); }));

        // A page closes a window that shows nothing: the live-video worker refuses it.
        Inner_Msg_t close;
        close.msgId = MSG_REALPLAY_CLOSE;
        close.kind = MSG_KIND_REQUEST;
        close.param[MSG_PARAM_CHANNEL] = 3;
        close.param[MSG_PARAM_DEVICE] = 4242;
        window.PostLogicMsg(&close);
        QVERIFY(close.seq != 0);
        Inner_Msg_t later = close;
        window.PostLogicMsg(&later);
        QVERIFY(later.seq > close.seq);

        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(), 2, 60000);
        const QList<WindowRecorder::Seen> seen = recorder.Take();
        QCOMPARE(seen.at(0).receiver, QString("liveReply"));
        QCOMPARE(seen.at(0).request.seq, close.seq);
        QCOMPARE(seen.at(0).request.param[MSG_PARAM_DEVICE], intptr_t(4242));
        QCOMPARE(seen.at(0).msg.kind, int(MSG_KIND_REPLY));
        QCOMPARE(seen.at(0).msg.seq, close.seq);
        QCOMPARE(seen.at(0).msg.result, -1);
        QCOMPARE(seen.at(1).request.seq, later.seq);
        QVERIFY(replyThread.load() && replyThread.load() != QThread::currentThread());
        Inner_Msg_t gone;
        QCOMPARE(HandlerOf<CLogicBus>(window)->TakePendingRequest(close.seq, &gone), -1);

        // A notification keeps its number and is not kept as pending.
        Inner_Msg_t offline;
        offline.msgId = MSG_DEVICE_OFFLINE;
        offline.kind = MSG_KIND_NOTIFY;
        offline.seq = -5;
        window.PostLogicMsg(&offline);
        QCOMPARE(offline.seq, -5);
        QCOMPARE(HandlerOf<CLogicBus>(window)->TakePendingRequest(-5, &gone), -1);
    }

    void inboxIsDispatchedInArrivalOrder()
    {
        FatherTabWidget window;
        WindowRecorder recorder;
        HandlerOf<CLogicBus>(window)->SetRoutes(recorder.Routes());
        recorder.WatchSignals(&window);
        for (int i = 0; i < 20; ++i) {
            Inner_Msg_t msg;
            msg.msgId = i % 2 ? MSG_NTF_DEVICE_UPDATED : MSG_NTF_OPEN_RESULT;
            msg.kind = MSG_KIND_NOTIFY;
            msg.param[MSG_PARAM_DEVICE] = i;
            CAppContext::GetInstance()->PushGuiMessage(&msg);
        }
        QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(), 20, 60000);
        const QList<WindowRecorder::Seen> seen = recorder.Take();
        for (int i = 0; i < 20; ++i) {
            if (i % 2) {
                QCOMPARE(seen.at(i).receiver, QString("sig_UpdateDevice"));
                QCOMPARE(seen.at(i).args.at(0).value<long>(), long(i));
            } else {
                QCOMPARE(seen.at(i).receiver, QString("liveNotify"));
                QCOMPARE(seen.at(i).msg.param[MSG_PARAM_DEVICE], intptr_t(i));
            }
        }
    }

    void closeStopsRecordingsEndsTheLoopAndReleasesInOrder()
    {
        CLocalRecordStopper::SetPasses(1, 1000);
        CDataCenter *center = CDataCenter::GetInstance();
        auto *window = new FatherTabWidget;
        WindowRecorder recorder;
        // Stands in for the live-video worker, which clears a channel's flag when it stops it.
        HandlerOf<CLogicBus>(*window)->SetRoutes(
            recorder.Routes([center](const Inner_Msg_t &request, const Inner_Msg_t &) {
                if (request.msgId == MSG_REALPLAY_STOP_RECORD)
                    center->SetChannelRecording(
                        CDataCenter::ChannelKey(int(DeviceMsg::device(request)), int(DeviceMsg::channel(request))), 0);
            }));
        window->show();
        center->SetChannelRecording("7:1", 1);
        center->SetChannelRecording("7:2", 1);
        center->SetChannelRecording("8:0", 0);

        // The application's own loop: an ended loop leaves the thread's loops ended until it runs again.
        QTimer::singleShot(0, window, [window] { window->on_closeBtn_clicked(true, false); });
        QCOMPARE(QCoreApplication::exec(), int(FatherTabWidget::EXIT_CODE_USER));
        QVERIFY(!window->isVisible());
        // Both flagged channels were asked to stop, and the close waited until both had.
        QVERIFY(!center->IsChannelRecording("7:1"));
        QVERIFY(!center->IsChannelRecording("7:2"));
        const std::set<std::pair<int, int>> expected{{7, 1}, {7, 2}};
        QCOMPARE(StopRequests(recorder.Take()), expected);

        g_releaseSteps.clear();
        ReleaseTrace::Set(RecordRelease);
        delete window;
        ReleaseTrace::Set(nullptr);
        QCOMPARE(
            g_releaseSteps,
            QStringList({"routes", "router", "pump", "alarm handle", "decode channels", "data center", "sdk manager"}));

        // The pump has ended: a message pushed now stays in the inbox, behind what came after the
        // pump's end (replies to the close's stop requests may).
        Inner_Msg_t late;
        late.msgId = MSG_NTF_DEVICE_UPDATED;
        late.kind = MSG_KIND_NOTIFY;
        late.param[MSG_PARAM_DEVICE] = 31337;
        CAppContext::GetInstance()->PushGuiMessage(&late);
        Inner_Msg_t back, last;
        int left = 0;
        while (CAppContext::GetInstance()->PopGuiMessage(&back) == 0) {
            last = back;
            ++left;
        }
        QVERIFY(left > 0);
        QCOMPARE(last.msgId, int(MSG_NTF_DEVICE_UPDATED));
        QCOMPARE(last.param[MSG_PARAM_DEVICE], intptr_t(31337));
    }

    void closeAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("loopResult");
        QTest::addColumn<bool>("recording");
        QTest::newRow("declined") << "btnCancel" << 1 << true;
        QTest::newRow("accepted") << "btnOk" << int(FatherTabWidget::EXIT_CODE_USER) << false;
    }
    void closeAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, loopResult);
        QFETCH(bool, recording);
        CLocalRecordStopper::SetPasses(1, 1000);
        CDataCenter *center = CDataCenter::GetInstance();
        FatherTabWidget window;
        WindowRecorder recorder;
        HandlerOf<CLogicBus>(window)->SetRoutes(
            recorder.Routes([center](const Inner_Msg_t &request, const Inner_Msg_t &) {
                if (request.msgId == MSG_REALPLAY_STOP_RECORD)
                    center->SetChannelRecording(
                        CDataCenter::ChannelKey(int(DeviceMsg::device(request)), int(DeviceMsg::channel(request))), 0);
            }));
        window.show();
        center->SetChannelRecording("5:0", 1);

        CDialogSeam::Scope seam;
        CDialogSeam::answerButton(button);
        QTimer::singleShot(0, &window, [&window] {
            QCoreApplication::exit(1); // the close's own exit code, when it ends the loop, comes after this one
            window.on_closeBtn_clicked(true, true);
        });
        QCOMPARE(QCoreApplication::exec(), loopResult);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().className, QString("CInformation"));
        QCOMPARE(shown.first().text, QString("Main.Are you sure to exit application?"));
        QVERIFY(shown.first().buttons.contains("btnCancel"));
        QCOMPARE(window.isVisible(), recording);
        QCOMPARE(center->IsChannelRecording("5:0") != 0, recording);

        // Whatever was posted reaches the live worker before this marker: a declined close posted nothing.
        Inner_Msg_t marker;
        marker.msgId = MSG_REALPLAY_CLOSE;
        marker.kind = MSG_KIND_REQUEST;
        window.PostLogicMsg(&marker);
        QList<WindowRecorder::Seen> seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += recorder.Take(), !seen.isEmpty() && seen.last().request.seq == marker.seq),
                                 60000);
        QCOMPARE(StopRequestCount(seen) > 0, !recording);
        center->SetChannelRecording("5:0", 0);
    }

    void tipsBecomeToasts()
    {
        CHintDialog::Times times;
        times.slideMs = times.fadeMs = 1;
        CHintDialog::SetTimes(times); // they stay up for the test, without animations to wait for
        FatherTabWidget window;
        window.showTipMessage("/rec/a.mp4", false, 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.findChildren<CHintDialog *>().size(), 0);

        window.showTipMessage("/rec/a.mp4", true, 1);
        QCOMPARE(window.findChildren<CHintDialog *>().size(), 1);
        QVERIFY(window.findChildren<CHintDialog *>().first()->isVisible());

        // From the pump thread the toast is made in the GUI thread.
        Inner_Msg_t noFile;
        noFile.msgId = MSG_NTF_REPLAY_NO_FILE;
        noFile.kind = MSG_KIND_NOTIFY;
        CAppContext::GetInstance()->PushGuiMessage(&noFile);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChildren<CHintDialog *>().size(), 2, 60000);
        QStringList texts;
        for (const CHintDialog *hint : window.findChildren<CHintDialog *>()) {
            QCOMPARE(hint->thread(), QThread::currentThread());
            for (const QPushButton *b : hint->findChildren<QPushButton *>())
                texts << b->text();
        }
        QVERIFY2(texts.contains("/rec/a.mp4") && texts.contains("Main.No video file"), qPrintable(texts.join('|')));
        CHintDialog::SetTimes(CHintDialog::Times());
    }

    // The live-view controller posts through the window, hears its replies in the pump and writes the
    // operation log through it: a login that fails comes back as a log entry.
    void liveViewControllerIsWiredIn()
    {
        FatherTabWidget window;
        CDataCenter *center = CDataCenter::GetInstance();
        if (!QFile::exists(center->DataFilePath())) {
            XMLDeviceInfo::CreateDefaultFile(center->GetOrgDir());
            center->LoadAll();
        }
        GroupOrgRecord root;
        QCOMPARE(center->GetFirstGroupOrg(&root), 0);
        DEVICE_INFO d;
        d.Clear();
        d.OrgID = root.nId;
        qstrncpy(d.DevName, "Gone", sizeof d.DevName);
        qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
        d.Port = 9;
        d.DevFac = 77; // no adapter of that id: the login fails at once
        const int id = center->AddDevice(&d, 1);
        QVERIFY(id > 0);
        CRealPlayHandle::GetInstance()->LoginDevice(id);
        OperationLog log;
        QTRY_COMPARE_WITH_TIMEOUT(log.Read(QDateTime::currentSecsSinceEpoch() + 3600), 2, 30000);
        const QString text = QString::fromUtf8(log.rows[1].description);
        QVERIFY2(text.contains("[Gone]") && text.endsWith(CInitLanguage::GetInstance()->translate("Tip.Login error")),
                 qPrintable(text));
    }

    void recordingsThatNeverStopDoNotHoldTheClose()
    {
        CLocalRecordStopper::SetPasses(1, 3);
        FatherTabWidget window;
        WindowRecorder recorder;
        HandlerOf<CLogicBus>(window)->SetRoutes(recorder.Routes());
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetChannelRecording("9:0", 1);
        center->SetChannelRecording("9:1", 1);
        HandlerOf<CLocalRecordStopper>(window)->StopAll(); // returns although nothing clears the flags
        int stops = 0;
        QTRY_VERIFY_WITH_TIMEOUT((stops += StopRequestCount(recorder.Take())) == 6, 60000);
        center->SetChannelRecording("9:0", 0);
        center->SetChannelRecording("9:1", 0);
        CLocalRecordStopper::SetPasses(1000, 30);
    }
    // What is still in the inbox when the window goes is not dispatched (its pages are going), but a
    // record for a log still reaches its log, an alarm start its alarm log (when it is listed), and
    // the rest is counted in one line of the program's log.
    void inboxLeftAtTheCloseIsSettled_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("alarmRows");
        QTest::addColumn<int>("operationRows");
        QTest::addColumn<int>("dropped");
        QTest::newRow("alarm record") << int(MSG_NTF_LOG_RECORD) << 1 << 2 << 0 << 0;
        QTest::newRow("operation record") << int(MSG_NTF_LOG_RECORD) << 10 << 0 << 2 << 0;
        QTest::newRow("alarm start") << int(MSG_NTF_DEVICE_ALARM) << 1 << 2 << 0 << 0;
        // Queued for the linkage thread (-1: held stopped here), which would drop it with its queue.
        QTest::newRow("alarm start the linkage holds") << -int(MSG_NTF_DEVICE_ALARM) << 1 << 2 << 0 << 0;
        QTest::newRow("device notice") << int(MSG_NTF_DEVICE_UPDATED) << 0 << 0 << 0 << 2;
    }
    void inboxLeftAtTheCloseIsSettled()
    {
        QFETCH(int, msgId);
        QFETCH(int, type);
        const bool linkageHolds = msgId < 0;
        msgId = qAbs(msgId);
        QFETCH(int, alarmRows);
        QFETCH(int, operationRows);
        QFETCH(int, dropped);
        QVERIFY(WriteTwoChannelCamera());
        LogIn(QStringLiteral("operator"));
        CAppContext *context = CAppContext::GetInstance();
        context->m_bAcceptAll = true; // an alarm start is listed without a linkage
        Inner_Msg_t stale;
        while (context->PopGuiMessage(&stale) == 0) {
        }
        auto *window = new FatherTabWidget;
        WindowRecorder recorder;
        HandlerOf<CLogicBus>(*window)->SetRoutes(recorder.Routes());
        recorder.WatchSignals(window);
        // What is pushed from here on waits in the inbox, as behind a pump still busy at the close, or
        // in the linkage thread's queue, as behind a linkage still busy.
        HandlerOf<CLogicBus>(*window)->StopPump();
        if (linkageHolds)
            QVERIFY(CAlarmHandle::GetInstance()->Stop(-1));
        const qint64 time = 1700000000;
        for (int i = 0; i < 2; ++i) {
            Inner_Msg_t msg;
            msg.msgId = msgId;
            msg.kind = MSG_KIND_NOTIFY;
            if (msgId == MSG_NTF_DEVICE_ALARM) {
                AlarmNotify::device(msg) = 7;
                AlarmNotify::channel(msg) = 1;
                AlarmNotify::alarmType(msg) = type;
                AlarmNotify::start(msg) = 1;
                AlarmNotify::time(msg) = time;
            } else {
                LogRecordNotify::device(msg) = 7;
                LogRecordNotify::channel(msg) = 1;
                LogRecordNotify::logType(msg) = type;
                LogRecordNotify::time(msg) = time;
            }
            qstrncpy(msg.text[0], "[operator]Left at the close", INNER_MSG_TEXT_LEN);
            if (linkageHolds)
                CAlarmHandle::GetInstance()->PushMessage(msg);
            else
                context->PushGuiMessage(&msg);
        }
        {
            WarningCapture warnings;
            delete window;
            const QStringList settled = WarningCapture::lines().filter("not dispatched");
            QCOMPARE(settled.size(), dropped > 0 ? 1 : 0);
            if (dropped > 0)
                QVERIFY2(settled.first().startsWith(QString::number(dropped) + ' '), qPrintable(settled.first()));
        }
        QCOMPARE(context->PopGuiMessage(&stale), -1);
        for (const WindowRecorder::Seen &seen : recorder.Take())
            QVERIFY2(!seen.receiver.startsWith("sig_Insert") && seen.receiver != "sig_UpdateDevice"
                         && seen.receiver != "alarmPush",
                     qPrintable(seen.receiver));
        context->m_bAcceptAll = false;

        LogIn(QStringLiteral("operator"));
        CProcessInfoDb *db = CDataCenter::GetInstance()->GetProcessInfoDb();
        AlarmLogRow rows[4];
        AlarmLogQuery alarms;
        alarms.deviceId = 7;
        alarms.alarmType = 13;
        alarms.startTime = time;
        alarms.endTime = time + 1;
        alarms.limit = 4;
        QCOMPARE(db->QueryAlarmLogs(alarms, rows), alarmRows);
        for (int i = 0; i < alarmRows; ++i)
            QVERIFY(rows[i].channel == 1 && rows[i].eventType == type);
        OperationLog log;
        for (int i = 0; i < 4; ++i)
            log.rows[i].record = &log.records[i];
        OperateLogQuery operations;
        operations.startTime = time;
        operations.endTime = time + 1;
        operations.rows = log.rows;
        operations.limit = 4;
        QCOMPARE(db->QueryOperateLogs(operations), operationRows);
        for (int i = 0; i < operationRows; ++i)
            QCOMPARE(QString::fromUtf8(log.rows[i].description), QString("[operator]Left at the close"));
    }

    // Log messages left past the close's batch bound, with a notice among them that splits their run:
    // every row is written, once.
    void logMessagesLeftInSeveralBatchesAreAllWritten()
    {
        QVERIFY(WriteTwoChannelCamera());
        LogIn(QStringLiteral("operator"));
        CAppContext *context = CAppContext::GetInstance();
        Inner_Msg_t stale;
        while (context->PopGuiMessage(&stale) == 0) {
        }
        auto *window = new FatherTabWidget;
        HandlerOf<CLogicBus>(*window)->StopPump();
        const qint64 time = 1700000100;
        const int count = int(CLogicBus::LogRecordsAtOnce) * 2 + 1;
        for (int i = 0; i < count; ++i) {
            if (i == int(CLogicBus::LogRecordsAtOnce) + 100) {
                Inner_Msg_t notice;
                notice.msgId = MSG_NTF_DEVICE_UPDATED;
                notice.kind = MSG_KIND_NOTIFY;
                context->PushGuiMessage(&notice);
            }
            Inner_Msg_t msg;
            msg.msgId = MSG_NTF_LOG_RECORD;
            msg.kind = MSG_KIND_NOTIFY;
            LogRecordNotify::logType(msg) = LogRecordNotify::OperationLogType;
            LogRecordNotify::time(msg) = time;
            qstrncpy(msg.text[0], qPrintable(QStringLiteral("[operator]Left %1").arg(i)), INNER_MSG_TEXT_LEN);
            context->PushGuiMessage(&msg);
        }
        {
            WarningCapture warnings;
            delete window;
            QCOMPARE(WarningCapture::lines().filter("not dispatched").size(), 1);
        }
        LogIn(QStringLiteral("operator"));
        std::vector<AlarmLogRow> records(size_t(count) + 10);
        std::vector<OperateLogRow> rows(records.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].record = &records[i];
        OperateLogQuery query;
        query.startTime = time;
        query.endTime = time + 1;
        query.rows = rows.data();
        query.limit = int(rows.size());
        QCOMPARE(CDataCenter::GetInstance()->GetProcessInfoDb()->QueryOperateLogs(query), count);
        QSet<QString> texts;
        for (int i = 0; i < count; ++i)
            texts.insert(QString::fromUtf8(rows[size_t(i)].description));
        QCOMPARE(texts.size(), count);
        QVERIFY(texts.contains("[operator]Left 0")
                && texts.contains(QStringLiteral("[operator]Left %1").arg(count - 1)));
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
