/*
 * Tests the login module against a fake adapter library. The tests reach the fake's exported
 * control functions through dlopen and dlsym. Each test gets a fresh LoginFixture with a running
 * router. It adds devices whose password strings steer the fake's replies, then checks device
 * records, the retry list, notifications in the inbox and the fake's counters. initTestCase loads
 * the adapter once for the whole run, while init and cleanup build and destroy the fixture around
 * every test. Tests that inspect the retry list stop the login thread first, so that LoginPass is
 * driven only by hand.
 */
#include <QtTest>

#include "engine/CDeviceRef.h"
#include <dlfcn.h>
#include <thread>

#include "LoginTestFixture.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LoginMsgFields.h"

namespace {
// Adapter number the fake is registered under in the SDK info; kFac + 1 stands for a different
// adapter.
const int kFac = 6;

// The fake adapter's controls, found in the copy the SDK manager loaded.
struct FakeAdapter
{
    // RTLD_NOLOAD only returns a handle if the library is already loaded, so the controls bound
    // here act on the very copy the SDK manager uses, not a second instance with its own counters.
    // A missing symbol fails the test.
    void Bind(const QString &file)
    {
        void *h = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(h);
        counts = reinterpret_cast<void (*)(int *, int *, int *)>(dlsym(h, "FakeLogin_Counts"));
        lastCall = reinterpret_cast<void (*)(char *, int, int *, int *)>(dlsym(h, "FakeLogin_LastCall"));
        registered = reinterpret_cast<int (*)()>(dlsym(h, "FakeLogin_Registered"));
        disconnect = reinterpret_cast<void (*)(int)>(dlsym(h, "FakeLogin_Disconnect"));
        resolutionIndex = reinterpret_cast<void (*)(int)>(dlsym(h, "FakeLogin_SetResolutionIndex"));
        lastUpgrade = reinterpret_cast<void (*)(UpgradeProgressCallback *, void **)>(dlsym(h, "FakeLogin_LastUpgrade"));
        QVERIFY(counts && lastCall && registered && disconnect && resolutionIndex && lastUpgrade);
    }
    // counts reports logins, logouts and the last logged-out handle in one call; only the first is
    // returned here.
    int Logins() const
    {
        int l, o, h;
        counts(&l, &o, &h);
        return l;
    }
    // Returns the logout count and, when asked, the handle the adapter last logged out, which
    // tests compare with the device's login handle.
    int Logouts(int *lastHandle = nullptr) const
    {
        int l, o, h;
        counts(&l, &o, &h);
        if (lastHandle)
            *lastHandle = h;
        return o;
    }
    // The fake writes the last login's address into buf, bounded by its size, and the QByteArray
    // is built up to the first NUL.
    QByteArray LastAddress(int *mode = nullptr) const
    {
        char buf[512];
        int port, lastMode;
        lastCall(buf, sizeof buf, &port, &lastMode);
        if (mode)
            *mode = lastMode;
        return buf;
    }

    // Filled by Bind; every call through these before Bind dereferences null.
    void (*counts)(int *, int *, int *) = nullptr;
    void (*lastCall)(char *, int, int *, int *) = nullptr;
    int (*registered)() = nullptr;
    void (*disconnect)(int) = nullptr;
    void (*resolutionIndex)(int) = nullptr;
    void (*lastUpgrade)(UpgradeProgressCallback *, void **) = nullptr;
};

// Never run: only its address matters, and the upgrade test compares it with what the adapter
// received.
void UpgradeProgress(int, int, int, int, void *)
{
}
}

class TestLoginDeviceMdl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;
    // Bound once in initTestCase and shared by all tests, so its counters keep growing across
    // tests; tests read a count before acting and compare the difference.
    FakeAdapter m_fake;
    // Rebuilt for every test by init and dropped by cleanup, so no module, router or device state
    // carries over.
    std::unique_ptr<LoginFixture> m_fx;

