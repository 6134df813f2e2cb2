// The alarm-link configuration in memory: keys and their order, replacement, copies, policies
// and their cursor.
#include <QtTest>
#include <memory>

#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CAlarmLinkSet.h"

namespace {
// Only device, channel and window are set; channel and window are cut to 16 bits, and every other
// field keeps its default.
AlarmLinkPolicy policy(uint32_t dev, int channel, int window = 0)
{
    AlarmLinkPolicy p;
    p.DevID = dev;
    p.Channel = static_cast<int16_t>(channel);
    p.window = static_cast<int16_t>(window);
    return p;
}

// Walks with the configuration's own cursor, whose GetNextDevice returns null after the last
// record; the keys show the order the cursor visits.
QStringList walk(CAlarmLinkConfig &config)
{
    QStringList keys;
    for (CAlarmLinkDevice *d = config.GetFirstDevice(); d; d = config.GetNextDevice())
        keys << QString::fromStdString(
            CAlarmLinkConfig::DeviceKey(int(d->GetDevID()), d->GetChannel(), d->GetChannelType()));
    return keys;
}
} // namespace

class TestAlarmLinkModel : public QObject
{
    Q_OBJECT

private slots:
    void keyIsUnsignedDeviceAndSignedChannel()
    {
        // The device prints as unsigned, so -1 becomes 4294967295, while the channel prints as
        // signed -1; the channel type is part of the key.
        QCOMPARE(CAlarmLinkConfig::DeviceKey(-1, -1, 0), std::string("4294967295:-1:0"));
        CAlarmLinkConfig config;
        config.AddDevice(-1, -1, 0);
        QVERIFY(config.HasDevice(-1, -1, 0));
        QVERIFY(config.FindDevice(-1, -1, 0));
        QCOMPARE(config.FindDevice(-1, -1, 0)->GetDevID(), 4294967295u);
        QVERIFY(!config.FindDevice(-1, -1, 1));
    }

    void walkFollowsKeyText()
    {
        CAlarmLinkConfig config;
        config.AddDevice(9, 1, 0);
        config.AddDevice(10, 1, 0);
        config.AddDevice(2, 0, 2);
        // The order is that of the key text, not of the numbers: '1' < '2' < '9', so "10:1:0"
        // comes first.
        QCOMPARE(walk(config), (QStringList{"10:1:0", "2:0:2", "9:1:0"}));
    }

    void removingTheRecordUnderTheCursorEndsTheWalk()
    {
        CAlarmLinkConfig config;
        config.AddDevice(1, 0, 0);
        config.AddDevice(2, 0, 0);
        config.AddDevice(3, 0, 0);
        QVERIFY(config.GetFirstDevice());
        CAlarmLinkDevice *second = config.GetNextDevice();
        QCOMPARE(second->GetDevID(), 2u);
        QCOMPARE(config.RemoveDevice(2, 0, 0), 0);
        // After the record under the cursor is removed, the cursor yields nothing more, although
        // device 3 remains.
        QVERIFY(!config.GetNextDevice());
        QCOMPARE(config.RemoveDevice(2, 0, 0), -1);
        QCOMPARE(walk(config), (QStringList{"1:0:0", "3:0:0"}));
    }

    void addingAnExistingKeyReplacesTheRecord()
    {
        CAlarmLinkConfig config;
        config.AddDevice(4, 1, 0)->AddEvent(1)->Open = 1;
        // AddDevice on a key that is already held returns a new record without the old events, and
        // the count stays at 1.
        CAlarmLinkDevice *fresh = config.AddDevice(4, 1, 0);
        QCOMPARE(config.FindDevice(4, 1, 0), fresh);
        QVERIFY(!fresh->FindEvent(1));
        QCOMPARE(config.DeviceCount(), 1);
    }

    void setsAreKeptPerType()
    {
        CAlarmLinkConfig config;
        config.AddSet(3)->Enable = 1;
        // Adding a set of an existing type gives a fresh set, with Enable back at 0.
        QCOMPARE(config.AddSet(3)->Enable, int16_t(0));
        QVERIFY(config.FindSet(3));
        QCOMPARE(config.RemoveSet(3), 0);
        QCOMPARE(config.RemoveSet(3), -1);
        QVERIFY(!config.FindSet(3));
    }

