/*
 * Checks how CLogicBus in a running FatherTabWidget routes each message. Replies go to the
 * receiver of the pending request that has the same seq, and that request is then used up.
 * Notifications are routed by msgId, log records are written to the process info database and
 * announced, and any other kind is dropped. initTestCase builds one window for every test and
 * points the bus's routes at a WindowRecorder, which also watches the window's signals. Each
 * delivery is recorded as a Seen with receiver name, arguments, message and request, and Take
 * hands them over and empties the list. cleanup resets the preview windows and the live page and
 * drains the recorder, so each test starts with nothing recorded.
 */
#include <QtTest>

#include "WindowFixture.h"
#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "video/CEventLogWriter.h"
#include "video/CLogicBus.h"

#include <cstring>
#include <thread>

// The dispatcher's routing, driven in the test thread on a running main window.
class TestLogicDispatch : public QObject
{
    Q_OBJECT

    FatherTabWidget *m_window = nullptr;
    WindowRecorder m_recorder;

    static Inner_Msg_t Message(int id, int kind)
    {
        Inner_Msg_t msg;
        msg.msgId = id;
        msg.kind = kind;
        // Each param holds 100 + its index, so an expected argument shows which param a route
        // read: 101 is param[1] and 106 is param[6].
        for (int i = 0; i < INNER_MSG_PARAM_COUNT; ++i)
            msg.param[i] = 100 + i;
        return msg;
    }

    // A request kept as pending, and the reply that answers it.
    Inner_Msg_t Answered(int id, Inner_Msg_t *request) const
    {
        *request = Message(id, MSG_KIND_REQUEST);
        // Registered before the reply is built, because the reply copies the request's seq as it
        // stands after registration.
        HandlerOf<CLogicBus>(*m_window)->AddPendingRequest(request);
        Inner_Msg_t reply = Message(id, MSG_KIND_REPLY);
        reply.seq = request->seq;
        // An unusual result, so the checks can tell the reply's own result from any other value.
        reply.result = -7;
        return reply;
    }

    QList<WindowRecorder::Seen> Dispatch(Inner_Msg_t msg)
    {
        // Dispatched in the test thread, so the routes it calls have run before Take collects
        // them.
        HandlerOf<CLogicBus>(*m_window)->Dispatch(msg);
        return m_recorder.Take();
    }

    // Dispatched in a thread of its own, as the pump does; what it hands the GUI thread is then taken.
    QList<WindowRecorder::Seen> DispatchFromPump(Inner_Msg_t msg)
    {
        // The message is captured by value, so the thread has its own copy. After join,
        // processEvents delivers to the GUI thread whatever the pump posted there.
        std::thread pump([this, msg] { HandlerOf<CLogicBus>(*m_window)->Dispatch(msg); });
        pump.join();
        QCoreApplication::processEvents();
        return m_recorder.Take();
    }