private slots:
    void initTestCase()
    {
        // The SDK info maps kFac to the Fake adapter; the built library is placed as
        // SDK/Fake/libFakeLoginAdapter.so under the temporary program directory, the path Bind
        // opens next.
        QVERIFY(LoadAdapterOnce(m_programDir.path(), SdkInfoXml(kFac, "Fake/FakeLoginAdapter.dll", "Fake"),
                                QStringLiteral(FAKE_LOGIN_ADAPTER_PATH), "Fake/libFakeLoginAdapter.so"));
        m_fake.Bind(m_programDir.path() + "/SDK/Fake/libFakeLoginAdapter.so");
    }

    void init()
    {
        // Every test starts from these intervals; the idle-worker test overrides them with a very
        // long idle pause.
        CLoginDeviceMdl::SetWorkerIntervals(5, 1000);
        m_fx = std::make_unique<LoginFixture>();
        m_fx->StartRouter();
    }

    void cleanup() { m_fx.reset(); }

    // Without a cloud plug-in the account requests do nothing at all, while 216 still answers and
    // never lets its state batch grow past 1000 entries.
    void cloudRequestsWithoutTheCloudPlugin()
    {
        // 1500 devices, more than the 1000-entry batch limit, so a batch that was not capped would
        // exceed it.
        for (int i = 0; i < 1500; ++i)
            m_fx->AddDevice(0, QStringLiteral("CL%1").arg(i).toLatin1().constData(), 34567, "admin", "pw", 5);
        // Message 216 is MSG_CLOUD_DEVICE_STATE, posted last, so its answer is the final message
        // the module sends.
        for (int id : {int(MSG_VENN_LOGIN), int(MSG_CLOUD_REGISTER_CODE), int(MSG_QV_IMPORT), int(MSG_OLVAR_LOGIN),
                       int(MSG_CLOUD_DEVICE_STATE)})
            m_fx->PostGui(id, MSG_KIND_NOTIFY, 0);
        // Exactly one status notification is expected, and the loop below proves nothing else
        // reached the inbox.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_STATUS, 1).size(), 1, 30000);
        // 216 came last: whatever the others sent would be here before it.
        for (const Inner_Msg_Envelope_t &e : m_fx->inbox.Messages())
            QVERIFY2(e.msg.msgId == MSG_NTF_DEVICE_STATUS, qPrintable(QString::number(e.msg.msgId)));
    }

    void callbacksRegisteredWhileModuleLives()
    {
        // Three callbacks stay registered with the adapter while the module runs; stopping the
        // router unregisters all of them.
        QCOMPARE(m_fake.registered(), 3);
        m_fx->StopRouter();
        QCOMPARE(m_fake.registered(), 0);
    }

    void loginFillsRecordFromResultBlock()
    {
        // The plain password "pw" makes the fake return its standard result block, whose fields
        // are checked one by one below.
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const DEVICE_INFO d = LoginFixture::Device(id);
        QCOMPARE(d.TotalChannel, 16);
        QCOMPARE(d.AlarmChannel, 4);
        QCOMPARE(d.LoginInfo08, 2);
        QCOMPARE(d.LoginInfo12, 12);
        QCOMPARE(d.DigitChannel, 4);
        QCOMPARE(d.LoginInfo20, 1);
        QCOMPARE(d.DevType, 4);
        QCOMPARE(int(d.LoginInfo32), 1);
        QCOMPARE(d.LoginInfo36, 36);
        QCOMPARE(d.LoginInfo40, 40);
        QCOMPARE(d.LoginInfo44, 44);
        QCOMPARE(d.ResolutionWidth, 1920);
        QCOMPARE(d.ResolutionHeight, 1080);
        // 8 channels became 16.
        m_fx->CheckFirstLogin(id);
        // A successful login leaves nothing on the retry list.
        QVERIFY(m_fx->Module()->RetryItems().empty());
    }

    // What a device says of its channels is held to what the pages can show.
    void channelCountsAreBounded_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("alarms");
        QTest::addColumn<int>("digital");
        // Counts are clamped to the range 0 to 512: 100000 becomes 512, and -3 and INT_MIN become
        // 0.
        QTest::newRow("sound") << "counts:256:16:8" << 256 << 16 << 8;
        QTest::newRow("at the bound") << "counts:512:512:512" << 512 << 512 << 512;
        QTest::newRow("lying high") << "counts:100000:70000:2147483647" << 512 << 512 << 512;
        QTest::newRow("negative") << "counts:-3:-1:-2147483648" << 0 << 0 << 0;
    }
    void channelCountsAreBounded()
    {
        QFETCH(QString, reply);
        // The reply is carried as the password, and the fake reports these counts on login.
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", reply.toUtf8().constData());
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const DEVICE_INFO d = LoginFixture::Device(id);
        QTEST(d.TotalChannel, "channels");
        QTEST(d.AlarmChannel, "alarms");
        QTEST(d.DigitChannel, "digital");
    }

    void loggedInDeviceAnswersAtOnce()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        // Because the device is already logged in, the second request returns 1 without calling
        // the adapter, so the login count stays the same.
        const int logins = m_fake.Logins();
        QCOMPARE(m_fx->RequestLogin(id), 1);
        QCOMPARE(m_fake.Logins(), logins);
        // Two disconnect notifications are expected, one per request, including the immediate
        // answer.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).size(), 2, 30000);
    }

    void unknownDeviceOrRequest()
    {
        // An unknown device id gets -1 and is not listed for retry.
        QCOMPARE(m_fx->RequestLogin(4711), -1);
        QVERIFY(m_fx->Module()->RetryItems().empty());
        // Another request id of the module's range gets the automatic reply -1.
        m_fx->PostGui(249, MSG_KIND_REQUEST, 1, 0, 0, 77);
        int result = 0;
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->ReplyFor(77, &result), 30000);
        QCOMPARE(result, -1);
    }

    void failureStateCode_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("state");
        // Each "err:N" makes the fake fail with N, and the module maps N to a state code. -11306
        // has no mapping of its own and falls to 10 like -1. "preset" leaves the error at the
        // fake's preset value, giving state 0. "quiet" succeeds without touching the error, giving
        // 11.
        QTest::newRow("wrong password") << QByteArray("err:-11301") << -2 << 3;
        QTest::newRow("network error") << QByteArray("err:0") << -2 << 1;
        QTest::newRow("host not found") << QByteArray("err:-11307") << -2 << 2;
        QTest::newRow("no such user") << QByteArray("err:-11302") << -2 << 4;
        QTest::newRow("time-out") << QByteArray("err:-10005") << -2 << 5;
        QTest::newRow("in use") << QByteArray("err:-11305") << -2 << 6;
        QTest::newRow("locked") << QByteArray("err:-11303") << -2 << 7;
        QTest::newRow("black list") << QByteArray("err:-11304") << -2 << 8;
        QTest::newRow("busy") << QByteArray("err:7") << -2 << 9;
        QTest::newRow("-11306 is unknown") << QByteArray("err:-11306") << -2 << 10;
        QTest::newRow("other error") << QByteArray("err:-1") << -2 << 10;
        QTest::newRow("error left at preset") << QByteArray("preset") << -2 << 0;
        QTest::newRow("success, error untouched") << QByteArray("quiet") << 0 << 11;
    }

    void failureStateCode()
    {
        QFETCH(QByteArray, password);
        QFETCH(int, result);
        QFETCH(int, state);
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", password.constData());
        // The worker would retry the listed item before it is read.
        m_fx->Module()->StopLoginThread();
        // A stale code shows whether the new one is stored and told.
        if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id)) {
            // 12 matches no row, so any state read afterwards was written by this login.
            d->loginState = 12;
            // Drops the reference that FindDevice took.
            d->Release();
        }
        QCOMPARE(m_fx->RequestLogin(id), result);
        QCOMPARE(LoginFixture::Device(id).loginState, state);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_UPDATED, id).size(), 1, 30000);
        // A failed login resets the connection state to 0 and lists the device exactly once, with
        // a fresh schedule: no tries and a zero counter.
        if (result < 0) {
            QCOMPARE(LoginFixture::DcState(id), 0);
            const std::list<LoginRetryItem> items = m_fx->Module()->RetryItems();
            QCOMPARE(int(items.size()), 1);
            QCOMPARE(items.front().deviceId, id);
            QCOMPARE(items.front().tries, 0);
            QCOMPARE(items.front().counter, 0);
        }
    }

    void retryScheduleThreeThenEveryFifthPass()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "err:-11301");
        m_fx->Module()->StopLoginThread();
        QCOMPARE(m_fx->RequestLogin(id), -2);
        QList<int> attempted;
        for (int pass = 1; pass <= 16; ++pass) {
            const int before = m_fake.Logins();
            const int made = m_fx->Module()->LoginPass();
            // Each pass's return value must equal the logins it made at the adapter.
            QCOMPARE(m_fake.Logins() - before, made);
            if (made)
                attempted << pass;
        }
        // The item is retried on each of the first three passes, then on every fifth pass: 3 + 3 =
        // 6, 6 + 5 = 11, 11 + 5 = 16. It stays listed throughout.
        QCOMPARE(attempted, (QList<int>{1, 2, 3, 6, 11, 16}));
        QCOMPARE(int(m_fx->Module()->RetryItems().size()), 1);
    }

    void retryItemsTakeTurnsAndDeletedDeviceIsDropped()
    {
        const int a = m_fx->AddDevice(kFac, "127.0.0.1", 9001, "admin", "err:-11301");
        const int b = m_fx->AddDevice(kFac, "127.0.0.1", 9002, "admin", "err:-11301");
        m_fx->Module()->StopLoginThread();
        m_fx->Module()->AddAutoLogin(a);
        m_fx->Module()->AddAutoLogin(b);
        // Listing a second time is ignored, so only two items remain.
        m_fx->Module()->AddAutoLogin(a);
        QCOMPARE(int(m_fx->Module()->RetryItems().size()), 2);
        // One pass tries one item, and the tried item moves behind b.
        QCOMPARE(m_fx->Module()->LoginPass(), 1);
        QCOMPARE(m_fx->Module()->RetryItems().front().deviceId, b);
        CDataCenter::GetInstance()->DeleteDevice(b);
        const int logins = m_fake.Logins();
        // b's record is gone, so the pass counts it but makes no adapter login and drops the item.
        QCOMPARE(m_fx->Module()->LoginPass(), 1);
        QCOMPARE(m_fake.Logins(), logins);
        QCOMPARE(int(m_fx->Module()->RetryItems().size()), 1);
        m_fx->Module()->RemoveAutoLogin(a);
        QVERIFY(m_fx->Module()->RetryItems().empty());
    }

    void workerLogsInOnceThePasswordIsRight() { m_fx->CheckWorkerLogsIn(kFac, "127.0.0.1", 9000, "err:-11301", "pw"); }

    // A device put on the list for its automatic login is tried at once by a worker that sleeps on
    // an empty list: the idle pause is for failures, which are not retried at once.
    void idleWorkerTriesAnAutomaticLoginAtOnce()
    {
        // Longer than any run: only the wake-up can log the device in.
        CLoginDeviceMdl::SetWorkerIntervals(5, 24 * 3600 * 1000);
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        m_fx->Module()->AddAutoLogin(id);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).size(), 1, 60000);
        QCOMPARE(LoginFixture::DcState(id), int(CLoginDeviceMdl::DC_LOGGED_IN));
        QVERIFY(m_fx->Module()->RetryItems().empty());
    }

    // Adapters number their logins apart: a device of another adapter holding the same handle, and
    // listed first, is not the one whose connection was lost.
    void disconnectNamesTheReportingAdaptersDevice()
    {
        // Registered under the other adapter and added first, so a search by handle alone would
        // reach it before the real device.
        const int other = m_fx->AddDevice(kFac + 1, "127.0.0.1", 9100, "admin", "pw");
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const int handle = LoginFixture::Device(id).loginHandle;
        {
            // The reference is scoped so it is released before the disconnect is raised.
            CDeviceRef twin(other);
            twin->loginHandle = handle;
        }
        // The disconnect is raised from its own thread, the way an adapter would report it; join
        // waits until the report has been delivered.
        std::thread adapterThread([&] { m_fake.disconnect(handle); });
        adapterThread.join();
        m_fx->CheckDisconnectReported(id, handle);
        QVERIFY(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, other).isEmpty());
        QVERIFY(m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, other).isEmpty());
        // Clears the borrowed handle so the other device no longer matches it.
        CDeviceRef(other)->loginHandle = 0;
    }

    void disconnectThenLostLogout()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const int handle = LoginFixture::Device(id).loginHandle;
        std::thread adapterThread([&] { m_fake.disconnect(handle); });
        adapterThread.join();
        m_fx->CheckDisconnectReported(id, handle);

        m_fx->Module()->StopLoginThread();
        // The lost-mode logout carries the handle that was lost. The handler logs that handle out,
        // clears the record's handle and then relists the device.
        m_fx->PostGui(MSG_LOGOUT_DEVICE, MSG_KIND_NOTIFY, id, CLoginDeviceMdl::LOGOUT_MODE_LOST, handle);
        // Listing the device again is the handler's last step.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_fx->Module()->RetryItems().size()), 1, 30000);
        QCOMPARE(LoginFixture::Device(id).loginHandle, 0);
        int lastLogout = 0;
        m_fake.Logouts(&lastLogout);
        QCOMPARE(lastLogout, handle);
        QCOMPARE(LoginFixture::DcState(id), int(CLoginDeviceMdl::DC_CONNECTION_LOST));
        // The login state stays online even though the connection is marked lost.
        QCOMPARE(LoginFixture::Device(id).loginState, int(CLoginDeviceMdl::STATE_ONLINE));
        // The worker's next pass logs it in again.
        QCOMPARE(m_fx->Module()->LoginPass(), 1);
        QVERIFY(LoginFixture::Device(id).loginHandle != 0);
        QCOMPARE(LoginFixture::DcState(id), int(CLoginDeviceMdl::DC_LOGGED_IN));
    }

    void disconnectWithHandleZeroMatchesNoDevice()
    {
        const int idle = m_fx->AddDevice(kFac, "127.0.0.1", 9001, "admin", "pw");
        const int online = m_fx->AddDevice(kFac, "127.0.0.1", 9002, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(online), 0);
        const int handle = LoginFixture::Device(online).loginHandle;
        // Handle 0 must match no device, even the idle one, whose handle is also 0.
        m_fake.disconnect(0);
        m_fake.disconnect(handle);
        // Notifications keep their order, so once the second one is in, the first would be too.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_ALARM, online).size(), 1, 30000);
        QVERIFY(m_fx->inbox.NotifyIds(idle).isEmpty());
        QCOMPARE(LoginFixture::DcState(idle), 0);
    }

    void longAddressIsCut()
    {
        const QByteArray longAddress(200, 'a');
        // Host not found makes the login fail, so the record must stay unchanged and the address
        // sent to the adapter can be read back.
        const int id = m_fx->AddDevice(kFac, longAddress.constData(), 9000, "admin", "err:-11307");
        bool changed = true;
        QCOMPARE(m_fx->Module()->LoginDevice(id, &changed), -2);
        QVERIFY(!changed);
        // A 200-byte address reaches the adapter cut to its first 63 bytes.
        QCOMPARE(m_fake.LastAddress(), longAddress.left(63));
    }

    void loginModeFromConnectType()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw", 16);
        bool changed = false;
        QCOMPARE(m_fx->Module()->LoginDevice(id, &changed), 0);
        QVERIFY(changed);
        int mode = -1;
        QCOMPARE(m_fake.LastAddress(&mode), QByteArray("127.0.0.1"));
        // Connect type 16 from the device record decides the login mode passed to the adapter.
        QCOMPARE(mode, CDataCenter::ConnectTypeToLoginMode(16));
    }

    void resolutionIndexOutsideTableIsIgnored_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the table") << 99;
    }

    void resolutionIndexOutsideTableIsIgnored()
    {
        QFETCH(int, index);
        m_fake.resolutionIndex(index);
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        bool changed = false;
        const int result = m_fx->Module()->LoginDevice(id, &changed);
        // The fake's index is reset before the checks, so a failing QCOMPARE cannot leave later
        // tests with a bad index.
        m_fake.resolutionIndex(1);
        QCOMPARE(result, 0);
        // An index outside the resolution table still lets the login succeed, but leaves width and
        // height at 0.
        QCOMPARE(LoginFixture::Device(id).ResolutionWidth, 0);
        QCOMPARE(LoginFixture::Device(id).ResolutionHeight, 0);
    }

    // The configuration module hands the upgrade's progress callback and user value to the
    // adapter as the addresses they are.
    void upgradeHandsItsCallbackOverWhole()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        // Static, so its address stays valid after the test returns.
        static int progressUser = 0;
        Inner_Msg_t msg;
        msg.msgId = MSG_UPGRADE;
        msg.kind = MSG_KIND_REQUEST;
        msg.seq = 7001;
        msg.param[MSG_PARAM_DEVICE] = id;
        // Callback and user value travel in the message as integers of pointer width; the adapter
        // must receive these same addresses.
        UpgradeRequest::callback(msg) = reinterpret_cast<intptr_t>(&UpgradeProgress);
        UpgradeRequest::user(msg) = reinterpret_cast<intptr_t>(&progressUser);
        std::strcpy(msg.text[0], "firmware.bin");
        m_fx->Router()->PostGuiMessage(&msg);
        int result = 0;
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->ReplyFor(msg.seq, &result), 30000);
        QCOMPARE(result, 1);
        UpgradeProgressCallback cb = nullptr;
        void *user = nullptr;
        m_fake.lastUpgrade(&cb, &user);
        QCOMPARE(reinterpret_cast<intptr_t>(cb), reinterpret_cast<intptr_t>(&UpgradeProgress));
        QCOMPARE(user, static_cast<void *>(&progressUser));
    }

    void plainLogout()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const int handle = LoginFixture::Device(id).loginHandle;
        const int logouts = m_fake.Logouts();
        // A logout with handle 0 logs out whatever handle the record holds.
        m_fx->PostGui(MSG_LOGOUT_DEVICE, MSG_KIND_NOTIFY, id, kFac, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).size(), 2, 30000);
        int lastLogout = 0;
        QCOMPARE(m_fake.Logouts(&lastLogout), logouts + 1);
        QCOMPARE(lastLogout, handle);
        const DEVICE_INFO d = LoginFixture::Device(id);
        QCOMPARE(d.loginHandle, 0);
        QCOMPARE(d.loginState, 0);
        QCOMPARE(LoginFixture::DcState(id), 0);
        // A plain logout reports no lost handle, unlike the connection-lost path.
        QCOMPARE(DisconnectNotify::lostHandle(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).last()), intptr_t(0));
        // Logged out already: nothing more.
        QCOMPARE(m_fx->Module()->LogoutDevice(id, 0, kFac), 0);
        QCOMPARE(m_fake.Logouts(), logouts + 1);
    }

    void logoutOfDeletedDeviceLeavesRecord()
    {
        const int id = m_fx->AddDevice(kFac, "127.0.0.1", 9000, "admin", "pw");
        QCOMPARE(m_fx->RequestLogin(id), 0);
        const int handle = LoginFixture::Device(id).loginHandle;
        const int logouts = m_fake.Logouts();
        // Naming the wrong adapter fails with -1 and makes no adapter call.
        QCOMPARE(m_fx->Module()->LogoutDevice(id, handle, kFac + 1), -1);
        // The adapter logs the handle out, yet the record keeps that handle and stays marked
        // logged in.
        QCOMPARE(m_fx->Module()->LogoutDevice(id, handle, kFac), 0);
        int lastLogout = 0;
        QCOMPARE(m_fake.Logouts(&lastLogout), logouts + 1);
        QCOMPARE(lastLogout, handle);
        QCOMPARE(LoginFixture::Device(id).loginHandle, handle);
        QCOMPARE(LoginFixture::DcState(id), int(CLoginDeviceMdl::DC_LOGGED_IN));
    }

    void refreshOfModifiedDevice()
    {
        const int listed = m_fx->AddDevice(kFac, "127.0.0.1", 9001, "admin", "err:-11301");
        const int online = m_fx->AddDevice(kFac, "127.0.0.1", 9002, "admin", "pw");
        m_fx->Module()->StopLoginThread();
        QCOMPARE(m_fx->RequestLogin(listed), -2);
        QCOMPARE(m_fx->RequestLogin(online), 0);
        const int handle = LoginFixture::Device(online).loginHandle;
        // A refresh of the listed, never-logged-in device sends no disconnect notification and
        // leaves its state at 0. A refresh of the online device reports its handle as lost and
        // marks the connection lost.
        m_fx->PostGui(MSG_AUTOLOGIN_REFRESH, MSG_KIND_NOTIFY, listed);
        m_fx->PostGui(MSG_AUTOLOGIN_REFRESH, MSG_KIND_NOTIFY, online);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, online).size(), 2, 30000);
        QCOMPARE(DisconnectNotify::lostHandle(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, online).last()),
                 intptr_t(handle));
        QCOMPARE(LoginFixture::DcState(online), int(CLoginDeviceMdl::DC_CONNECTION_LOST));
        QVERIFY(m_fx->inbox.Of(MSG_NTF_DEVICE_DISCONNECT, listed).isEmpty());
        QCOMPARE(LoginFixture::DcState(listed), 0);
    }
};

// The test needs no GUI, so it runs on a core application.
QTEST_GUILESS_MAIN(TestLoginDeviceMdl)
#include "TestLoginDeviceMdl.moc"
