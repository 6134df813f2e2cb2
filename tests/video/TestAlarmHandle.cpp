// The alarm-linkage thread: the linkage lookup, the weekly arming check and what it hands the
// GUI (notification 4 with an alarm pop-up record, notification 5 for the alarm log).
#include <QDateTime>
#include <QtTest>
#include <memory>

#include "app/CAppContext.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "video/CAlarmHandle.h"
#include "video/OneDeviceStore.h"

namespace {

// Local seconds since 1970 of a date and time.
int64_t localTime(int year, int month, int day, const QString &time)
{
    // Read in the machine's local zone, so each date keeps its weekday wherever the tests run:
    // 2024-01-07 is a Sunday, 2024-01-08 a Monday and 2024-01-13 a Saturday, the days the rows
    // below name.
    return QDateTime(QDate(year, month, day), QTime::fromString(time, QStringLiteral("hh:mm:ss"))).toSecsSinceEpoch();
}

// "day hh:mm:ss-hh:mm:ss" into the next slot of that day; `used` counts the slots filled per day.
void addPeriod(CAlarmLinkEvent &event, const QString &text, int (&used)[DEFENCE_DAYS])
{
    // Splitting at spaces, colons and hyphens yields seven parts: "0 08:00:10-08:30:45" becomes 0,
    // 08, 00, 10, 08, 30, 45, which are the day and then the begin and end hour, minute and
    // second.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[ :-]")));
    const int day = parts.at(0).toInt();
    // The slot index is read before it is bumped. The first period given for a day therefore lands
    // in slot 0, and a second one for that day lands in slot 1.
    event.Schedule[day][used[day]++] = {parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(),
                                        parts.at(4).toInt(), parts.at(5).toInt(), parts.at(6).toInt()};
}

// Pops the app context's GUI inbox until PopGuiMessage stops returning 0, keeping the order
// popped. Init and cleanup call it to throw away what an earlier test left.
QList<Inner_Msg_t> drainInbox()
{
    QList<Inner_Msg_t> out;
    Inner_Msg_t m;
    while (CAppContext::GetInstance()->PopGuiMessage(&m) == 0)
        out << m;
    return out;
}

QList<int> ids(const QList<Inner_Msg_t> &messages)
{
    QList<int> out;
    for (const Inner_Msg_t &m : messages)
        out << m.msgId;
    return out;
}

} // namespace

class TestAlarmHandle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_device = 0;
    // Sunday at 08:30, inside the period "0 08:00:00-09:00:00"; the linkage tests use it as the
    // alarm time.
    const int64_t m_sunday = localTime(2024, 1, 7, QStringLiteral("08:30:00"));

    // A linkage that is on and armed all week, stored for (device, channel, channelType).
    CAlarmLinkEvent *Link(int channel, int channelType, int alarmType)
    {
        // Finding the record first means a second call for the same device, channel and channel
        // type adds another event to that record rather than a second record, all between the lock
        // and unlock of the store's alarm links.
        CDataCenter *center = CDataCenter::GetInstance();
        center->LockAlarmLinks();
        CAlarmLinkDevice *record = center->GetAlarmLinkConfig()->FindDevice(m_device, channel, channelType);
        if (!record)
            record = center->GetAlarmLinkConfig()->AddDevice(m_device, channel, channelType);
        CAlarmLinkEvent *event = record->AddEvent(alarmType);
        event->ResetSchedule();
        event->Open = 1;
        center->UnlockAlarmLinks();
        return event;
    }

