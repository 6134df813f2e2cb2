// The Pelmark adapter object over a scripted vendor library.
#include "FakeGtNetSdk.h"
#include "SDK/Pelmark/CPelmarkSdk.h"

#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Shorthand for FakeGtNetSdk::Get(), so every test and helper scripts the same fake vendor
// library.
FakeGtNetSdk &F()
{
    return FakeGtNetSdk::Get();
}

// Receives the record-search result. The start value -2 can never come from the adapter, so a
// count still at -2 proves the callback never ran.
struct Answer
{
    std::atomic<int> count{-2};
    // The adapter passes the user pointer back unchanged; the cast works only while the Answer
    // outlives the search thread, which the QTRY waits make sure of.
    static void OnAnswer(VG_Record_File_Info *, int count, void *user) { static_cast<Answer *>(user)->count = count; }
};

// Collects the adapter's alarm callback: the alarm type, the per-channel state bytes of the given
// length, and how many times it was called.
struct Alarm
{
    std::atomic<int> calls{0};
    int type = -1;
    QByteArray states;
    static void OnAlarm(int, int type, const char *states, int length, void *user)
    {
        auto *self = static_cast<Alarm *>(user);
        self->type = type;
        self->states = QByteArray(states, length);
        ++self->calls;
    }
};

// Collects the adapter's disconnect callback. Both fields are atomic because the notice may arrive
// on a thread other than the test's.
struct Lost
{
    std::atomic<int> calls{0};
    std::atomic<int> login{0};
    static void OnLost(int login, int, int, void *user)
    {
        auto *self = static_cast<Lost *>(user);
        self->login = login;
        ++self->calls;
    }
};

// Collects download progress per download. The vector is guarded by the mutex because the callback
// runs on the adapter's polling thread while the test reads it. A position of -1 is counted as the
// end of the download.
struct Progress
{
    std::mutex mutex;
    std::vector<int> handles;
    std::atomic<int> ends{0};
    static void OnPos(int handle, int, int position, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->handles.push_back(handle);
        if (position == -1)
            ++self->ends;
    }
};

} // namespace

class TestPelmarkSdk : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void notReadyAnswersAreBounded();
    void searchStopsAtSixty();
    void secondSearchWhileOneRunsIsRefused();
    void alarmTable_data();
    void alarmTable();
    void channelEventsCarry32Channels_data();
    void channelEventsCarry32Channels();
    void alarmsStayOffOnceRemoved();
    void lostConnectionReachesTheDisconnectCallback();
    void searchDeviceSkipsEmptyMacsAndStopsAtHundred();
    void searchDeviceWithoutAnswerFails();
    void playbackHandlesAreVendorPlusOne_data();
    void playbackHandlesAreVendorPlusOne();
    void failedStartsReturnZero();
    void speedStepsFollowTheLevels();
    void seekGivesPerMilleOfTheRecording();
    void everyDownloadIsPolled();
    void fullIdTableClosesTheStream();

private:
    // Rebuilt for every test by init, so no test sees streams, ids or callbacks left over from
    // another.
    std::unique_ptr<CPelmarkSdk> m_sdk;
    int m_login = 0;
};

// The fake is reset before the adapter exists, so the adapter registers against fresh counters.
// InitSDK(7) sets the factory number that SearchDevice later reports in devcFac. The login must
// receive 3000, the first id of a fresh id table.
void TestPelmarkSdk::init()
{
    F().Reset();
    m_sdk = std::make_unique<CPelmarkSdk>();
    QVERIFY(m_sdk->InitSDK(7));
    LoginResultBlock info = {};
    int error = 32;
    m_login = m_sdk->LoginDevice("127.0.0.1", 1, "admin", "pw", &info, &error);
    QCOMPARE(m_login, 3000);
}

void TestPelmarkSdk::cleanup()
{
    // Destroying the adapter here, while the fake still holds this test's script, lets any threads
    // the adapter started end before the next init resets the fake.
    m_sdk.reset();
}

