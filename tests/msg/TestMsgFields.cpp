// Every named field is the slot the message catalogue gives it: the names are a view of the same
// bytes, so a module and a page that use them agree with any sender that fills the slots by number.
#include <QtTest>

#include "msg/AlarmMsgFields.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LoginMsgFields.h"
#include "msg/MsgParam.h"
#include "msg/NotifyMsgFields.h"
#include "msg/PlaybackMsgFields.h"
#include "msg/TalkMsgFields.h"

using Field = intptr_t &(*)(Inner_Msg_t &);
using ConstField = const intptr_t &(*)(const Inner_Msg_t &);
// Both function-pointer types must be known to Qt's meta-type system before QTest::addColumn and
// QFETCH can carry them as row data.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(ConstField)

#define FIELD(ns, name, slot)                                                                                         \
    QTest::newRow(#ns "::" #name) << Field([](Inner_Msg_t &m) -> intptr_t & { return ns::name(m); })                  \
                                  << ConstField([](const Inner_Msg_t &m) -> const intptr_t & { return ns::name(m); }) \
                                  << (slot)

class TestMsgFields : public QObject
{
    Q_OBJECT

private slots:
    // One row per named accessor: a mutable and a const view built from the same name, and the
    // slot index it must map to. The captureless lambdas convert to plain function pointers, so
    // each row holds only addresses.
    void fieldIsItsSlot_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<ConstField>("constField");
        // The slot is an index into Inner_Msg_t::param, checked against every entry of it in the
        // test.
        QTest::addColumn<int>("slot");
        // AlarmMsgFields.h
        FIELD(AlarmNotify, channel, 0);
        FIELD(AlarmNotify, alarmType, 1);
        FIELD(AlarmNotify, start, 2);
        // Many messages place the device in slot 6, whatever they keep in the slots before it.
        FIELD(AlarmNotify, device, 6);
        FIELD(AlarmNotify, time, 7);
        // AlarmLinkNotify names only slots 0 and 2; slot 1 has no name in this table, and the test
        // proves only the two named ones.
        FIELD(AlarmLinkNotify, recordKey, 0);
        FIELD(AlarmLinkNotify, start, 2);
        FIELD(LogRecordNotify, channel, 0);
        FIELD(LogRecordNotify, logType, 1);
        FIELD(LogRecordNotify, device, 6);
        FIELD(LogRecordNotify, time, 7);
        FIELD(LogRecordNotify, alarmRecord, 8);
        // ConfigureMsgFields.h
        FIELD(PtzPreset, channel, 0);
        FIELD(PtzPreset, speed, 1);
        FIELD(PtzPreset, dwellTime, 2);
        FIELD(PtzPreset, device, 6);
        FIELD(PtzPreset, preset, 7);
        FIELD(PtzTour, channel, 0);
        FIELD(PtzTour, tour, 1);
        FIELD(PtzTour, preset, 2);
        FIELD(PtzTour, device, 6);
        FIELD(PtzTour, dwell, 7);
        FIELD(PtzTour, speed, 8);
        FIELD(PtzTour, position, 9);
        FIELD(PtzControl, channel, 0);
        FIELD(PtzControl, command, 1);
        FIELD(PtzControl, speed, 2);
        // speed and number both name slot 2, so they are two views of one integer: writing either
        // changes what the other reads. The test holds that for each such pair.
        FIELD(PtzControl, number, 2);
        FIELD(PtzControl, device, 6);
        FIELD(PtzControl, stop, 8);
        // value2 comes first at slot 0 and value at slot 5; the names do not follow slot order.
        FIELD(CfgDevice, value2, 0);
        FIELD(CfgDevice, channel, 1);
        FIELD(CfgDevice, buffer, 4);
        FIELD(CfgDevice, value, 5);
        FIELD(CfgDevice, device, 6);
        FIELD(CfgDevice, command, 7);
        FIELD(CfgDigiTour, table, 4);
        FIELD(CfgDigiTour, device, 6);
        FIELD(CfgDigiTour, channel, 7);
        // The target and source pairs sit in slots 6 to 9, leaving 0 to 5 unnamed.
        FIELD(CfgChannelSource, targetDevice, 6);
        FIELD(CfgChannelSource, targetChannel, 7);
        FIELD(CfgChannelSource, sourceDevice, 8);
        FIELD(CfgChannelSource, sourceChannel, 9);
        FIELD(CfgScreenDiv, single, 0);
        FIELD(CfgScreenDiv, channel, 1);
        // channel and mode share slot 1.
        FIELD(CfgScreenDiv, mode, 1);
        FIELD(CfgScreenDiv, device, 6);
        FIELD(CfgIoControl, on, 0);
        FIELD(CfgIoControl, output, 1);
        FIELD(CfgIoControl, device, 6);
        FIELD(CfgIoControl, outputType, 7);
        FIELD(MouseClick, x, 0);
        FIELD(MouseClick, y, 1);
        FIELD(MouseClick, mouseType, 2);
        FIELD(MouseClick, downUp, 3);
        FIELD(MouseClick, device, 6);
        FIELD(UpgradeRequest, callback, 4);
        FIELD(UpgradeRequest, device, 6);
        FIELD(UpgradeRequest, user, 7);
        FIELD(DeviceSearch, searchCount, 0);
        FIELD(DeviceSearch, adapter, 1);
        // LiveMsgFields.h
        FIELD(LiveChannel, channel, 0);
        FIELD(LiveChannel, value, 1);
        FIELD(LiveChannel, device, 6);
        FIELD(LiveOpen, channel, 0);
        FIELD(LiveOpen, streamType, 1);
        FIELD(LiveOpen, windowKind, 2);
        FIELD(LiveOpen, captureType, 3);
        FIELD(LiveOpen, window, 4);
        FIELD(LiveOpen, windowHandle, 5);
        FIELD(LiveOpen, device, 6);
        FIELD(LiveOpen, snapshot, 7);
        FIELD(LiveOpen, windowId, 8);
        FIELD(LiveOpen, openParam, 9);
        // Slot 10 is the highest index named anywhere in this table, so INNER_MSG_PARAM_COUNT must
        // exceed 10 for the loop and the address check to reach it.
        FIELD(LiveOpen, drawBack, 10);
        FIELD(LiveClose, channel, 0);
        FIELD(LiveClose, windowId, 1);
        FIELD(LiveClose, stopRecord, 2);
        // stopRecord and popupIndex share slot 2.
        FIELD(LiveClose, popupIndex, 2);
        FIELD(LiveClose, windowKind, 3);
        FIELD(LiveClose, window, 4);
        FIELD(LiveClose, windowHandle, 5);
        FIELD(LiveClose, device, 6);
        FIELD(LiveCloseDevice, logout, 0);
        FIELD(LiveCloseDevice, devFac, 1);
        FIELD(LiveCloseDevice, device, 6);
        FIELD(LiveCloseDevice, loginHandle, 7);
        // Eight paired fields fill slots 0 to 7, so here slot 6 holds windowIdA rather than a
        // device.
        FIELD(LiveSwap, deviceA, 0);
        FIELD(LiveSwap, deviceB, 1);
        FIELD(LiveSwap, channelA, 2);
        FIELD(LiveSwap, channelB, 3);
        FIELD(LiveSwap, windowA, 4);
        FIELD(LiveSwap, windowB, 5);
        FIELD(LiveSwap, windowIdA, 6);
        FIELD(LiveSwap, windowIdB, 7);
        FIELD(LiveRecord, channel, 0);
        FIELD(LiveRecord, format, 1);
        FIELD(LiveRecord, device, 6);
        FIELD(LiveSwitchStream, channel, 0);
        FIELD(LiveSwitchStream, windowId, 1);
        FIELD(LiveSwitchStream, device, 6);
        FIELD(LiveSnapshot, channel, 0);
        FIELD(LiveSnapshot, captureType, 1);
        FIELD(LiveSnapshot, windowKind, 2);
        FIELD(LiveSnapshot, device, 6);
        FIELD(LiveSnapshot, pictureFormat, 7);
        FIELD(LiveSound, channel, 0);
        FIELD(LiveSound, deviceAudio, 1);
        FIELD(LiveSound, device, 6);
        FIELD(LiveColor, channel, 0);
        FIELD(LiveColor, brightness, 1);
        FIELD(LiveColor, contrast, 2);
        FIELD(LiveColor, saturation, 3);
        FIELD(LiveColor, device, 6);
        FIELD(LiveColor, hue, 7);
        FIELD(LiveVolume, channel, 0);
        FIELD(LiveVolume, level, 1);
        FIELD(LiveVolume, device, 6);
        FIELD(LiveRegion, channel, 0);
        FIELD(LiveRegion, streamType, 1);
        FIELD(LiveRegion, showRegion, 2);
        FIELD(LiveRegion, window, 4);
        FIELD(LiveRegion, device, 6);
        FIELD(LiveRegion, windowIndex, 8);
        // windowIndex and windowId share slot 8.
        FIELD(LiveRegion, windowId, 8);
        FIELD(LiveRegion, page, 9);
        FIELD(ReplayStart, channel, 0);
        FIELD(ReplayStart, reserved, 1);
        FIELD(ReplayStart, fileCount, 2);
        FIELD(ReplayStart, recordType, 3);
        FIELD(ReplayStart, window, 4);
        FIELD(ReplayStart, windowHandle, 5);
        FIELD(ReplayStart, device, 6);
        FIELD(ReplayStart, windowId, 8);
        FIELD(ReplayPause, channel, 0);
        FIELD(ReplayPause, pause, 1);
        FIELD(ReplayPause, device, 6);
        FIELD(ReplaySeek, channel, 0);
        FIELD(ReplaySeek, position, 1);
        FIELD(ReplaySeek, device, 6);
        FIELD(StreamHandover, channel, 0);
        FIELD(StreamHandover, code, 1);
        FIELD(StreamHandover, handle, 3);
        FIELD(StreamHandover, device, 6);
        FIELD(OpenResultNotify, channel, 0);
        FIELD(OpenResultNotify, result, 1);
        FIELD(OpenResultNotify, windowId, 3);
        FIELD(OpenResultNotify, device, 6);
        FIELD(OpenResultNotify, windowKind, 7);
        FIELD(StreamNotify, closed, 0);
        FIELD(StreamNotify, code, 1);
        FIELD(StreamNotify, device, 6);
        FIELD(StreamNotify, channel, 7);
        FIELD(StreamNotify, source, 8);
        FIELD(RecordFileNotify, channel, 0);
        FIELD(RecordFileNotify, reason, 1);
        FIELD(RecordFileNotify, device, 6);
        FIELD(RecordFileNotify, start, 7);
        FIELD(RecordFileNotify, end, 8);
        FIELD(SnapshotNotify, channel, 0);
        FIELD(SnapshotNotify, captureType, 1);
        FIELD(SnapshotNotify, device, 6);
        FIELD(SnapshotNotify, time, 7);
        FIELD(ReplayNotify, channel, 0);
        FIELD(ReplayNotify, value, 1);
        FIELD(ReplayNotify, device, 6);
        FIELD(ReplayNotify, time, 7);
        // LoginMsgFields.h
        FIELD(LoginRequest, tourWindow, 0);
        FIELD(LoginRequest, device, 6);
        FIELD(LogoutRequest, mode, 1);
        FIELD(LogoutRequest, device, 6);
        FIELD(LogoutRequest, loginHandle, 7);
        FIELD(CloudShare, shareType, 0);
        // CloudStateQuery, CloudResultNotify and OlvarLoginNotify begin at slot 6 with something
        // other than a device there.
        FIELD(CloudStateQuery, loginDevices, 6);
        FIELD(DisconnectNotify, device, 6);
        FIELD(DisconnectNotify, lostHandle, 7);
        FIELD(CloudResultNotify, result, 6);
        FIELD(OlvarLoginNotify, loggedIn, 6);
        FIELD(OlvarLoginNotify, loginResult, 7);
        // NotifyMsgFields.h
        FIELD(DecodePasswordNotify, port, 0);
        FIELD(DecodePasswordNotify, state, 6);
        // PlaybackMsgFields.h
        FIELD(PbQuery, queryId, 0);
        // Every Pb request here except PbQuery begins with session at 0 and mode at 1.
        FIELD(PbStart, session, 0);
        FIELD(PbStart, mode, 1);
        FIELD(PbStart, syncFollower, 2);
        FIELD(PbStart, byTimeSpan, 6);
        FIELD(PbStop, session, 0);
        FIELD(PbStop, mode, 1);
        FIELD(PbStop, reserved, 3);
        FIELD(PbStop, final, 6);
        FIELD(PbStop, window, 8);
        FIELD(PbPause, session, 0);
        FIELD(PbPause, mode, 1);
        FIELD(PbPause, reserved, 3);
        FIELD(PbPause, pause, 6);
        FIELD(PbPause, window, 8);
        FIELD(PbSeek, session, 0);
        FIELD(PbSeek, mode, 1);
        FIELD(PbSeek, reserved, 3);
        FIELD(PbSeek, restart, 6);
        FIELD(PbSeek, position, 7);
        FIELD(PbSeek, window, 8);
        FIELD(PbSpeed, session, 0);
        FIELD(PbSpeed, mode, 1);
        FIELD(PbSpeed, direction, 2);
        FIELD(PbSpeed, level, 7);
        // The notification keeps mode at 1 but moves session to slot 6 and puts event at 0.
        FIELD(PlaybackNotify, event, 0);
        FIELD(PlaybackNotify, mode, 1);
        FIELD(PlaybackNotify, session, 6);
        FIELD(PlaybackNotify, value, 7);
        FIELD(PlaybackNotify, total, 8);
        // TalkMsgFields.h
        FIELD(TalkRequest, audioType, 0);
        FIELD(TalkRequest, device, 6);
        // MsgParam.h
        FIELD(DeviceMsg, channel, 0);
        FIELD(DeviceMsg, device, 6);
    }

    // Writes a value through the mutable accessor, then checks that it landed in exactly the
    // expected slot and nowhere else, that the const accessor is the same storage, and that the
    // header fields are untouched.
    void fieldIsItsSlot()
    {
        QFETCH(Field, field);
        QFETCH(ConstField, constField);
        QFETCH(int, slot);
        // The checks below assume a freshly made record has every param, msgId and parkKey at
        // zero; a write to the wrong place then shows as a nonzero entry.
        Inner_Msg_t msg;
        // Adding the slot makes the expected value depend on the index: for slot 6 the write
        // stores 0x5A60, and the loop expects 0x5A60 at param[6] and zero at every other index.
        field(msg) = 0x5A5A + slot;
        for (int i = 0; i < INNER_MSG_PARAM_COUNT; ++i)
            QCOMPARE(msg.param[i], intptr_t(i == slot ? 0x5A5A + slot : 0));
        const Inner_Msg_t &read = msg;
        // Comparing addresses rather than values shows the const accessor returns a reference into
        // param itself, not a copy, and at the same index as the mutable one.
        QCOMPARE(&constField(read), &msg.param[slot]);
        // The rest of the record stays as it was.
        QCOMPARE(msg.msgId, 0);
        QCOMPARE(msg.parkKey, 0);
    }
};

// No QApplication is made: the test touches only plain structs and needs no event loop.
QTEST_APPLESS_MAIN(TestMsgFields)
#include "TestMsgFields.moc"