private slots:
    // The previous store is released first, so every test starts with only the one device.
    // m_bAcceptAll goes back to false because some rows of alarmWithoutFiredLinkage set it.
    void init()
    {
        CDataCenter::ReleaseInstance();
        m_device = LoadOneDeviceStore(m_dir.path());
        QVERIFY(m_device > 0);
        CAppContext::GetInstance()->m_bAcceptAll = false;
        drainInbox();
    }

    void cleanup()
    {
        // Pop-up records left in the app context by a fired alarm are cleared, so a later test's
        // TakeAlarmRecord cannot find them.
        CAppContext::GetInstance()->ClearAlarmRecords();
        drainInbox();
        CDataCenter::ReleaseInstance();
    }

    // The rows pin these rules: Sunday is day 0 and Saturday day 6, and a period holds both its
    // begin and its end second. A slot whose begin equals its end keeps a later slot of that day
    // from arming.
    void armedAtItsTime_data()
    {
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<qint64>("alarmTime");
        QTest::addColumn<bool>("armed");
        const QStringList sundayMorning{"0 08:00:00-09:00:00"};
        QTest::newRow("Sunday inside") << sundayMorning << qint64(m_sunday) << true;
        QTest::newRow("Monday, Sunday's period")
            << sundayMorning << qint64(localTime(2024, 1, 8, QStringLiteral("08:30:00"))) << false;
        QTest::newRow("Saturday is day 6")
            << QStringList{"6 12:00:00-13:00:00"} << qint64(localTime(2024, 1, 13, QStringLiteral("12:00:00"))) << true;
        const QStringList seconds{"0 08:00:10-08:30:45"};
        QTest::newRow("before the end") << seconds << qint64(localTime(2024, 1, 7, QStringLiteral("08:30:40"))) << true;
        QTest::newRow("at the end") << seconds << qint64(localTime(2024, 1, 7, QStringLiteral("08:30:45"))) << true;
        QTest::newRow("after the end") << seconds << qint64(localTime(2024, 1, 7, QStringLiteral("08:30:46"))) << false;
        QTest::newRow("at the begin") << seconds << qint64(localTime(2024, 1, 7, QStringLiteral("08:00:10"))) << true;
        QTest::newRow("behind an empty slot")
            << QStringList{"0 01:00:00-02:00:00", "0 03:00:00-04:00:00", "0 05:00:00-05:00:00", "0 08:00:00-09:00:00"}
            << qint64(m_sunday) << false;
        QTest::newRow("a later slot") << QStringList{"0 01:00:00-02:00:00", "0 08:00:00-09:00:00"} << qint64(m_sunday)
                                      << true;
        const QStringList wholeDay{"0 00:00:00-23:59:59"};
        QTest::newRow("whole day, last second")
            << wholeDay << qint64(localTime(2024, 1, 7, QStringLiteral("23:59:59"))) << true;
        QTest::newRow("whole day, midnight")
            << wholeDay << qint64(localTime(2024, 1, 7, QStringLiteral("00:00:00"))) << true;
        QTest::newRow("empty first slot")
            << QStringList{"0 00:00:00-00:00:00"} << qint64(localTime(2024, 1, 7, QStringLiteral("00:00:00"))) << false;
    }

    // IsArmed is called as a static on an event built on the stack, so neither the store nor a
    // handle takes part; used starts at zero so each day's periods fill from slot 0.
    void armedAtItsTime()
    {
        QFETCH(QStringList, periods);
        QFETCH(qint64, alarmTime);
        QFETCH(bool, armed);
        CAlarmLinkEvent event(1);
        int used[DEFENCE_DAYS] = {};
        for (const QString &p : periods)
            addPeriod(event, p, used);
        QCOMPARE(CAlarmHandle::IsArmed(event, alarmTime), armed);
    }

    // As the row names show, stored channel type 0 is a video channel, 1 an alarm input and 2 the
    // device. The last two rows store the linkage under the other type and expect nothing.
    void linkageIsLookedUpUnderTheChannelTypeOfTheAlarm_data()
    {
        QTest::addColumn<int>("alarmType");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("storedChannelType");
        QTest::addColumn<bool>("found");
        QTest::newRow("motion, video channel") << 1 << 2 << 0 << true;
        QTest::newRow("alarm input") << 0 << 1 << 1 << true;
        QTest::newRow("disk full, device") << 4 << 0 << 2 << true;
        QTest::newRow("disconnect, device") << 7 << 0 << 2 << true;
        QTest::newRow("face, video channel") << 11 << 3 << 0 << true;
        QTest::newRow("motion under the input's type") << 1 << 2 << 1 << false;
        QTest::newRow("alarm input under the video type") << 0 << 1 << 0 << false;
    }

    void linkageIsLookedUpUnderTheChannelTypeOfTheAlarm()
    {
        QFETCH(int, alarmType);
        QFETCH(int, channel);
        QFETCH(int, storedChannelType);
        QFETCH(bool, found);
        Link(channel, storedChannelType, alarmType);
        CAlarmHandle handle(false);
        handle.HandleAlarm(m_device, channel, alarmType, 1, m_sunday);
        // A found linkage sends the alarm-link notification and then the log record, in that
        // order, while a miss sends nothing at all.
        QCOMPARE(ids(drainInbox()), found ? (QList<int>{MSG_NTF_ALARM_LINK, MSG_NTF_LOG_RECORD}) : QList<int>());
    }

    void firedAlarmHandsACopyOfTheLinkageOver()
    {
        CAlarmLinkEvent *live = Link(2, 0, 3);
        live->Emap = 1;
        AlarmLinkPolicy policy;
        policy.DevID = 9;
        live->AddPolicy(policy);
        CAlarmHandle handle(false);
        Inner_Msg_t alarm;
        alarm.msgId = MSG_NTF_DEVICE_ALARM;
        alarm.kind = MSG_KIND_NOTIFY;
        AlarmNotify::channel(alarm) = 2;
        AlarmNotify::alarmType(alarm) = 3;
        AlarmNotify::start(alarm) = 1;
        AlarmNotify::device(alarm) = m_device;
        AlarmNotify::time(alarm) = intptr_t(m_sunday);
        handle.PushMessage(alarm);
        // ProcessOne handles one queued message in the calling thread and returns 0 when there was
        // one.
        QCOMPARE(handle.ProcessOne(), 0);
        QList<Inner_Msg_t> out = drainInbox();
        QCOMPARE(ids(out), (QList<int>{MSG_NTF_ALARM_LINK, MSG_NTF_LOG_RECORD}));
        const Inner_Msg_t link = out.at(0);
        QCOMPARE(link.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(AlarmLinkNotify::start(link), intptr_t(1));
        const Inner_Msg_t log = out.at(1);
        QCOMPARE(log.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(LogRecordNotify::channel(log), intptr_t(2));
        QCOMPARE(LogRecordNotify::logType(log), intptr_t(3));
        QCOMPARE(LogRecordNotify::device(log), intptr_t(m_device));
        QCOMPARE(LogRecordNotify::time(log), intptr_t(m_sunday)); // the alarm's own time
        QCOMPARE(LogRecordNotify::alarmRecord(log), intptr_t(1));

        AlarmPopupRecord record;
        // The notification's recordKey is the key under which the pop-up record was kept in the
        // app context.
        QCOMPARE(CAppContext::GetInstance()->TakeAlarmRecord(int(AlarmLinkNotify::recordKey(link)), &record), 0);
        QCOMPARE(record.key, int(AlarmLinkNotify::recordKey(link)));
        QCOMPARE(record.deviceId, m_device);
        QCOMPARE(record.channel, 2);
        QCOMPARE(record.alarmType, 3);
        QVERIFY(record.linkage);
        QVERIFY(record.linkage.get() != live);
        // Changing the stored linkage after the alarm leaves the record's Emap at 1 and its policy
        // list filled, so the record holds a copy made when the alarm fired.
        live->Emap = 0;
        QCOMPARE(record.linkage->Emap, int16_t(1));
        QVERIFY(!record.linkage->IsPolicyListEmpty());

        // The end goes the same way, and is not logged.
        AlarmNotify::start(alarm) = 0;
        handle.PushMessage(alarm);
        QCOMPARE(handle.ProcessOne(), 0);
        out = drainInbox();
        QCOMPARE(ids(out), QList<int>{MSG_NTF_ALARM_LINK});
        QCOMPARE(AlarmLinkNotify::start(out.at(0)), intptr_t(0));
    }

    void alarmWithoutFiredLinkage_data()
    {
        QTest::addColumn<int>("setup"); // 0 no linkage, 1 linkage off, 2 not armed
        QTest::addColumn<bool>("acceptAll");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("sent");
        const QList<int> logged{MSG_NTF_LOG_RECORD};
        // Each setup gets the same three rows: a start with all accepted is logged alone, a start
        // without that sends nothing, and an end sends nothing even with all accepted.
        for (int setup : {0, 1, 2}) {
            const QByteArray name = QByteArray::number(setup);
            QTest::newRow(name + " start, all accepted") << setup << true << 1 << logged;
            QTest::newRow(name + " start") << setup << false << 1 << QList<int>();
            QTest::newRow(name + " end, all accepted") << setup << true << 0 << QList<int>();
        }
    }

    void alarmWithoutFiredLinkage()
    {
        QFETCH(int, setup);
        QFETCH(bool, acceptAll);
        QFETCH(int, start);
        QFETCH(QList<int>, sent);
        if (setup > 0) {
            CAlarmLinkEvent *event = Link(0, 0, 1);
            if (setup == 1) {
                event->Open = 0;
            } else {
                // Setup 2 keeps Open at 1 and resets every slot of every day to a default
                // DefencePeriod, so only the schedule stops the alarm from firing.
                for (auto &day : event->Schedule)
                    for (DefencePeriod &p : day)
                        p = DefencePeriod();
            }
        }
        CAppContext::GetInstance()->m_bAcceptAll = acceptAll;
        CAlarmHandle handle(false);
        // Channel 0 and alarm type 1 match the linkage Link stored under channel type 0. In setups
        // 1 and 2 the lookup therefore finds it, and only its state decides.
        handle.HandleAlarm(m_device, 0, 1, start, m_sunday);
        QCOMPARE(ids(drainInbox()), sent);
    }

    void unknownDeviceIsDropped()
    {
        Link(0, 0, 1);
        CAppContext::GetInstance()->m_bAcceptAll = true;
        CAlarmHandle handle(false);
        // An id 100 past the only device matches no device. Even with all accepted and a linkage
        // stored for the real device, nothing is sent.
        handle.HandleAlarm(m_device + 100, 0, 1, 1, m_sunday);
        QCOMPARE(ids(drainInbox()), QList<int>());
    }

    void queueOfTheThread()
    {
        Link(0, 0, 1);
        CAlarmHandle handle(false);
        QCOMPARE(handle.ProcessOne(), -1);
        Inner_Msg_t other;
        other.msgId = MSG_NTF_OPEN_RESULT;
        OpenResultNotify::device(other) = m_device;
        handle.PushMessage(other);
        // A message other than a device alarm is still taken, giving 0, but sends nothing to the
        // GUI.
        QCOMPARE(handle.ProcessOne(), 0);
        QCOMPARE(ids(drainInbox()), QList<int>());
        Inner_Msg_t alarm;
        alarm.msgId = MSG_NTF_DEVICE_ALARM;
        AlarmNotify::alarmType(alarm) = 1;
        AlarmNotify::start(alarm) = 1;
        AlarmNotify::device(alarm) = m_device;
        AlarmNotify::time(alarm) = intptr_t(m_sunday);
        handle.PushMessage(alarm);
        QVERIFY(handle.Stop(-1)); // queued alarms are dropped
        QCOMPARE(handle.ProcessOne(), -1);

        // The process-wide thread handles what is pushed.
        CAlarmHandle::GetInstance()->PushMessage(alarm);
        CAlarmHandle::GetInstance()->PushMessage(alarm);
        QList<Inner_Msg_t> got;
        // Messages come from the instance's own thread over time, so each try appends what has
        // arrived. Two fired alarms give a link notification and a log record each, four in all.
        QTRY_VERIFY_WITH_TIMEOUT((got += drainInbox(), got.size() == 4), 30000);
        QVERIFY(CAlarmHandle::GetInstance()->Stop(-1));
        CAlarmHandle::ReleaseInstance();
    }
};

QTEST_GUILESS_MAIN(TestAlarmHandle)
#include "TestAlarmHandle.moc"
