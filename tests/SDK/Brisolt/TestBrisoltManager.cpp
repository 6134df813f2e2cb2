// The Brisolt adapter against a JCSDK the test drives: whose connection event ends a login's
// wait, how a lost connection is reported, a start that replaces a running stream, and what the
// LAN search keeps.
#include "SDK/AdapterTestKit.h"
#include "SDK/Brisolt/CBrisoltManager.h"
#include "SDK/Brisolt/FakeJcSdk.h"

#include <QtTest>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

JcSearchRecord Record(const char *id, int port, int kind, int channels)
{
    JcSearchRecord r = {};
    qstrncpy(r.id, id, sizeof r.id);
    qstrncpy(r.address, "127.0.0.1", sizeof r.address);
    r.port = port;
    r.kind = kind;
    r.channels = channels;
    return r;
}

// The first login of the test, its connection answered as established; the login handle, and
// the connection's id in `connection`.
int Login(CBrisoltManager &manager, int port, LoginResultBlock *info, int *connection)
{
    std::atomic<int> login{-1};
    std::thread a([&] { login = manager.LoginDevice("127.0.0.1", port, "admin", "x", info, false); });
    *connection = fakejc::WaitForConnects(1);
    fakejc::Send(*connection, JC_EVENT_CONNECTED);
    a.join();
    return login;
}

// A channel's stream whose callback, once a start has replaced it, asks the device something.
struct Replacing
{
    CBrisoltManager *manager = nullptr;
    int login = 0;
    int connection = 0;
    std::promise<void> entered;
    std::atomic<bool> inside{false};
    std::atomic<bool> replaced{false};
    std::atomic<bool> asked{false};

    static void OnOld(int, int, const char *, int, void *user)
    {
        auto *self = static_cast<Replacing *>(user);
        if (self->inside.exchange(true))
            return; // the frames sent below while the old stream is still in place
        self->entered.set_value();
        const uint8_t data[] = {0, 0, 0, 1, 0x65};
        const JcFrame key = {JC_FRAME_KEY, data, int32_t(sizeof data), 0};
        // The new stream's first callback shows that the start has taken the old one's place.
        while (!self->replaced) {
            self->manager->Frame(self->connection, key);
            std::this_thread::yield();
        }
        self->manager->GetDevConfig(self->login, 0);
        self->asked = true;
    }
    static void OnNew(int, int, const char *, int, void *user) { static_cast<Replacing *>(user)->replaced = true; }
};

} // namespace

class TestBrisoltManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        fakejc::Reset();
        CBrisoltManager::s_connectWaitMs = 30000;
        CBrisoltManager::s_searchWaitMs = 0;
    }

    void aLoginWaitsForItsOwnConnection()
    {
        CBrisoltManager manager;
        manager.InitSDK(8);
        LoginResultBlock info = {};
        std::atomic<int> first{-1}, second{-1};
        std::thread a([&] { first = manager.LoginDevice("127.0.0.1", 100, "admin", "x", &info, false); });
        const int firstId = fakejc::WaitForConnects(1);
        QVERIFY(firstId >= 0);
        // Another login is answered while the first one still waits.
        LoginResultBlock other = {};
        std::thread b([&] { second = manager.LoginDevice("127.0.0.1", 200, "admin", "x", &other, false); });
        const int secondId = fakejc::WaitForConnects(2);
        fakejc::Send(secondId, JC_EVENT_CONNECTED);
        b.join();
        QVERIFY(second > 0);
        QCOMPARE(first.load(), -1);
        // Other connections' events, a success and a loss among them, are not its answer.
        fakejc::Send(77, JC_EVENT_CONNECTED);
        fakejc::Send(secondId, JC_EVENT_LOST);
        fakejc::Send(firstId, JC_EVENT_REFUSED);
        a.join();
        QCOMPARE(first.load(), 0);
        QCOMPARE(fakejc::Disconnects(firstId), 1); // the refused connection is not left open
        QCOMPARE(fakejc::Disconnects(secondId), 0);
        manager.Logout(second);
        QCOMPARE(fakejc::Disconnects(secondId), 1);
    }

    void aLostDeviceIsReportedOnce()
    {
        CBrisoltManager manager;
        manager.InitSDK(8);
        kit::DisconnectLog lost;
        manager.SetMessageCallback(MSG_CALLBACK_DISCONNECT, reinterpret_cast<void *>(&kit::DisconnectLog::OnDisconnect),
                                   &lost);
        int id = -1;
        const int login = Login(manager, 100, nullptr, &id);
        QVERIFY(login > 0);
        fakejc::Send(id + 50, JC_EVENT_LOST); // nobody's connection
        QCOMPARE(lost.calls.load(), 0);
        fakejc::Send(id, JC_EVENT_LOST);
        fakejc::Send(id, JC_EVENT_LOST);
        QCOMPARE(lost.calls.load(), 1);
        QCOMPARE(lost.loginHandle.load(), login);
        manager.Logout(login);
    }

    // Lost right after the connection succeeded, before the login recorded whose it is: nobody
    // could be told of that loss, so the login fails and closes it.
    void aLossBeforeTheLoginIsRecordedFailsTheLogin()
    {
        CBrisoltManager manager;
        manager.InitSDK(8);
        kit::DisconnectLog lost;
        manager.SetMessageCallback(MSG_CALLBACK_DISCONNECT, reinterpret_cast<void *>(&kit::DisconnectLog::OnDisconnect),
                                   &lost);
        fakejc::SetLostOnTypeQuery(true);
        int id = -1;
        QCOMPARE(Login(manager, 100, nullptr, &id), 0);
        QCOMPARE(fakejc::Disconnects(id), 1);
        QCOMPARE(lost.calls.load(), 0);
        // The next login, on a connection that stays, is unharmed.
        fakejc::Reset();
        const int login = Login(manager, 100, nullptr, &id);
        QVERIFY(login > 0);
        fakejc::Send(id, JC_EVENT_LOST);
        QCOMPARE(lost.calls.load(), 1);
        manager.Logout(login);
    }

    void aStartReplacesAStreamWhoseCallbackAsksTheDevice()
    {
        CBrisoltManager manager;
        manager.InitSDK(8);
        int connection = -1;
        const int login = Login(manager, 100, nullptr, &connection);
        QVERIFY(login > 0);
        Replacing run;
        run.manager = &manager;
        run.login = login;
        run.connection = connection;
        int error = 0;
        const int stream = manager.StartRealPlay(login, 0, &Replacing::OnOld, &run, &error);
        QVERIFY(stream > 0);
        std::thread vendor([&] {
            const uint8_t data[] = {0, 0, 0, 1, 0x65};
            const JcFrame key = {JC_FRAME_KEY, data, int32_t(sizeof data), 0};
            manager.Frame(connection, key);
        });
        run.entered.get_future().wait();
        // The start stops the old stream, whose callback is running and about to want the device.
        QCOMPARE(manager.StartRealPlay(login, 0, &Replacing::OnNew, &run, &error), stream);
        vendor.join();
        QVERIFY(run.asked);
        manager.Logout(login);
    }

    void anOlderManagerGoingLeavesTheEntriesToTheNewer()
    {
        auto older = std::make_unique<CBrisoltManager>();
        CBrisoltManager newer;
        newer.InitSDK(8);
        older.reset();
        int connection = -1;
        const int login = Login(newer, 100, nullptr, &connection);
        QVERIFY(login > 0);
        newer.Logout(login);
    }

    void lanSearchKeepsToTheCallersTable_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("some, one of them twice") << 3 << 3;
        QTest::newRow("more than the table") << 150 << int(SEARCH_DEVICE_MAX);
    }
    void lanSearchKeepsToTheCallersTable()
    {
        QFETCH(int, answers);
        QFETCH(int, count);
        std::vector<JcSearchRecord> records;
        records.reserve(size_t(qMax(answers, 0)));
        for (int i = 0; i < answers; ++i)
            records.push_back(Record(QByteArray::number(i).constData(), 2000 + i, JC_KIND_DVR + i % 4, 4));
        if (answers > 0)
            records.push_back(records.front());
        fakejc::SetSearchRecords(records);
        CBrisoltManager manager;
        manager.InitSDK(8);
        std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
        memset(out.data(), 0, out.size() * sizeof(VG_SEARCH_DEVICE_INFO));
        int found = -7;
        QVERIFY(manager.SearchDevice(out.data(), &found));
        QCOMPARE(found, count);
        QCOMPARE(out[SEARCH_DEVICE_MAX].dwPort, 0u); // behind the table nothing is written
        const uint32_t types[] = {1, 1, 2, 4};       // recorder, hybrid recorder, camera, network recorder
        for (int i = 0; i < count; ++i) {
            QCOMPARE(out[i].dwPort, uint32_t(2000 + i));
            QCOMPARE(out[i].devcType, types[i % 4]);
            QCOMPARE(out[i].devcFac, 8u);
            QCOMPARE(QByteArray(out[i].szDevIP), QByteArray("127.0.0.1"));
            QCOMPARE(QByteArray(out[i].szPassWord), QByteArray("qirnu"));
        }
    }

    void aLoginTakesTheChannelCountTheSearchFound_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("channels");
        QTest::newRow("found by the search") << 3000 << int(JC_KIND_DVR) << 16;
        QTest::newRow("a camera not found") << 3001 << int(JC_KIND_CAMERA) << 1;
        QTest::newRow("a recorder not found") << 3001 << int(JC_KIND_DVR) << 9;
    }
    void aLoginTakesTheChannelCountTheSearchFound()
    {
        QFETCH(int, port);
        QFETCH(int, deviceType);
        QFETCH(int, channels);
        fakejc::SetSearchRecords({Record("dvr16", 3000, JC_KIND_DVR, 16)});
        fakejc::SetDeviceType(deviceType);
        CBrisoltManager manager;
        manager.InitSDK(8);
        int found = 0;
        std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX);
        QVERIFY(manager.SearchDevice(out.data(), &found));
        LoginResultBlock info = {};
        info.nChannelCount = 9; // what the program's record says
        int connection = -1;
        const int login = Login(manager, port, &info, &connection);
        QVERIFY(login > 0);
        QCOMPARE(info.nChannelCount, channels);
        manager.Logout(login);
    }
};

QTEST_GUILESS_MAIN(TestBrisoltManager)
#include "TestBrisoltManager.moc"
