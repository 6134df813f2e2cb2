// The stand-ins' LAN searches: a run that is stopped from inside its own callback, and the
// search libraries of three families whose callback stops the search at the first answer.
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/vendor/AutoSearchDevice/AutoSearchDevice.h"
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"
#include "platform/vendor/common/VendorSearchRun.h"
#include "platform/vendor/netsdk/NetSdk.h"

#include <QtTest>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// The answers one search handed on; the first one stops it through `stop`.
struct Answers
{
    std::atomic<int> count{0};
    std::function<void()> stop;

    void Take()
    {
        if (++count == 1)
            stop();
    }
    static void OnAsd(AsdDeviceRecord, void *user) { static_cast<Answers *>(user)->Take(); }
    static void OnNs(const NsSearchRecord *, void *user) { static_cast<Answers *>(user)->Take(); }
    static void OnNvdc(int, NvdcDiscoveryRecord *, void *user) { static_cast<Answers *>(user)->Take(); }
};

} // namespace

class TestVendorSearchRun : public QObject
{
    Q_OBJECT
    DevsimTestProcess m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({
            "name=\"tam-a\" family=\"Tamsel\"",
            "name=\"tam-b\" family=\"Tamsel\"",
            "name=\"fer-a\" family=\"Ferrund\"",
            "name=\"fer-b\" family=\"Ferrund\"",
            "name=\"cal-a\" family=\"Calvest\"",
            "name=\"cal-b\" family=\"Calvest\"",
        }));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
    }

    void aRunStoppedFromInsideOutlivesItsLastOwner()
    {
        auto owner = std::make_shared<VendorSearchRun>();
        std::weak_ptr<VendorSearchRun> watch = owner;
        std::atomic<int> passed{0};
        std::atomic<bool> refused{false};
        owner->Start([&](VendorSearchRun &self) {
            for (int i = 0; i < 3; ++i) {
                const bool handed = self.Pass([&] {
                    if (++passed == 1) {
                        auto last = std::move(owner); // only the run's own thread holds it now
                        last->Stop();
                    }
                });
                if (!handed) {
                    refused = true;
                    return;
                }
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(watch.expired(), 30000);
        QCOMPARE(passed.load(), 1);
        QVERIFY(refused);
    }

    void aRunStoppedBeforeItsStartHandsNothingOn()
    {
        auto run = std::make_shared<VendorSearchRun>();
        run->Stop();
        bool searched = false;
        run->Start([&](VendorSearchRun &) { searched = true; });
        run->Stop();
        QVERIFY(!searched);
    }

    void searchesStopFromInsideTheirCallback_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Tamsel") << "Tamsel";
        QTest::newRow("Ferrund") << "Ferrund";
        QTest::newRow("Calvest") << "Calvest";
    }

    void searchesStopFromInsideTheirCallback()
    {
        QFETCH(QString, family);
        Answers answers;
        std::function<void()> release;
        std::atomic<int> nsSearch{0};
        if (family == QLatin1String("Tamsel")) {
            const int search = ASD_CreateSearch();
            QCOMPARE(ASD_SetDeviceCallback(search, &Answers::OnAsd, 0, &answers), 0);
            answers.stop = [search] { ASD_StopSearch(search); };
            QCOMPARE(ASD_StartSearch(search), 0);
            release = [search] { ASD_ReleaseSearch(search); };
        } else if (family == QLatin1String("Ferrund")) {
            QVERIFY(NS_Init(nullptr, nullptr) != 0);
            answers.stop = [&nsSearch] {
                while (nsSearch == 0) // the start has not returned the handle yet
                    std::this_thread::yield();
                NS_StopSearch(nsSearch);
            };
            nsSearch = NS_StartSearch(&Answers::OnNs, &answers, 0);
            QVERIFY(nsSearch > 0);
            release = [] { NS_Cleanup(); };
        } else {
            NvdcAddressBlock group = {};
            strcpy(group.address, "234.5.6.7");
            group.port = 31001;
            const int params[3] = {2, 1, 5};
            int search = 0;
            QCOMPARE(CMS_DeviceDiscovery_Init(&search, &group, params, 1, 10), 0);
            QCOMPARE(CMS_DeviceDiscovery_SetDeviceCallback(search, &Answers::OnNvdc, &answers), 0);
            answers.stop = [search] { CMS_DeviceDiscovery_Stop(search); };
            QCOMPARE(CMS_DeviceDiscovery_Start(search), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(answers.count.load(), 1, 30000);
        if (release)
            release();
        QCOMPARE(answers.count.load(), 1); // the second device is not handed on
    }
};

QTEST_GUILESS_MAIN(TestVendorSearchRun)
#include "TestVendorSearchRun.moc"
