// The Calvest adapter object fed as the vendor's threads feed it: discovery results and alarms.
#include "SDK/AdapterTestKit.h"
#include "SDK/Calvest/SDKCalvestConnect.h"

#include <QtTest>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Builds a discovery record as the vendor hands it over, with only the address and the port
// meaningful.
NvdcDiscoveryRecord Announcement(int port)
{
    NvdcDiscoveryRecord record;
    memset(&record, 'x', sizeof record); // the vendor's fields need not be terminated
    memcpy(record.address, "127.0.0.1", 10);
    // The port is the only field that differs between records, so the test uses it to tell devices
    // apart and to spot duplicates.
    record.port = static_cast<uint16_t>(port);
    return record;
}

} // namespace

class TestCalvestConnect : public QObject
{
    Q_OBJECT
private slots:
    // Announces more devices than the adapter keeps, each one twice and from several threads at
    // once, then checks what the adapter kept.
    void discoveryKeepsAHundredDevicesEachOnce()
    {
        SDKCalvestConnect connect;
        std::vector<std::thread> vendor;
        vendor.reserve(3);
        // Three threads announce 150 devices between them, each device twice.
        for (int t = 0; t < 3; ++t)
            vendor.emplace_back([&connect, t] {
                // Thread t takes every third port from 40000 + t. For example, thread 1 announces
                // 40001, 40004, …, 40148, which is 50 ports. The outer loop repeats the set, so
                // the three threads make 300 calls for 150 distinct ports.
                for (int repeat = 0; repeat < 2; ++repeat)
                    for (int i = t; i < 150; i += 3) {
                        NvdcDiscoveryRecord record = Announcement(40000 + i);
                        // The static entry gets the adapter through its last argument, as a vendor
                        // callback would.
                        SDKCalvestConnect::OnDiscovery(1, &record, &connect);
                    }
            });
        // All announcements must have arrived before the list is read.
        for (auto &t : vendor)
            t.join();
        // One entry more than the adapter may fill. Its port is set to 7 so any write past
        // SEARCH_DEVICE_MAX would show.
        std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
        out.back().dwPort = 7;
        // 150 distinct devices were announced, but the copy stops at SEARCH_DEVICE_MAX.
        QCOMPARE(connect.CopyFound(out.data()), int(SEARCH_DEVICE_MAX));
        QCOMPARE(out.back().dwPort, 7u); // nothing past the caller's room
        QSet<uint32_t> ports;
        for (int i = 0; i < SEARCH_DEVICE_MAX; ++i) {
            ports.insert(out[i].dwPort);
            QCOMPARE(QByteArray(out[i].szDevIP), QByteArray("127.0.0.1"));
            // The vendor's name and MAC are all 'x' with no terminator. Their lengths of 32 and 20
            // show that the adapter copies them with a bound and terminates them.
            QCOMPARE(strlen(out[i].szDevName), size_t(32));
            QCOMPARE(strlen(out[i].szMac), size_t(20));
            QCOMPARE(QByteArray(out[i].szPassWord), QByteArray("60798"));
            QCOMPARE(out[i].devcFac, 4u); // no InitSDK yet
        }
        // As many distinct ports as entries, so no device announced twice was kept twice.
        QCOMPARE(ports.size(), SEARCH_DEVICE_MAX);
    }

    // Alarms from devices that no one has logged in to still reach the program's alarm callback,
    // with the vendor's types turned into the program's.
    void alarmsOfNoLoginAreReportedAsTheProgramsTypes()
    {
        SDKCalvestConnect connect;
        kit::AlarmLog log;
        // The log's handler is registered as an untyped pointer, and the log itself is passed as
        // the user argument it gets back.
        connect.SetMessageCallback(MSG_CALLBACK_ALARM, reinterpret_cast<void *>(&kit::AlarmLog::OnAlarm), &log);
        // Two cameras behind one address, none of them logged in: login handle 0.
        auto alarm = [&](int port, int type, int state) {
            // The record is zeroed, so the address gets a terminated copy and every field not set
            // here is 0.
            NvdcAlarmRecord record = {};
            memcpy(record.address, "127.0.0.1", 10);
            record.port = static_cast<uint16_t>(port);
            record.alarmType = type;
            record.state = state;
            SDKCalvestConnect::OnAlarm(1, &record, &connect);
        };
        alarm(554, NVDC_ALARM_MOTION, 1);
        alarm(555, NVDC_ALARM_INPUT, 1);
        alarm(555, NVDC_ALARM_VIDEO_LOSS, 1); // not one the program hears of
        alarm(554, NVDC_ALARM_INPUT, 0);
        alarm(555, NVDC_ALARM_INPUT, 2); // only 1 is active
        // The expected state is a 32-byte block: 1 in the first byte when active, all zeros
        // otherwise.
        const QByteArray on = QByteArray("\1", 1) + QByteArray(31, '\0');
        const QByteArray off(32, '\0');
        // Five alarms give four messages. The video-loss alarm is dropped, and states 0 and 2 both
        // count as inactive.
        QCOMPARE(
            log.messages,
            (std::vector<std::pair<int, QByteArray>>{
                {ALARM_TYPE_MOTION, on}, {ALARM_TYPE_INPUT, on}, {ALARM_TYPE_INPUT, off}, {ALARM_TYPE_INPUT, off}}));
        // With no login behind the address, the callback gets login handle 0.
        QCOMPARE(log.loginHandle.load(), 0);
    }

    // A null record is dropped, whether or not the adapter pointer is given.
    void aNullRecordIsIgnored()
    {
        SDKCalvestConnect connect;
        SDKCalvestConnect::OnDiscovery(1, nullptr, &connect);
        SDKCalvestConnect::OnDiscovery(1, nullptr, nullptr);
        // With nothing recorded, CopyFound returns 0 even for a null output array.
        QCOMPARE(connect.CopyFound(nullptr), 0);
    }
};

QTEST_GUILESS_MAIN(TestCalvestConnect)
#include "TestCalvestConnect.moc"