    void newEventAndPolicyDefaults()
    {
        CAlarmLinkEvent event(1);
        QCOMPARE(event.TimeBefore, int16_t(10));
        QCOMPARE(event.TimeAfter, int16_t(60));
        QCOMPARE(event.WndCount, 4);
        // Every flag of a new event starts at 0.
        QCOMPARE(event.Open + event.Emap + event.Capture + event.Sound + event.AlarmRecord, 0);
        for (const auto &day : event.Schedule)
            for (const DefencePeriod &p : day)
                QVERIFY(p.IsEmpty());
        QVERIFY(event.IsPolicyListEmpty());
        QCOMPARE(AlarmLinkPolicy().Stream, 2);
    }

    void resetScheduleArmsEveryDayOnce()
    {
        CAlarmLinkEvent event(1);
        // Slot 4 of day 3 is changed first, so the reset must clear more than slot 0.
        event.Schedule[3][4].EndHour = 5;
        event.ResetSchedule();
        for (const auto &day : event.Schedule) {
            const DefencePeriod &first = day[0];
            QCOMPARE(first.BeginSeconds(), int64_t(0));
            // 23:59:59 is 86399 seconds from midnight.
            QCOMPARE(first.EndSeconds(), int64_t(23 * 3600 + 59 * 60 + 59));
            for (int slot = 1; slot < DEFENCE_PERIODS_PER_DAY; ++slot) {
                const DefencePeriod &p = day[slot];
                // A zero sum of begin and end is taken as a cleared slot.
                QCOMPARE(p.BeginSeconds() + p.EndSeconds(), int64_t(0));
            }
        }
    }

    void deviceCopyKeepsItsOwnChannelType()
    {
        CAlarmLinkDevice source(7, 2, 0);
        source.AddEvent(1)->Open = 1;
        CAlarmLinkDevice target(1, 0, 1);
        // CopyFrom takes the device, the channel and the events, but the target keeps its own
        // channel type 1; the events are new objects.
        QCOMPARE(target.CopyFrom(&source), 0);
        QCOMPARE(target.GetDevID(), 7u);
        QCOMPARE(target.GetChannel(), 2);
        QCOMPARE(target.GetChannelType(), 1);
        QVERIFY(target.FindEvent(1) != source.FindEvent(1));
        QCOMPARE(target.FindEvent(1)->Open, int16_t(1));
        QCOMPARE(target.CopyFrom(nullptr), -1);
        std::unique_ptr<CAlarmLinkDevice> clone(source.Clone());
        // Clone, unlike CopyFrom, keeps the source's channel type 0.
        QCOMPARE(clone->GetChannelType(), 0);
    }

    void configCopyIsDeep()
    {
        CAlarmLinkConfig source;
        source.AddDevice(1, 0, 0)->AddEvent(3)->AddPolicy(policy(2, 5));
        source.AddSet(1)->Sound = 1;
        std::unique_ptr<CAlarmLinkConfig> copy(source.Clone());
        // The source changes after Clone, so the copy's policy and Sound must not follow them.
        source.FindDevice(1, 0, 0)->FindEvent(3)->ClearPolicies();
        source.FindSet(1)->Sound = 0;
        QVERIFY(copy->FindDevice(1, 0, 0)->FindEvent(3)->HasPolicy(2, 5));
        QCOMPARE(copy->FindSet(1)->Sound, int16_t(1));
        QCOMPARE(copy->CopyFrom(nullptr), -1);
    }

    void eventCopyTakesEverythingButTheCursor()
    {
        CAlarmLinkEvent source(8);
        source.Open = 1;
        source.Emap = 1;
        source.Capture = 1;
        source.Sound = 1;
        source.AlarmRecord = 1;
        source.TimeBefore = 3;
        source.TimeAfter = 120;
        source.WndCount = 9;
        source.Schedule[6][5].EndHour = 24;
        source.AddPolicy(policy(1, 1));
        // Each field is set to a value other than its default, so the clone's values show they
        // were copied.
        std::unique_ptr<CAlarmLinkEvent> clone(source.Clone());
        QCOMPARE(clone->GetType(), 8);
        QCOMPARE(clone->Open + clone->Emap + clone->Capture + clone->Sound + clone->AlarmRecord, 5);
        QCOMPARE(clone->TimeBefore, int16_t(3));
        QCOMPARE(clone->TimeAfter, int16_t(120));
        QCOMPARE(clone->WndCount, 9);
        QCOMPARE(clone->Schedule[6][5].EndHour, 24);
        QVERIFY(clone->HasPolicy(1, 1));
        QCOMPARE(source.CopyFrom(nullptr), -1);
    }