void TestPelmarkSdk::notReadyAnswersAreBounded()
{
    // s_notReadyLimit is static and is shared by every adapter object, so the test lowers it for
    // itself and sets it back to 2000 on its last line.
    CPelmarkSdk::s_notReadyLimit = 3;
    F().findAnswers = {GT_FIND_FOUND, GT_FIND_NOT_READY, GT_FIND_FOUND};
    F().findAfter = GT_FIND_NOT_READY; // a device that never finishes
    RecordQueryInfo query = {};
    query.nLoginHandle = m_login;
    Answer answer;
    QCOMPARE(m_sdk->QueryRecordFile(&query, &Answer::OnAnswer, &answer), 0);
    // Only the two GT_FIND_FOUND answers are reported. The lone not-ready answer between them does
    // not end the search, because a found answer follows it.
    QTRY_COMPARE_WITH_TIMEOUT(answer.count.load(), 2, 60000);
    QCOMPARE(F().findNextCalls.load(), 3 + 4); // three answers, then three waits in a row and the one that gives up
    // Once the search gives up, the adapter closes the vendor search exactly once.
    QTRY_COMPARE_WITH_TIMEOUT(F().closeCalls.load(), 1, 60000);
    CPelmarkSdk::s_notReadyLimit = 2000;
}

void TestPelmarkSdk::searchStopsAtSixty()
{
    // Seventy found answers are scripted, but the callback reports 60, so the adapter stops asking
    // the device at that cap.
    F().findAnswers.assign(70, GT_FIND_FOUND);
    RecordQueryInfo query = {};
    query.nLoginHandle = m_login;
    Answer answer;
    QCOMPARE(m_sdk->QueryRecordFile(&query, &Answer::OnAnswer, &answer), 0);
    QTRY_COMPARE_WITH_TIMEOUT(answer.count.load(), 60, 60000);
}

