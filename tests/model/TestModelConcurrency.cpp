#include "ModelFixture.h"
#include "model/CDataCenter.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// Lookups, releases, walks, additions, edits, deletions and saves from several threads at
// once, with the writer thread running: nothing races (run under the sanitizers) and the
// table, the reference counts and the file agree at the end.
class TestModelConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void hammer()
    {
        XMLDeviceInfo::SetCycleIntervalMs(1);
        QTemporaryDir dir;
        XMLDeviceInfo::CreateDefaultFile(dir.path());
        CDataCenter dc;
        dc.SetOrgDir(dir.path());
        dc.LoadAll();

        const int rounds = 150;
        std::atomic<int> added{0};
        std::vector<std::unique_ptr<QThread>> threads;
        threads.reserve(3);
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                for (int i = 0; i < rounds; ++i) {
                    DEVICE_INFO d = makeDevice(qPrintable(QString("10.%1.%2.1").arg(t).arg(i)), 80);
                    const int id = dc.AddDevice(&d, 1);
                    if (id > 0)
                        ++added;
                    if (i % 3 == 0 && id > 0)
                        dc.DeleteDevice(id);
                    if (i % 5 == 0) {
                        GroupOrgRecord g;
                        std::snprintf(g.szName, sizeof(g.szName), "g%d-%d", t, i);
                        dc.AddGroupOrg(&g);
                    }
                }
            }));
        }
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < rounds * 2; ++i) {
                // Records are only held and released here: their fields belong to the editor.
                for (DEVICE_INFO *d = dc.GetFirstDevice(); d; d = dc.GetNextDevice())
                    d->Release();
                if (DEVICE_INFO *d = dc.FindDeviceByAddressPort("10.0.1.1:80"))
                    d->Release();
            }
        }));
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < rounds; ++i) {
                if (DEVICE_INFO *d = dc.FindDevice(i % 40 + 1)) {
                    DEVICE_INFO values;
                    values.Clear();
                    values.Assign(*d); // never copy the count of a shared record
                    std::snprintf(values.DevName, sizeof(values.DevName), "edit%d", i);
                    d->Release();
                    dc.ModifyDevice(values.ID, &values);
                }
                dc.SaveDevicesNow();
                dc.SetDeviceLoginState(i % 40, 2);
                dc.SetChannelStreamState(CDataCenter::ChannelKey(i % 40, 0), ChannelStreamState());
                QList<GroupDeviceEntry> entries;
                dc.CollectGroupDevices(0, &entries);
            }
        }));
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            QVERIFY(t->wait(120000));

        QList<int> ids;
        for (DEVICE_INFO *d = dc.GetFirstDevice(); d; d = dc.GetNextDevice()) {
            QCOMPARE(d->refCount, 2); // the table's and ours: nothing leaked or lost
            ids << d->ID;
            d->Release();
        }
        QCOMPARE(ids.size(), added.load() - 3 * ((rounds + 2) / 3));
        dc.SaveDevicesNow();
        StoredFile file(dc.DataFilePath());
        QVERIFY(file.ok);
        QStringList expected;
        for (int id : ids)
            expected << QString::number(id);
        QStringList inFile = file.deviceIds();
        std::sort(inFile.begin(), inFile.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(inFile, expected);
    }

    // A holder copies a shared record (Assign) while another thread rewrites it and others
    // add and drop references: every copy is one whole version, never a mix of two.
    void copiesOfASharedRecordAreWhole()
    {
        auto filled = [](unsigned char c) {
            DEVICE_INFO d;
            d.Clear();
            std::memset(d.DevName, c, sizeof(d.DevName) - 1);
            std::memset(d.Adress, c, sizeof(d.Adress) - 1);
            std::memset(d.PassWord, c, sizeof(d.PassWord) - 1);
            d.Port = c;
            d.loginState = c;
            return d;
        };
        const DEVICE_INFO versions[2] = {filled('a'), filled('b')};
        auto *shared = new DEVICE_INFO;
        shared->Clear();
        shared->Assign(versions[0]);
        shared->AddRef();
        const int rounds = 20000;
        std::atomic<bool> done{false};
        std::atomic<int> writes{0};
        // Standard threads: their join is a hand-over that the race checker sees.
        std::thread writer([&] {
            for (int i = 0; !done; ++i) {
                shared->Assign(versions[i % 2]);
                ++writes;
            }
        });
        std::thread holder([&] {
            while (!done) {
                shared->AddRef();
                shared->Release();
            }
        });
        int torn = 0;
        // Copies go on until the writer has been busy for as many rewrites.
        for (int i = 0; i < rounds || writes < rounds; ++i) {
            DEVICE_INFO copy;
            copy.Clear();
            copy.Assign(*shared);
            const char c = copy.DevName[0];
            if ((c != 'a' && c != 'b') || copy.Adress[sizeof(copy.Adress) - 2] != c
                || copy.PassWord[sizeof(copy.PassWord) - 2] != c || copy.Port != c || copy.loginState != c)
                ++torn;
        }
        done = true;
        writer.join();
        holder.join();
        QCOMPARE(shared->refCount, 1);
        shared->Release();
        QCOMPARE(torn, 0);
    }
};

QTEST_GUILESS_MAIN(TestModelConcurrency)
#include "TestModelConcurrency.moc"
