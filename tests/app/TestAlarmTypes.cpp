// The alarm type table: each page's key, the list orders, the sources and the sound keys.
#include <QtTest>

#include "app/CAlarmTypes.h"

class TestAlarmTypes : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one alarm code's key on every page, its sound key and its source kind, and an
    // empty QByteArray means the code has no key there. Codes 14 and -1 lie outside the table and
    // must give empty keys and SOURCE_NONE.
    void keysOfEachPage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QByteArray>("eventCfg");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("sound");
        QTest::addColumn<int>("source");
        QTest::newRow("0") << 0 << QByteArray("Event.AlarmSensor") << QByteArray("Log.AlarmSensor")
                           << QByteArray("EventCfg.AlarmSensor") << QByteArray("Main.AlarmSensor")
                           << QByteArray("Alarm_Alarm") << int(CAlarmTypes::SOURCE_ALARM_INPUT);
        QTest::newRow("1") << 1 << QByteArray("Event.Motion") << QByteArray("Log.Motion")
                           << QByteArray("EventCfg.motion") << QByteArray("Main.Motion") << QByteArray("Alarm_Motion")
                           << int(CAlarmTypes::SOURCE_VIDEO_CHANNEL);
        // Keys are compared byte for byte, so the case, spaces and spellings in these rows are
        // exactly what the table must return.
        QTest::newRow("2") << 2 << QByteArray("Event.Shelter") << QByteArray("Log.Shelter")
                           << QByteArray("EventCfg.Shelter") << QByteArray("Main.Shleter")
                           << QByteArray("Alarm_Shelter") << int(CAlarmTypes::SOURCE_VIDEO_CHANNEL);
        QTest::newRow("3") << 3 << QByteArray("Event.Lost") << QByteArray("Log.Lost")
                           << QByteArray("EventCfg.Video lost") << QByteArray("Main.Video lost")
                           << QByteArray("Alarm_Lost") << int(CAlarmTypes::SOURCE_VIDEO_CHANNEL);
        QTest::newRow("4") << 4 << QByteArray("Event.DiskFul") << QByteArray("Log.DiskFul")
                           << QByteArray("EventCfg.DiskFull") << QByteArray("Main.DiskFull")
                           << QByteArray("Alarm_DiskFul") << int(CAlarmTypes::SOURCE_DEVICE);
        QTest::newRow("5") << 5 << QByteArray("Event.DiskError") << QByteArray("Log.DiskError")
                           << QByteArray("EventCfg.DiskError") << QByteArray("Main.DiskError")
                           << QByteArray("Alarm_DiskError") << int(CAlarmTypes::SOURCE_DEVICE);
        // Code 6 has event, log and sound keys but no Event CFG or settings key and no source, so
        // no configuration list can offer it.
        QTest::newRow("6") << 6 << QByteArray("Event.SoundDetect") << QByteArray("Log.SoundDetect") << QByteArray()
                           << QByteArray() << QByteArray("Alarm_SoundDetect") << int(CAlarmTypes::SOURCE_NONE);
        QTest::newRow("7") << 7 << QByteArray("Event.Disconnect") << QByteArray("Log.Disconnect")
                           << QByteArray("EventCfg.Disconnect") << QByteArray("Main.Disconnect")
                           << QByteArray("Alarm_Disconnect") << int(CAlarmTypes::SOURCE_DEVICE);
        QTest::newRow("8") << 8 << QByteArray("Event.Analyze") << QByteArray("Log.Analyze")
                           << QByteArray("EventCfg.Analyze") << QByteArray("Main.Analyze")
                           << QByteArray("Alarm_Analyze") << int(CAlarmTypes::SOURCE_VIDEO_CHANNEL);
        // Codes 9, 10 and 13 are partial: 9 has no key at all, 10 only a sound key, and 13 only
        // the log key Log.All.
        QTest::newRow("9") << 9 << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                           << int(CAlarmTypes::SOURCE_NONE);
        QTest::newRow("10") << 10 << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                            << QByteArray("Alarm_Sys") << int(CAlarmTypes::SOURCE_NONE);
        QTest::newRow("11") << 11 << QByteArray("Event.Face") << QByteArray("Log.Face") << QByteArray("EventCfg.Face")
                            << QByteArray("Main.Face") << QByteArray("Alarm_VideoFace")
                            << int(CAlarmTypes::SOURCE_VIDEO_CHANNEL);
        QTest::newRow("12") << 12 << QByteArray("Event.Human") << QByteArray("Log.Human")
                            << QByteArray("EventCfg.Human") << QByteArray("Main.Human")
                            << QByteArray("Alarm_VideoHuman") << int(CAlarmTypes::SOURCE_VIDEO_CHANNEL);
        QTest::newRow("13") << 13 << QByteArray() << QByteArray("Log.All") << QByteArray() << QByteArray()
                            << QByteArray() << int(CAlarmTypes::SOURCE_NONE);
        QTest::newRow("above") << 14 << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                               << int(CAlarmTypes::SOURCE_NONE);
        QTest::newRow("negative") << -1 << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                  << int(CAlarmTypes::SOURCE_NONE);
    }

    // Every key is wrapped in a QByteArray before comparing, so a null pointer and an empty string
    // both match an empty column, while any non-empty key for a code without one fails.
    void keysOfEachPage()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, event);
        QFETCH(QByteArray, log);
        QFETCH(QByteArray, eventCfg);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, sound);
        QFETCH(int, source);
        QCOMPARE(QByteArray(CAlarmTypes::EventKey(code)), event);
        QCOMPARE(QByteArray(CAlarmTypes::LogKey(code)), log);
        QCOMPARE(QByteArray(CAlarmTypes::EventCfgKey(code)), eventCfg);
        QCOMPARE(QByteArray(CAlarmTypes::SettingsKey(code)), settings);
        QCOMPARE(QByteArray(CAlarmTypes::SoundKey(code)), sound);
        QCOMPARE(CAlarmTypes::SourceOf(code), source);
        // A code without a key shows an empty text, never the key of another code.
        QCOMPARE(CAlarmTypes::EventText(code).isEmpty(), event.isEmpty());
    }

    // Lists are compared in order, so order is part of what is checked. The log filter puts 13
    // ahead of 0, and the settings list puts the video-channel codes before 0, 4, 5 and 7.
    void listOrders()
    {
        QCOMPARE(CAlarmTypes::LogFilterCodes(), (QList<int>{13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12}));
        QCOMPARE(CAlarmTypes::EventCfgCodes(CAlarmTypes::SOURCE_VIDEO_CHANNEL), (QList<int>{1, 2, 3, 8, 11, 12}));
        QCOMPARE(CAlarmTypes::EventCfgCodes(CAlarmTypes::SOURCE_ALARM_INPUT), QList<int>{0});
        QCOMPARE(CAlarmTypes::EventCfgCodes(CAlarmTypes::SOURCE_DEVICE), (QList<int>{4, 5, 7}));
        QCOMPARE(CAlarmTypes::EventCfgCodes(CAlarmTypes::SOURCE_NONE), QList<int>());
        // The settings list is the video-channel Event CFG list followed by the alarm-input one
        // and then the device one.
        QCOMPARE(CAlarmTypes::SettingsCodes(), (QList<int>{1, 2, 3, 8, 11, 12, 0, 4, 5, 7}));
        // Every code an Event CFG list offers is raised by that kind of source.
        for (int source : {0, 1, 2})
            for (int code : CAlarmTypes::EventCfgCodes(source))
                QCOMPARE(CAlarmTypes::SourceOf(code), source);
    }

    // The channel type per code is 1 for code 0, 2 for codes 4, 5 and 7, and 0 for the rest up to
    // 12. For example, code 4 looks up expected[4] and gets 2. The nonzero entries are the
    // alarm-input and device codes.
    void linkageChannelType_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("channelType");
        const int expected[] = {1, 0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 0, 0};
        // Each row is named after its code, so a failure shows which code broke.
        for (int code = 0; code < 13; ++code)
            QTest::newRow(QByteArray::number(code).constData()) << code << expected[code];
    }

    void linkageChannelType()
    {
        QFETCH(int, code);
        QFETCH(int, channelType);
        QCOMPARE(CAlarmTypes::LinkChannelType(code), channelType);
    }
};

// A QCoreApplication is enough here, because nothing in these tests makes widgets or pixmaps.
QTEST_GUILESS_MAIN(TestAlarmTypes)
#include "TestAlarmTypes.moc"