    void updateMovesThePolicyInPlace()
    {
        CAlarmLinkEvent event(1);
        event.AddPolicy(policy(1, 0));
        event.AddPolicy(policy(5, 2, 3));
        event.AddPolicy(policy(9, 9));
        AlarmLinkPolicy moved = policy(6, 2, 3);
        // The policy is found by its old device and channel, 5 and 2, and replaced where it
        // stands.
        QCOMPARE(event.UpdatePolicy(5, 2, moved), 0);
        AlarmLinkPolicy out;
        QCOMPARE(event.GetPolicy(5, 2, &out), -1);
        QCOMPARE(event.GetPolicy(6, 2, &out), 0);
        QCOMPARE(out.window, int16_t(3));
        // The second step of the walk meets device 6, so the updated policy kept the second place.
        QVERIFY(event.GetFirstPolicy(&out) == 0 && event.GetNextPolicy(&out) == 0);
        QCOMPARE(out.DevID, 6u);
        // Device 5 no longer holds that channel, so a second update finds nothing and returns -1.
        QCOMPARE(event.UpdatePolicy(5, 2, moved), -1);
        QCOMPARE(event.RemovePolicy(6, 2), 0);
        QCOMPARE(event.RemovePolicy(6, 2), -1);
    }

    void channelIsComparedAsSigned16Bits()
    {
        CAlarmLinkEvent event(1);
        event.AddPolicy(policy(1, -1));
        QVERIFY(event.HasPolicy(1, -1));
        // The channel is compared as a signed 16-bit value, and 65535 does not match the -1 that
        // was stored.
        QVERIFY(!event.HasPolicy(1, 65535));
    }

    void cursorEndsAndStaysEnded()
    {
        CAlarmLinkEvent event(1);
        AlarmLinkPolicy out;
        // On an empty list the walk returns -1 at once.
        QCOMPARE(event.GetFirstPolicy(&out), -1);
        event.AddPolicy(policy(1, 0));
        event.AddPolicy(policy(2, 0));
        QCOMPARE(event.GetFirstPolicy(&out), 0);
        QCOMPARE(event.GetNextPolicy(&out), 0);
        QCOMPARE(out.DevID, 2u);
        QCOMPARE(event.GetNextPolicy(&out), -1);
        // Once ended, the walk keeps returning -1 until GetFirstPolicy starts it again.
        QCOMPARE(event.GetNextPolicy(&out), -1);
        QCOMPARE(event.GetFirstPolicy(&out), 0);
        QCOMPARE(out.DevID, 1u);
        // Removing the policy under the cursor ends the walk.
        QCOMPARE(event.RemovePolicy(1, 0), 0);
        QCOMPARE(event.GetNextPolicy(&out), -1);
    }

    void windowAndDecoderUseOfOtherChannels()
    {
        CAlarmLinkEvent event(1);
        AlarmLinkPolicy p = policy(1, 0, 4);
        p.Decoder = 77;
        p.DecoderChanner = 2;
        event.AddPolicy(p);
        // The policy on channel 0 uses window 4, so the window counts as used when channel 1 of
        // the same device asks.
        QVERIFY(event.IsWindowUsed(1, 1, 4));
        QVERIFY(!event.IsWindowUsed(1, 0, 4)); // its own channel
        QVERIFY(!event.IsWindowUsed(1, 1, 5));
        // Decoder 77, channel 2 is used by device 1, channel 0, so it counts as used for a
        // different device, or for the same device and channel with another decoder channel.
        QVERIFY(event.IsDecoderUsed(2, 0, 77, 2));
        QVERIFY(!event.IsDecoderUsed(1, 0, 77, 2));
        QVERIFY(!event.IsDecoderUsed(2, 0, 77, 3));
    }
};

QTEST_GUILESS_MAIN(TestAlarmLinkModel)
#include "TestAlarmLinkModel.moc"