void TestPelmarkSdk::secondSearchWhileOneRunsIsRefused()
{
    // The device holds its answer, so the first search is still running for certain.
    F().findAnswers = {GT_FIND_FOUND, GT_FIND_FOUND};
    // HoldSearch keeps the fake from answering, so the first QueryRecordFile is certainly still
    // running when the second one is made.
    F().HoldSearch();
    RecordQueryInfo query = {};
    query.nLoginHandle = m_login;
    Answer first, second;
    QCOMPARE(m_sdk->QueryRecordFile(&query, &Answer::OnAnswer, &first), 0);
    QCOMPARE(m_sdk->QueryRecordFile(&query, &Answer::OnAnswer, &second), -1);
    F().ReleaseSearch();
    QTRY_COMPARE_WITH_TIMEOUT(first.count.load(), 2, 60000);
    QCOMPARE(second.count.load(), -2);     // the refused search is never answered
    // The three calls are the two found answers plus one more call past the end of the script, and
    // all of them come from the first search.
    QCOMPARE(F().findNextCalls.load(), 3); // one search asked the device
    // Once the answer is out, the next search is taken.
    F().findNextCalls = 0;
    Answer third;
    // The adapter may still count the first search as running for a moment after its answer is
    // out, so the call is retried until it returns 0 instead of -1.
    QVERIFY(QTest::qWaitFor([&] { return m_sdk->QueryRecordFile(&query, &Answer::OnAnswer, &third) == 0; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(third.count.load(), 2, 60000);
}

void TestPelmarkSdk::alarmTable_data()
{
    // Each row feeds one vendor event into the adapter's message entry. Code is the vendor event
    // code, and input is the alarm input index. ChannelValue and diskValue fill the first 16
    // entries of the channel and disk arrays. Type is the adapter alarm type that is expected, and
    // states holds the 32 expected state bytes. For example, code 0 with input 3 gives type 0 with
    // only byte 3 set, while input 32 still gives type 0 but all 32 bytes are zero.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("channelValue");
    QTest::addColumn<int>("diskValue");
    QTest::addColumn<int>("type"); // -1: no callback
    QTest::addColumn<QByteArray>("states");
    const QByteArray none(32, '\0');
    const QByteArray first16 = QByteArray(16, '\1') + QByteArray(16, '\0');
    QTest::newRow("alarm input 3") << 0 << 3 << 0 << 0 << 0 << QByteArray(3, '\0') + '\1' + QByteArray(28, '\0');
    QTest::newRow("alarm input out of range") << 0 << 32 << 0 << 0 << 0 << none;
    QTest::newRow("disk full") << 1 << 0 << 0 << 1 << 4 << first16;
    QTest::newRow("video loss") << 2 << 0 << 1 << 0 << 3 << first16;
    QTest::newRow("motion") << 3 << 0 << 1 << 0 << 1 << first16;
    QTest::newRow("blind") << 6 << 0 << 1 << 0 << 2 << first16;
    // A channel value of 256 does not fit a state byte, so the adapter reports 0 for it, not the
    // low byte.
    QTest::newRow("values above 255 become 0") << 3 << 0 << 256 << 0 << 1 << none;
    QTest::newRow("analysis") << 7 << 0 << 1 << 0 << 8 << first16;
    QTest::newRow("face") << 8 << 0 << 1 << 0 << 11 << first16;
    QTest::newRow("human") << 9 << 0 << 1 << 0 << 12 << first16;
    QTest::newRow("disk fault") << 10 << 0 << 1 << 1 << 5 << first16;
    QTest::newRow("disk error") << 4 << 0 << 1 << 1 << -1 << QByteArray();
    QTest::newRow("disconnect") << 5 << 0 << 1 << 1 << -1 << QByteArray();
}

void TestPelmarkSdk::alarmTable()
{
    QFETCH(int, code);
    QFETCH(int, input);
    QFETCH(int, channelValue);
    QFETCH(int, diskValue);
    QFETCH(int, type);
    QFETCH(QByteArray, states);
    Alarm alarm;
    // Kind 0 selects the alarm callback; kind 3 at a later line selects the disconnect callback.
    // The callback travels as an untyped pointer, so its signature must match what the adapter
    // casts it back to.
    m_sdk->SetMessageCallback(0, reinterpret_cast<void *>(&Alarm::OnAlarm), &alarm);
    GtAlarmEvent event = {};
    event.code = code;
    event.input = input;
    for (int i = 0; i < 16; ++i) {
        event.channelStates[i] = channelValue;
        event.diskStates[i] = diskValue;
    }
    QVERIFY(F().messageEntry);
    F().messageEntry(0, F().loginResult, &event, sizeof event, F().messageUser);
    // This second event, sent for a login the adapter never made, is why the rows that expect a
    // callback check for exactly one call.
    F().messageEntry(0, 999, &event, sizeof event, F().messageUser); // not a login of this adapter
    if (type < 0) {
        QCOMPARE(alarm.calls.load(), 0);
        return;
    }
    QCOMPARE(alarm.calls.load(), 1);
    QCOMPARE(alarm.type, type);
    QCOMPARE(alarm.states, states);
}

void TestPelmarkSdk::channelEventsCarry32Channels_data()
{
    // Only the channel codes are listed here, because disk codes take their states from
    // diskStates.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::newRow("video loss") << 2 << 3;
    QTest::newRow("motion") << 3 << 1;
    QTest::newRow("blind") << 6 << 2;
    QTest::newRow("analysis") << 7 << 8;
    QTest::newRow("face") << 8 << 11;
    QTest::newRow("human") << 9 << 12;
}

void TestPelmarkSdk::channelEventsCarry32Channels()
{
    QFETCH(int, code);
    QFETCH(int, type);
    Alarm alarm;
    m_sdk->SetMessageCallback(0, reinterpret_cast<void *>(&Alarm::OnAlarm), &alarm);
    GtAlarmEvent event = {};
    event.code = code;
    // The vendor event splits channels into two 16-entry arrays, and the adapter joins them into
    // one 32-byte state array: low entry 0 becomes byte 0, and high entries 0 and 15 become bytes
    // 16 and 31.
    event.channelStates[0] = 1;
    event.channelStatesHigh[0] = 1;  // channel 16
    event.channelStatesHigh[15] = 1; // channel 31
    F().messageEntry(0, F().loginResult, &event, sizeof event, F().messageUser);
    QCOMPARE(alarm.calls.load(), 1);
    QCOMPARE(alarm.type, type);
    QByteArray expected(32, '\0');
    expected[0] = expected[16] = expected[31] = 1;
    QCOMPARE(alarm.states, expected);
}

void TestPelmarkSdk::alarmsStayOffOnceRemoved()
{
    Alarm alarm;
    m_sdk->SetMessageCallback(0, reinterpret_cast<void *>(&Alarm::OnAlarm), &alarm);
    // Even with no event data (a null pointer and length 0), the adapter still reports an alarm of
    // type 0 with 32 zero state bytes.
    F().messageEntry(0, F().loginResult, nullptr, 0, F().messageUser);
    QCOMPARE(alarm.calls.load(), 1);
    QCOMPARE(alarm.type, 0);
    QCOMPARE(alarm.states, QByteArray(32, '\0'));
    // Removing the alarm callback makes exactly one more vendor registration call, and it leaves
    // the vendor message entry cleared.
    const int registered = F().setMessageEntryCalls;
    m_sdk->SetMessageCallback(0, nullptr, nullptr);
    QCOMPARE(F().setMessageEntryCalls.load(), registered + 1);
    QVERIFY(!F().messageEntry);
    // Setting the callback again after removal does not register the vendor message entry anew, so
    // alarms stay off for this adapter.
    m_sdk->SetMessageCallback(0, reinterpret_cast<void *>(&Alarm::OnAlarm), &alarm);
    QVERIFY(!F().messageEntry);
}

// The vendor's notice of a lost connection goes to the disconnect callback with the adapter's
// login handle, never to the alarm callback; a notice for a login of no adapter goes nowhere.
void TestPelmarkSdk::lostConnectionReachesTheDisconnectCallback()
{
    Alarm alarm;
    Lost lost;
    m_sdk->SetMessageCallback(0, reinterpret_cast<void *>(&Alarm::OnAlarm), &alarm);
    m_sdk->SetMessageCallback(3, reinterpret_cast<void *>(&Lost::OnLost), &lost);
    GtAlarmEvent event = {};
    event.code = GT_EVENT_DISCONNECT;
    F().messageEntry(0, 999, &event, sizeof event, F().messageUser);
    QCOMPARE(lost.calls.load(), 0);
    F().messageEntry(0, F().loginResult, &event, sizeof event, F().messageUser);
    QCOMPARE(lost.calls.load(), 1);
    QCOMPARE(lost.login.load(), m_login);
    QCOMPARE(alarm.calls.load(), 0);
    // After the disconnect callback is cleared, another lost-connection notice reaches nobody, and
    // the count stays at 1.
    m_sdk->SetMessageCallback(3, nullptr, nullptr);
    F().messageEntry(0, F().loginResult, &event, sizeof event, F().messageUser);
    QCOMPARE(lost.calls.load(), 1);
}

void TestPelmarkSdk::searchDeviceSkipsEmptyMacsAndStopsAtHundred()
{
    // 150 vendor entries are built with ports 30000+i. The entries where i % 10 == 3 get no MAC,
    // so entries 3, 13, 23, and so on must be skipped.
    for (int i = 0; i < 150; ++i) {
        GtSearchEntry e = {};
        snprintf(e.address, sizeof e.address, "127.0.0.%d", i % 250 + 1);
        if (i % 10 != 3)
            snprintf(e.mac, sizeof e.mac, "02:00:00:00:00:%02x", i);
        e.port = 30000 + i;
        F().searchEntries.push_back(e);
    }
    // The extra slot past SEARCH_DEVICE_MAX stays zeroed, so the test can prove the adapter wrote
    // no more than the cap.
    std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
    memset(out.data(), 0, out.size() * sizeof out[0]);
    int count = 0;
    QVERIFY(m_sdk->SearchDevice(out.data(), &count));
    QCOMPARE(count, 100);
    for (int i = 0; i < count; ++i) {
        QVERIFY(out[i].szMac[0] != '\0');
        // 7 is the factory number given to InitSDK in init.
        QCOMPARE(out[i].devcFac, 7u);
        QCOMPARE(QByteArray(out[i].szUserName), QByteArray(CPelmarkSdk::DefaultUserName()));
        QCOMPARE(strlen(CPelmarkSdk::DefaultUserName()), size_t(5));
    }
    // Output index 3 holds vendor entry 4, because entry 3 had no MAC, so its port is 30004.
    QCOMPARE(out[3].dwPort, 30004u); // entry 3 had no MAC
    QCOMPARE(out[SEARCH_DEVICE_MAX].szDevIP[0], '\0');
}

void TestPelmarkSdk::searchDeviceWithoutAnswerFails()
{
    // With a search result of 0 the vendor finds nothing. SearchDevice then fails and resets the
    // count from 5 to 0.
    F().searchResult = 0;
    VG_SEARCH_DEVICE_INFO out[1] = {};
    int count = 5;
    QVERIFY(!m_sdk->SearchDevice(out, &count));
    QCOMPARE(count, 0);
}

void TestPelmarkSdk::playbackHandlesAreVendorPlusOne_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("file") << 0;
    QTest::newRow("time") << 1;
}

void TestPelmarkSdk::playbackHandlesAreVendorPlusOne()
{
    QFETCH(int, kind);
    // Vendor handle 0 is valid, so the adapter returns it plus one (1) and must pass 0, not 1,
    // back to the vendor when stopping.
    F().playResult = 0; // a valid vendor handle
    VG_Record_File_Info file = {};
    file.dwFileSize = 1000;
    const int handle = kind == 0 ? m_sdk->PlaybackByRecordFile(m_login, &file, nullptr, nullptr, nullptr)
                                 : m_sdk->PlaybackByTime(m_login, 0, 1000, 1100, nullptr, nullptr, nullptr);
    QCOMPARE(handle, 1);
    QVERIFY(m_sdk->PausePlayback(handle, true));
    QVERIFY(m_sdk->StopPlayback(handle));
    QCOMPARE(F().lastStopped.load(), 0);
    // The first stop forgets the handle, so a second stop of the same handle fails.
    QVERIFY(!m_sdk->StopPlayback(handle));
}

void TestPelmarkSdk::failedStartsReturnZero()
{
    // A vendor result of -1 makes each start return 0, the adapter's failure value, for playback
    // and for download alike.
    F().playResult = -1;
    VG_Record_File_Info file = {};
    QCOMPARE(m_sdk->PlaybackByRecordFile(m_login, &file, nullptr, nullptr, nullptr), 0);
    QCOMPARE(m_sdk->PlaybackByTime(m_login, 0, 1000, 1100, nullptr, nullptr, nullptr), 0);
    QCOMPARE(m_sdk->DownLoadByRecordFile(m_login, &file, "x", nullptr, nullptr), 0);
    F().playResult = 4;
    // The vendor would succeed here, but 3999 is no login of this adapter, so the start is refused
    // before it reaches the vendor.
    QCOMPARE(m_sdk->PlaybackByRecordFile(3999, &file, nullptr, nullptr, nullptr), 0);
    // A failed vendor login with GT_ERR_LOCKED must come back as error -11303, with 0 as the login
    // handle.
    F().loginResult = -3;
    F().lastError = GT_ERR_LOCKED;
    LoginResultBlock info = {};
    int error = 32;
    QCOMPARE(m_sdk->LoginDevice("127.0.0.1", 1, "admin", "pw", &info, &error), 0);
    QCOMPARE(error, -11303);
}

void TestPelmarkSdk::speedStepsFollowTheLevels()
{
    // Vendor handle 8 becomes adapter handle 9.
    F().playResult = 8;
    const int handle = m_sdk->PlaybackByTime(m_login, 0, 1000, 1100, nullptr, nullptr, nullptr);
    QCOMPARE(handle, 9);
    // Each vendor fast or slow call moves the speed by one step, so each count is the number of
    // steps between the old level and the new one. For example, twice as fast down to a quarter is
    // three slow calls, and a later return to normal takes three fast calls, bringing fastCalls
    // from 1 to 4.
    QVERIFY(m_sdk->PlaybackControl(handle, 1, 1));
    QCOMPARE(F().fastCalls.load(), 1); // normal to twice as fast
    QVERIFY(m_sdk->PlaybackControl(handle, 1, 1));
    QCOMPARE(F().fastCalls.load(), 1); // the same speed again: nothing
    QVERIFY(m_sdk->PlaybackControl(handle, 0, 2));
    QCOMPARE(F().slowCalls.load(), 3); // twice as fast to a quarter
    QVERIFY(m_sdk->PlaybackControl(handle, 0, 3));
    QCOMPARE(F().slowCalls.load(), 4); // a quarter to an eighth: slower, never faster
    QVERIFY(m_sdk->PlaybackControl(handle, 1, 0));
    QCOMPARE(F().fastCalls.load(), 4);
    // 123 is no playback handle, so the control call fails.
    QVERIFY(!m_sdk->PlaybackControl(123, 1, 1));
}

void TestPelmarkSdk::seekGivesPerMilleOfTheRecording()
{
    F().playResult = 2;
    VG_Record_File_Info file = {};
    // A file playback seeks by byte position: 500 of 2000 bytes is 500 * 1000 / 2000 = 250 per
    // mille. The -1 marks the argument that is not used.
    file.dwFileSize = 2000;
    const int fileHandle = m_sdk->PlaybackByRecordFile(m_login, &file, nullptr, nullptr, nullptr);
    QVERIFY(m_sdk->SeekPlayBack(fileHandle, -1, 500));
    QCOMPARE(F().lastSeek.load(), 250);
    F().playResult = 3;
    // A time playback seeks by time: 1150 within 1000..1200 is (1150 - 1000) * 1000 / 200 = 750
    // per mille. A time past the end, like 5000, is held at 1000.
    const int timeHandle = m_sdk->PlaybackByTime(m_login, 0, 1000, 1200, nullptr, nullptr, nullptr);
    QVERIFY(m_sdk->SeekPlayBack(timeHandle, 1150, -1));
    QCOMPARE(F().lastSeek.load(), 750);
    QVERIFY(m_sdk->SeekPlayBack(timeHandle, 5000, -1));
    QCOMPARE(F().lastSeek.load(), 1000);
}

void TestPelmarkSdk::everyDownloadIsPolled()
{
    // A 1 ms poll makes progress arrive quickly. The interval is static and shared, so it is set
    // back to 20 at the end.
    CPelmarkSdk::s_progressIntervalMs = 1;
    VG_Record_File_Info file = {};
    Progress progress[2];
    int handles[2] = {};
    for (int i = 0; i < 2; ++i) {
        F().playResult = 10 + i;
        handles[i] = m_sdk->DownLoadByRecordFile(m_login, &file, "x", &Progress::OnPos, &progress[i]);
        // Vendor handles 10 and 11 become adapter handles 11 and 12.
        QCOMPARE(handles[i], 11 + i);
    }
    for (int i = 0; i < 2; ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(progress[i].ends.load(), 1, 60000);
        std::lock_guard<std::mutex> lock(progress[i].mutex);
        // Each download's callback must only ever see its own handle, which shows the adapter
        // polls every download separately.
        for (int h : progress[i].handles)
            QCOMPARE(h, handles[i]);
    }
    QVERIFY(m_sdk->StopDownLoad(handles[0]));
    QVERIFY(m_sdk->StopDownLoad(handles[1]));
    // A download handle already stopped by StopDownLoad is not accepted by StopPlayback either.
    QVERIFY(!m_sdk->StopPlayback(handles[1]));
    CPelmarkSdk::s_progressIntervalMs = 20;
}

void TestPelmarkSdk::fullIdTableClosesTheStream()
{
    int error = -1;
    // The loop starts at 1 because the login from init holds id 3000, so the streams get 3001 up
    // to the last slot.
    for (int i = 1; i < CPelmarkIdTable::SLOT_COUNT; ++i) {
        F().openStreamResult = 100 + i;
        QCOMPARE(m_sdk->StartRealPlay(m_login, 0, 1, 0, nullptr, nullptr, &error), 3000 + i);
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^freeport error"));
    F().openStreamResult = 5000;
    // The vendor opens stream 5000, but no adapter id is free, so the adapter closes that vendor
    // stream once and returns 0.
    QCOMPARE(m_sdk->StartRealPlay(m_login, 0, 1, 0, nullptr, nullptr, &error), 0);
    QCOMPARE(F().closeStreamCalls.load(), 1);
    // Stopping the stream that holds id 3500 frees that id, so the next stream receives it.
    QVERIFY(m_sdk->StopRealPlay(3500));
    F().openStreamResult = 5001;
    QCOMPARE(m_sdk->StartRealPlay(m_login, 0, 1, 0, nullptr, nullptr, &error), 3500);
}

QTEST_GUILESS_MAIN(TestPelmarkSdk)
#include "TestPelmarkSdk.moc"