    static void SetText(Inner_Msg_t *msg, int area, const char *text)
    {
        // qstrncpy cuts the text to fit INNER_MSG_TEXT_LEN, terminator included.
        qstrncpy(msg->text[area], text, INNER_MSG_TEXT_LEN);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareDataDir(1));
        PrepareProgram();
        LogIn(QStringLiteral("operator"));
        m_window = new FatherTabWidget;
        // The bus calls the recorder's routes instead of the pages, so each route call is recorded
        // under its receiver name.
        HandlerOf<CLogicBus>(*m_window)->SetRoutes(m_recorder.Routes());
        m_recorder.WatchSignals(m_window);
    }

    void cleanupTestCase()
    {
        // The recorder stops watching before the window it watches is deleted.
        m_recorder.StopWatching();
        delete m_window;
    }

    void cleanup()
    {
        CAppContext *context = CAppContext::GetInstance();
        for (int page = 0; page < CPlayWndRegistry::PREVIEW_PAGES; ++page) {
            context->m_nActiveWnd[page] = 0;
            for (int i = 0; i < CPlayWndRegistry::PREVIEW_WINDOWS; ++i)
                context->GetPreviewWnd(page, i)->Reset();
        }
        context->m_nCurrentLivePage = 0;
        // Anything left from the test is taken and thrown away.
        m_recorder.Take();
    }

    void replyGoesWithItsRequest_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("receiver");
        for (int id : {152, 153, 154, 156, 157, 158, 159, 202, 272, 352, 353})
            QTest::addRow("%d live", id) << id << "liveReply";
        for (int id : {252, 253, 254, 255, 256, 257, 259, 260, 261})
            QTest::addRow("%d ptz", id) << id << "sig_ptzOnLogicMsgAck";
        QTest::addRow("262") << 262 << "remoteConfigGetAck";
        QTest::addRow("263") << 263 << "remoteConfigSetAck";
        for (int id : {264, 266, 267, 268, 269, 270, 271, 273})
            QTest::addRow("%d configure", id) << id << "configureReply";
        QTest::addRow("274") << 274 << "sig_ChangeDevInfoResult";
        QTest::addRow("275") << 275 << "sig_ChangeOverNetDevInfoResult";
        QTest::addRow("277") << 277 << "sig_UpgradeResult";
        for (int id : {402, 403, 404, 405, 406})
            QTest::addRow("%d playback", id) << id << "playbackReply";
        // A reply with one of these ids reaches no receiver, even though its request was pending;
        // the check after the dispatch shows the request is used up all the same.
        for (int id : {155, 160, 258, 265, 276, 278, 407, 1})
            QTest::addRow("%d nobody", id) << id << "";
    }
    void replyGoesWithItsRequest()
    {
        QFETCH(int, id);
        QFETCH(QString, receiver);
        Inner_Msg_t request;
        const Inner_Msg_t reply = Answered(id, &request);
        const QList<WindowRecorder::Seen> seen = Dispatch(reply);

        if (receiver.isEmpty()) {
            QCOMPARE(seen.size(), 0);
        } else {
            QCOMPARE(seen.size(), 1);
            const WindowRecorder::Seen &s = seen.first();
            QCOMPARE(s.receiver, receiver);
            // Reply routes get the request and the reply. remoteConfig signals get seq and result,
            // the ptz signal gets both messages, and the remaining signals get the result first.
            if (receiver.endsWith("Reply")) {
                QCOMPARE(s.request.seq, request.seq);
                QCOMPARE(s.request.kind, int(MSG_KIND_REQUEST));
                QCOMPARE(s.msg.result, -7);
            } else if (receiver.startsWith("remoteConfig")) {
                QCOMPARE(s.args, QVariantList({request.seq, -7}));
            } else if (receiver == "sig_ptzOnLogicMsgAck") {
                QCOMPARE(s.args.at(0).value<Inner_Msg_t>().seq, request.seq);
                QCOMPARE(s.args.at(0).value<Inner_Msg_t>().kind, int(MSG_KIND_REQUEST));
                QCOMPARE(s.args.at(1).value<Inner_Msg_t>().result, -7);
            } else {
                QCOMPARE(s.args.at(0).toInt(), -7);
            }
        }
        // The request is used up: the same reply again, or its request, finds nothing.
        Inner_Msg_t gone;
        // -1 means no pending request has this seq any more; dispatching the reply again then
        // reaches nobody.
        QCOMPARE(HandlerOf<CLogicBus>(*m_window)->TakePendingRequest(request.seq, &gone), -1);
        QCOMPARE(Dispatch(reply).size(), 0);
    }

    void orphanReplyReachesNobody_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {152, 202, 252, 262, 264, 274, 275, 277, 402})
            QTest::addRow("%d", id) << id;
    }
    void orphanReplyReachesNobody()
    {
        QFETCH(int, id);
        Inner_Msg_t reply = Message(id, MSG_KIND_REPLY);
        // The seq is issued but never registered, so no pending request can match it.
        reply.seq = CAppContext::GetInstance()->NextSequence(); // issued, but never for a request
        QCOMPARE(Dispatch(reply).size(), 0);
    }

    void netConfigRepliesCarryTheRequestsRecords()
    {
        LOGININFO login{};
        login.nPort = 37810;
        qstrncpy(login.szUserName, "admin", sizeof login.szUserName);
        VG_NET_CONFIGURE net{};
        net.dwPort = 8000;
        VG_CONFIG_NET_COMMON common{};
        qstrncpy(common.szLocalIp, "127.0.0.1", sizeof common.szLocalIp);

        for (int id : {274, 275}) {
            Inner_Msg_t request = Message(id, MSG_KIND_REQUEST);
            // The login record goes in text area 1 and the net record in text area 0 of the
            // request. The reply's areas stay empty, so the signal's records can only come from
            // the kept request.
            std::memcpy(request.text[1], &login, sizeof login);
            if (id == 274)
                std::memcpy(request.text[0], &net, sizeof net);
            else
                std::memcpy(request.text[0], &common, sizeof common);
            HandlerOf<CLogicBus>(*m_window)->AddPendingRequest(&request);
            Inner_Msg_t reply = Message(id, MSG_KIND_REPLY); // its text areas are empty
            reply.seq = request.seq;
            // Result 1 must reach the signal as its first argument.
            reply.result = 1;
            const QList<WindowRecorder::Seen> seen = Dispatch(reply);
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen.first().args.at(0).toInt(), 1);
            QCOMPARE(seen.first().args.at(1).value<LOGININFO>().nPort, 37810);
            QCOMPARE(QByteArray(seen.first().args.at(1).value<LOGININFO>().szUserName), QByteArray("admin"));
            if (id == 274)
                QCOMPARE(seen.first().args.at(2).value<VG_NET_CONFIGURE>().dwPort, net.dwPort);
            else
                QCOMPARE(QByteArray(seen.first().args.at(2).value<VG_CONFIG_NET_COMMON>().szLocalIp),
                         QByteArray("127.0.0.1"));
        }
    }

    void netConfigRecordNeedsNoReceiverToBeFreed()
    {
        // Queued to a receiver that is gone before delivery: the record is a value, nothing leaks
        // (the address sanitizer's leak check runs at exit) and nothing is freed twice.
        QObject *receiver = new QObject;
        int delivered = 0;
        connect(
            m_window, &FatherTabWidget::sig_ChangeOverNetDevInfoResult, receiver,
            [&delivered](int, LOGININFO, VG_CONFIG_NET_COMMON) { ++delivered; }, Qt::QueuedConnection);
        for (int i = 0; i < 2; ++i) {
            Inner_Msg_t request;
            // Two replies, so two records are queued.
            Dispatch(Answered(275, &request));
        }
        delete receiver;
        // Delivers whatever is still queued; delivered stays 0 because deleting receiver removed
        // the queued calls.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, 0);
    }

    void notificationGoesByItsId_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("p0");
        QTest::addColumn<int>("p6");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QVariantList>("args");
        for (int id : {1, 3, 4, 6, 7, 8, 13, 35})
            QTest::addRow("%d live", id) << id << 100 << 106 << "liveNotify" << QVariantList();
        QTest::addRow("2 alarm") << 2 << 100 << 106 << "alarmPush" << QVariantList();
        QTest::addRow("9 playback") << 9 << 100 << 106 << "playbackNotify" << QVariantList();
        QTest::addRow("11 search") << 11 << 100 << 106 << "sig_searchResult" << QVariantList({-7, 100, 101});
        QTest::addRow("17 device") << 17 << 100 << 106 << "sig_UpdateDevice"
                                   << QVariantList({QVariant::fromValue(106L)});
        for (int id = 19; id <= 27; ++id)
            QTest::addRow("%d cloud", id) << id << 100 << 106 << "sig_VennResult" << QVariantList({id, 106});
        QTest::addRow("28 state") << 28 << 100 << 106 << "sig_DevStutasResult" << QVariantList({106});
        QTest::addRow("34 olvar") << 34 << 100 << 106 << "sig_OlvarLoginResult" << QVariantList({106, 107});
        QTest::addRow("31 no video file")
            << 31 << 100 << 106 << "sig_showTipMessage" << QVariantList({"Main.No video file", 0});
        // For id 33 the value written through DeviceMsg::device picks the tip: 0 gives the success
        // text and -1 the failure text.
        QTest::addRow("33 import done") << 33 << 100 << 0 << "sig_showTipMessage"
                                        << QVariantList({"Device.Successfully to import device for P2P!", 0});
        QTest::addRow("33 import failed")
            << 33 << 100 << -1 << "sig_showTipMessage" << QVariantList({"Device.Failed to import device for P2P!", 0});
        const QString password("Main.Please input right decode password!");
        // The value written through DeviceMsg::channel picks the window. 0 and 74 stay live
        // windows with that index, while 75 and 80 go to playback windows 0 and 5, that is the
        // value minus 75.
        QTest::addRow("15 live 0") << 15 << 0 << 106 << "sig_SetWndMessage" << QVariantList({0, 0, password});
        QTest::addRow("15 live 74") << 15 << 74 << 106 << "sig_SetWndMessage" << QVariantList({74, 0, password});
        QTest::addRow("15 playback 0") << 15 << 75 << 106 << "playbackWndMessage" << QVariantList({0, password});
        QTest::addRow("15 playback 5") << 15 << 80 << 106 << "playbackWndMessage" << QVariantList({5, password});
        // Id 0, an unrouted id, and 152, a reply id sent as a notification, reach nothing.
        for (int id : {0, 36, 100, 152})
            QTest::addRow("%d nothing", id) << id << 100 << 106 << "" << QVariantList();
    }
    void notificationGoesByItsId()
    {
        QFETCH(int, id);
        QFETCH(int, p0);
        QFETCH(int, p6);
        QFETCH(QString, receiver);
        QFETCH(QVariantList, args);
        Inner_Msg_t msg = Message(id, MSG_KIND_NOTIFY);
        msg.result = -7;
        DeviceMsg::channel(msg) = p0;
        DeviceMsg::device(msg) = p6;
        if (id == MSG_NTF_QV_IMPORT) // an import the device list refused nothing of
            ZQImportNotify::refused(msg) = 0;
        const QList<WindowRecorder::Seen> seen = Dispatch(msg);
        if (receiver.isEmpty()) {
            QCOMPARE(seen.size(), 0);
            return;
        }
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().receiver, receiver);
        QCOMPARE(seen.first().args, args);
        if (args.isEmpty()) // a route given the message itself
            QCOMPARE(DeviceMsg::device(seen.first().msg), intptr_t(106));
    }

    void logRecordGoesToItsLog_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("receiver");
        QTest::newRow("operation") << 10 << "sig_InsertOperateInfo";
        QTest::newRow("motion alarm") << 1 << "sig_InsertAlarmInfo";
        QTest::newRow("disconnect alarm") << 7 << "sig_InsertAlarmInfo";
    }
    void logRecordGoesToItsLog()
    {
        QFETCH(int, type);
        QFETCH(QString, receiver);
        // Each row gets its own time, e.g. type 7 gives 1700000007, so the one-second queries
        // below find only this row's entry.
        const qint64 time = 1700000000 + type;
        Inner_Msg_t msg = Message(MSG_NTF_LOG_RECORD, MSG_KIND_NOTIFY);
        LogRecordNotify::channel(msg) = 3;
        LogRecordNotify::logType(msg) = type;
        LogRecordNotify::device(msg) = 42;
        LogRecordNotify::time(msg) = time;
        SetText(&msg, 0, "[operator]Add device 'Gate'");
        const QList<WindowRecorder::Seen> seen = Dispatch(msg);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().receiver, receiver);
        // The first argument is the pool record's id, sent as a long.
        const int id = int(seen.first().args.at(0).value<long>());
        const AlarmEventRecord *record = CAppContext::GetInstance()->GetEventRecord(id);
        if (type == 10) {
            // An operation's record is still in the pool when its signal is recorded.
            QVERIFY(record);
            QCOMPARE(record->deviceId, 42);
            QCOMPARE(int(record->channel), 3);
            QCOMPARE(int(record->eventType), type);
            QCOMPARE(record->time, time);
        } else {
            // The Event page took the alarm into its row and gave the record back to the pool; the
            // log's row below carries the device, type, time and channel.
            QVERIFY(!record);
        }

        CProcessInfoDb *db = CDataCenter::GetInstance()->GetProcessInfoDb();
        if (type == 10) {
            QCOMPARE(seen.first().args.at(1).toString(), QString("[operator]Add device 'Gate'"));
            AlarmLogRow stamp;
            OperateLogRow row;
            // The query writes each row's stamp into the record the row points to, so every row
            // needs one.
            row.record = &stamp;
            OperateLogQuery query;
            query.startTime = time;
            query.endTime = time + 1;
            query.rows = &row;
            query.limit = 1;
            // Exactly one operation entry in this second, with the text as sent.
            QCOMPARE(db->QueryOperateLogs(query), 1);
            QCOMPARE(QString::fromUtf8(row.description), QString("[operator]Add device 'Gate'"));
        } else {
            AlarmLogRow rows[2];
            AlarmLogQuery query;
            query.startTime = time;
            query.endTime = time + 1;
            query.deviceId = 42;
            query.alarmType = type;
            query.limit = 2;
            // One alarm entry for device 42 and this type, carrying channel 3.
            QCOMPARE(db->QueryAlarmLogs(query, rows), 1);
            QCOMPARE(int(rows[0].channel), 3);
        }
    }

    // Nothing in the window lists operations as they come: each operation's record goes back to the
    // pool, or every operation of the program's life would keep one.
    void operationRecordNobodyTakesIsFreed()
    {
        // With the recorder detached, the direct connection below is the only listener, as in the
        // running program where nothing lists operations.
        m_recorder.StopWatching();
        QList<long> ids;
        auto *writer = m_window->findChild<CEventLogWriter *>();
        QVERIFY(writer);
        const QMetaObject::Connection seen = connect(
            writer, &CEventLogWriter::sig_OperationLogged, this, [&ids](long id, const QString &) { ids << id; },
            Qt::DirectConnection);
        for (int i = 0; i < 3; ++i) {
            Inner_Msg_t msg = Message(MSG_NTF_LOG_RECORD, MSG_KIND_NOTIFY);
            LogRecordNotify::logType(msg) = 10;
            LogRecordNotify::time(msg) = 1700002000 + i;
            SetText(&msg, 0, "[operator]Login System");
            HandlerOf<CLogicBus>(*m_window)->Dispatch(msg);
        }
        disconnect(seen);
        // Watching again so that later tests record.
        m_recorder.WatchSignals(m_window);
        QCOMPARE(ids.size(), 3);
        for (long id : ids)
            QVERIFY2(!CAppContext::GetInstance()->GetEventRecord(int(id)), qPrintable(QString::number(id)));
    }

    // Log messages that waited together: their rows in their order, and a signal for each in turn.
    void logRecordsWrittenAtOnce()
    {
        const qint64 time = 1700001000;
        std::vector<Inner_Msg_t> run;
        const int types[] = {10, 1, 10};
        const char *texts[] = {"[operator]first", "", "[operator]second"};
        for (int i = 0; i < 3; ++i) {
            Inner_Msg_t msg = Message(MSG_NTF_LOG_RECORD, MSG_KIND_NOTIFY);
            LogRecordNotify::logType(msg) = types[i];
            LogRecordNotify::device(msg) = 43;
            LogRecordNotify::time(msg) = time + i;
            SetText(&msg, 0, texts[i]);
            run.push_back(msg);
        }
        // The three messages are handled as one batch.
        HandlerOf<CLogicBus>(*m_window)->DispatchLogRecords(run);
        const QList<WindowRecorder::Seen> seen = m_recorder.Take();
        QStringList told;
        for (const WindowRecorder::Seen &one : seen)
            told << one.receiver + QLatin1Char(' ') + (one.args.size() > 1 ? one.args.at(1).toString() : QString());
        QCOMPARE(told,
                 QStringList({"sig_InsertOperateInfo [operator]first", "sig_InsertAlarmInfo ",
                              "sig_InsertOperateInfo [operator]second"}));

        CProcessInfoDb *db = CDataCenter::GetInstance()->GetProcessInfoDb();
        AlarmLogRow stamps[3];
        OperateLogRow rows[3];
        for (int i = 0; i < 3; ++i)
            rows[i].record = &stamps[i];
        OperateLogQuery query;
        query.startTime = time;
        query.endTime = time + 3;
        query.rows = rows;
        query.limit = 3;
        // Of the three messages two are operations, found in the order sent. The alarm was written
        // at time + 1 for device 43.
        QCOMPARE(db->QueryOperateLogs(query), 2);
        QCOMPARE(QString::fromUtf8(rows[0].description), QString("[operator]first"));
        QCOMPARE(QString::fromUtf8(rows[1].description), QString("[operator]second"));
        AlarmLogRow alarms[2];
        AlarmLogQuery alarmQuery;
        alarmQuery.startTime = time;
        alarmQuery.endTime = time + 3;
        alarmQuery.deviceId = 43;
        alarmQuery.alarmType = 1;
        alarmQuery.limit = 2;
        QCOMPARE(db->QueryAlarmLogs(alarmQuery, alarms), 1);
        QCOMPARE(alarms[0].time, time + 1);
    }

    void otherKindsAreIgnored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("request") << int(MSG_KIND_REQUEST);
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
    }
    void otherKindsAreIgnored()
    {
        QFETCH(int, kind);
        for (int id : {3, 17, 152, 274}) {
            Inner_Msg_t msg = Message(id, kind);
            // The message is registered as pending whatever its kind. Its kind is set again
            // afterwards, so the dispatched copy carries the kind under test.
            HandlerOf<CLogicBus>(*m_window)->AddPendingRequest(&msg); // even a matching request stays
            msg.kind = kind;
            QCOMPARE(Dispatch(msg).size(), 0);
            Inner_Msg_t kept;
            // 0 means the request is still pending: a message of another kind used nothing up.
            QCOMPARE(HandlerOf<CLogicBus>(*m_window)->TakePendingRequest(msg.seq, &kept), 0);
        }
    }

    void fileNoticesShowATip_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("tip");
        QTest::newRow("record closed") << 12 << 0 << QByteArray("ch1.mp4") << QByteArray("/rec/cam")
                                       << "/rec/cam/ch1.mp4";
        QTest::newRow("record failed") << 12 << -1 << QByteArray("ch1.mp4") << QByteArray("/rec/cam") << "";
        // A snapshot's tip is its name alone. A failed result or an empty name gives no tip.
        QTest::newRow("snapshot") << 16 << 0 << QByteArray("/pic/a.jpg") << QByteArray() << "/pic/a.jpg";
        QTest::newRow("snapshot without path") << 16 << 0 << QByteArray() << QByteArray() << "";
        QTest::newRow("snapshot failed") << 16 << -2 << QByteArray("/pic/a.jpg") << QByteArray() << "";
    }
    void fileNoticesShowATip()
    {
        QFETCH(int, id);
        QFETCH(int, result);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, folder);
        QFETCH(QString, tip);
        Inner_Msg_t msg = Message(id, MSG_KIND_NOTIFY);
        msg.result = result;
        SetText(&msg, 0, name.constData());
        SetText(&msg, 1, folder.constData());
        const QList<WindowRecorder::Seen> seen = Dispatch(msg);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first().receiver, QString("liveNotify")); // the controller hears it first
        QCOMPARE(seen.first().msg.result, result);
        if (tip.isEmpty()) {
            QCOMPARE(seen.size(), 1);
        } else {
            QCOMPARE(seen.size(), 2);
            QCOMPARE(seen.at(1).receiver, QString("sig_showTipMessage"));
            // The tip comes with 1 as its second argument, where the notifications above pass 0.
            QCOMPARE(seen.at(1).args, QVariantList({tip, 1}));
        }
    }

    void volumeOnlyForTheActiveSoundingWindow_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("active with sound") << true << 4 << 106 << true;
        QTest::newRow("sound off") << false << 4 << 106 << false;
        QTest::newRow("not active") << true << 3 << 106 << false;
        QTest::newRow("other device") << true << 4 << 9 << false;
    }
    void volumeOnlyForTheActiveSoundingWindow()
    {
        QFETCH(bool, sound);
        QFETCH(int, active);
        QFETCH(int, device);
        QFETCH(bool, emitted);
        CAppContext *context = CAppContext::GetInstance();
        // Window 4 of live page 1 shows device 106, channel 100; those are param[6] and param[0]
        // of every Message. The volume goes out only when sound is on, the window is active and
        // the device matches.
        CPlayWndInfo *wnd = context->GetPreviewWnd(1, 4);
        wnd->m_nMode = 1;
        wnd->m_nDeviceId = device;
        wnd->m_nChannel = 100;
        wnd->m_bSound = sound;
        context->m_nActiveWnd[1] = active;
        // Sent from a pump thread, as in the program, so the signal reaches the recorder through
        // processEvents.
        const QList<WindowRecorder::Seen> seen = DispatchFromPump(Message(MSG_NTF_VOLUME, MSG_KIND_NOTIFY));
        QCOMPARE(seen.size(), emitted ? 1 : 0);
        if (emitted) {
            QCOMPARE(seen.first().receiver, QString("sig_setVoice"));
            // The volume is param[1] of the message.
            QCOMPARE(seen.first().args, QVariantList({101}));
        }
    }

    void colourOnlyForTheActiveWindowOfTheCurrentPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("current page") << 2 << 100 << true;
        QTest::newRow("other page") << 1 << 100 << false;
        QTest::newRow("other channel") << 2 << 3 << false;
    }
    void colourOnlyForTheActiveWindowOfTheCurrentPage()
    {
        QFETCH(int, page);
        QFETCH(int, channel);
        QFETCH(bool, emitted);
        CAppContext *context = CAppContext::GetInstance();
        // The window set up is window 5 of page 2. Making page 1 current with its window 5 active
        // must not reach it.
        context->m_nCurrentLivePage = page;
        context->m_nActiveWnd[page] = 5;
        CPlayWndInfo *wnd = context->GetPreviewWnd(2, 5);
        wnd->m_nDeviceId = 106;
        wnd->m_nChannel = channel;
        const QList<WindowRecorder::Seen> seen = DispatchFromPump(Message(MSG_NTF_COLOR, MSG_KIND_NOTIFY));
        QCOMPARE(seen.size(), emitted ? 1 : 0);
        if (emitted) {
            QCOMPARE(seen.first().receiver, QString("sig_setColor"));
            // The colour values are param[1], param[2], param[3] and param[7].
            QCOMPARE(seen.first().args, QVariantList({101, 102, 103, 107}));
        }
    }

    void instantReplayByItsKey_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("start") << 29 << true << "sig_ReplayChange" << QVariantList({12, true});
        QTest::newRow("end, flag clear") << 30 << false << "sig_ReplayChange" << QVariantList({12, false});
        // The position carries the replay value 12, param[1] and param[7] as a long.
        QTest::newRow("position") << 32 << true << "sig_ReplayPos"
                                  << QVariantList({12, 101, QVariant::fromValue(107L)});
        // Start and end are always reported; a position is reported only while the flag is set.
        QTest::newRow("position, flag clear") << 32 << false << "" << QVariantList();
    }
    void instantReplayByItsKey()
    {
        QFETCH(int, id);
        QFETCH(bool, on);
        QFETCH(QString, receiver);
        QFETCH(QVariantList, args);
        // The key of device 106, channel 100, the ids every Message carries.
        const std::string key = CDataCenter::ChannelKey(106, 100);
        CDataCenter::GetInstance()->SetInstantReplayState(key, on ? 1 : 0, 12);
        const QList<WindowRecorder::Seen> seen = Dispatch(Message(id, MSG_KIND_NOTIFY));
        // Cleared before the checks, so a failed comparison does not leave a replay state for
        // later tests.
        CDataCenter::GetInstance()->SetInstantReplayState(key, 0, 0);
        QCOMPARE(seen.size(), receiver.isEmpty() ? 0 : 1);
        if (!receiver.isEmpty()) {
            QCOMPARE(seen.first().receiver, receiver);
            QCOMPARE(seen.first().args, args);
        }
    }
};

QTEST_MAIN(TestLogicDispatch)
#include "TestLogicDispatch.moc"
