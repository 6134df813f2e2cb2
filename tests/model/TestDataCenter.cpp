/*
 * Tests the data center's device and group stores. Each test builds a temporary data directory and
 * a CDataCenter loaded from it, drives additions, edits, deletions, walks and saves, and then
 * checks both the in-memory answers and the XML written to data.xml. Most tests call start()
 * first. saved() forces a save and parses the file into a StoredFile. cleanup() drops the data
 * center after each test. The probes registered on XMLDeviceInfo report which thread renders or
 * locks the document, so that tests can check threading rules. The damage tests also use the
 * static StoreDamageReport.
 */
#include "LoweredSizeBound.h"
#include "ModelFixture.h"
#include "app/AppStartup.h"
#include "app/StoreDamageReport.h"
#include "app/StoresReadInPart.h"
#include "model/CDataCenter.h"
#include "model/XmlFileReader.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

// Compact description of one device for data-driven rows; make() turns it into a full DEVICE_INFO
// through makeDevice.
struct DevSpec
{
    QByteArray address;
    int port = 80;
    int group = 0;
    // The row names and comments below call connect type 2 "ddns" and 3 "cloud id"; 0 is used for
    // plain ip devices.
    int connectType = 0;
    QByteArray p2p;

    // The pointers handed to makeDevice point into this object's arrays, so the DevSpec must live
    // for the whole call.
    DEVICE_INFO make() const { return makeDevice(address.constData(), port, group, connectType, p2p.constData()); }
};
// Registering the type lets QTest::addColumn and QFETCH carry DevSpec values between the _data
// function and the test.
Q_DECLARE_METATYPE(DevSpec)

namespace {
// Answers a null QByteArray when the file cannot be opened, so a comparison with expected text
// fails instead of crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace
// Needed for the QList<DevSpec> "existing" column of addDevice_data.
Q_DECLARE_METATYPE(QList<DevSpec>)

class TestDataCenter : public QObject
{
    Q_OBJECT

private:
    // Owns the data directory. Replacing or destroying it removes the directory and every store
    // file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The data center under test; only the fixture and cleanup() replace it, apart from tests that
    // restart it to check reloading.
    std::unique_ptr<CDataCenter> m_dc;

    // data.xml is the device and group store that StoredFile parses in these tests.
    QString path() const { return m_dir->path() + "/data.xml"; }

    // A data center on a fresh data directory, loaded as after first-run set-up.
    void start(const QByteArray &fileText = QByteArray())
    {
        // The old data center is dropped before its directory is replaced, so its writer has ended
        // before the old directory is removed.
        m_dc.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        // A null array (the default) asks for the default first-run file. QByteArray("") is empty
        // but not null, so the "empty file" row writes a zero-byte file.
        if (fileText.isNull())
            XMLDeviceInfo::CreateDefaultFile(m_dir->path());
        else
            writeFile(path(), fileText);
        m_dc = std::make_unique<CDataCenter>();
        m_dc->SetOrgDir(m_dir->path());
        // Loads without a StoresReadInPart registry, unlike the damage test, which passes one in.
        m_dc->LoadAll();
    }

    // Saves synchronously instead of waiting for the writer's cycle, then parses what is on disk.
    // This lets a test compare memory and file at once.
    StoredFile saved()
    {
        m_dc->SaveDevicesNow();
        return StoredFile(path());
    }

    // Returns AddGroupOrg's answer: the new id on success, or -1 when it refuses, as
    // additionsRefuseIdsInUse shows. nId is left as the record's default, so the data center picks
    // the id.
    int addGroup(const char *name, int parent)
    {
        GroupOrgRecord g;
        g.nParentId = parent;
        std::strcpy(g.szName, name);
        return m_dc->AddGroupOrg(&g);
    }

    QList<int> deviceIds()
    {
        QList<int> ids;
        // Each record the walk hands out carries a reference that must be released before the next
        // step, or the record's count stays raised.
        for (DEVICE_INFO *d = m_dc->GetFirstDevice(); d; d = m_dc->GetNextDevice()) {
            ids << d->ID;
            d->Release();
        }
        return ids;
    }

    QList<int> groupIds()
    {
        QList<int> ids;
        GroupOrgRecord g;
        // The walk calls answer 0 while they filled g, and any other value ends the loop. An empty
        // store therefore yields an empty list.
        for (int r = m_dc->GetFirstGroupOrg(&g); r == 0; r = m_dc->GetNextGroupOrg(&g))
            ids << g.nId;
        return ids;
    }

private slots:
    // A 10 ms cycle lets deferred writes reach the file quickly. shutdownSavesPendingChanges
    // raises the cycle for itself and sets it back.
    void initTestCase() { XMLDeviceInfo::SetCycleIntervalMs(10); }
    // Dropping the data center after each test stops its writer before the next test's start()
    // replaces the directory.
    void cleanup() { m_dc.reset(); }

    // A store read in part at the start (its text cut before its end) registers with the start's
    // registry and is written again from what was read once its copy is told, and the next start
    // notes nothing; the report says how many records it kept. When that write fails (here the
    // text it renders is longer than the size bound, lowered to the damaged file's size), the
    // start's report says so beside the copy, and the file stays as it was.
    void aStoreReadInPartIsWrittenAgainOnceTold_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text"); // compact and cut: what is read renders longer
        // Number of records the report must say were kept from the cut text. Zero selects the
        // "could not be read" wording.
        QTest::addColumn<int>("kept");
        // True keeps the reader's usual size bound. False lowers the bound to the damaged file's
        // own size, so the rewrite cannot fit.
        QTest::addColumn<bool>("fits");
        // One damaged store: its file name, the cut text written into it, and the records expected
        // to survive.
        struct Store
        {
            const char *file;
            QByteArray text;
            int kept;
        };
        // Each text stops before its closing tags. For example, the data.xml text holds one Org
        // and one Device, and 2 kept records are expected.
        const QList<Store> stores = {
            {"data.xml",
             "<GlobalID ID=\"20\"/><OrgInfo><Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\"/></OrgInfo>"
             "<DeviceInfo><Device ID=\"7\" OrgID=\"0\" DevName=\"dev7\" Adress=\"127.0.0.7\" Port=\"8000\" "
             "UserName=\"u\" PassWord=\"p\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"5\" "
             "DevType=\"2\" bIp=\"0\" MAC=\"\"/>",
             2},
            {"alarmlink.xml", "<AlarmLink><AlarmDevice DevID=\"8\" Channel=\"1\" ChannelType=\"0\"/>", 1},
            {"MonitorScheme.xml", "<MonitorScheme><Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"a\"/>", 1},
            {"backup.xml",
             "<BackupManager><ChannelS><Channel DevID=\"7\" ChannelNo=\"1\" Name=\"c\" channeltype=\"2\"/>", 1},
            {"backupPeriod.xml", "<BackupManager><Weeks><Week WeekNo=\"3\">", 0},
            // The account list takes no part of a damaged file.
            {"userlist.xml", "<Userinfo><User UserID=\"1\" UserName=\"ann\"/>", 0},
        };
        // Each store gives two rows, one where the rewrite fits and one where the write is
        // refused.
        for (const Store &store : stores) {
            QTest::newRow(qPrintable(QString(store.file) + ": written again"))
                << store.file << store.text << store.kept << true;
            QTest::newRow(qPrintable(QString(store.file) + ": cannot be written again"))
                << store.file << store.text << store.kept << false;
        }
    }
    void aStoreReadInPartIsWrittenAgainOnceTold()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(int, kept);
        QFETCH(bool, fits);
        // Does not use start(), because the damaged file may be any store and the load must be
        // given a StoresReadInPart registry.
        m_dir = std::make_unique<QTemporaryDir>();
        const QString stored = m_dir->path() + "/" + file;
        writeFile(stored, text);
        // The report is static and shared by all tests, so entries left by an earlier test must
        // not be counted here.
        StoreDamageReport::Clear();
        QList<StoreDamageReport::Entry> untold;
        {
            // With fits false and a cut text of N bytes, the bound becomes N. The longer text the
            // store renders from what it read then exceeds the bound, and the write fails.
            LoweredSizeBound bound(fits ? qint64(XmlFileReader::MAX_FILE_SIZE) : text.size());
            // The bound and the registry live only in this block. Whatever they govern at the
            // telling happens before the checks below.
            StoresReadInPart readInPart;
            m_dc = std::make_unique<CDataCenter>();
            m_dc->SetOrgDir(m_dir->path());
            m_dc->LoadAll(&readInPart);
            QCOMPARE(readFile(stored), text); // not before it is told
            untold = readInPart.TakeUntold();
        }
        // Formats the report the operator is shown at start, from the entries just taken.
        const QString told = AppStartup::DamageReportText(untold);
        QCOMPARE(untold.size(), 1);
        QCOMPARE(untold[0].kept, kept);
        const QList<StoreDamageReport::Entry> entries = StoreDamageReport::Entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].file, stored);
        QCOMPARE(entries[0].copy, stored + ".damaged");
        QCOMPARE(readFile(stored + ".damaged"), text);
        QCOMPARE(entries[0].notRewritten, !fits);
        // The report prints paths with the platform's separators, so the expected text is built
        // the same way.
        QCOMPARE(told.contains(QDir::toNativeSeparators(stored) + " could not be written again"), !fits);
        // One kept record gives " was read in part: 1 record"; zero kept gives the "could not be
        // read" wording.
        const QString keptText = kept == 0 ? QStringLiteral(" could not be read; what it held was kept as ")
                                           : QStringLiteral(" was read in part: %1 record").arg(kept);
        QVERIFY2(told.contains(QDir::toNativeSeparators(stored) + keptText), qPrintable(told));
        // A failed rewrite must leave the damaged bytes in place. The report is cleared here so
        // the failure row leaves nothing for later tests.
        if (!fits) {
            QCOMPARE(readFile(stored), text);
            StoreDamageReport::Clear();
            return;
        }
        const QByteArray rewritten = readFile(stored);
        // A successful rewrite replaces the cut text with what the store renders from the records
        // it kept.
        QVERIFY(rewritten != text);
        // The next start reads the store whole.
        StoreDamageReport::Clear();
        StoresReadInPart readInPart;
        m_dc = std::make_unique<CDataCenter>();
        m_dc->SetOrgDir(m_dir->path());
        // A second start on the rewritten file must read it whole, so the report stays empty.
        m_dc->LoadAll(&readInPart);
        QCOMPARE(StoreDamageReport::Entries().size(), 0);
        m_dc.reset(); // its writer ends
        QCOMPARE(readFile(stored), rewritten);
        // The trailing * would catch any further copy. Exactly one copy, the first start's, must
        // exist.
        QCOMPARE(QDir(m_dir->path()).entryList({file + ".damaged*"}, QDir::Files), QStringList{file + ".damaged"});
    }

    void freshDirectoryLoadsRootGroup()
    {
        // The default first-run file is loaded here, not a file of the test's own.
        start();
        GroupOrgRecord root;
        QCOMPARE(m_dc->GetGroupOrg(0, &root), 0);
        // The default root name is compared byte for byte as the default file spells it.
        QCOMPARE(QByteArray(root.szName), QByteArray("DeviceGroud"));
        QVERIFY(root.childIds.empty());
        // The answer 0 is both the root's id and the lookup's "none", so this check does not tell
        // the two apart.
        QCOMPARE(m_dc->FindGroupOrgIdByName("DeviceGroud"), 0);
        QVERIFY(!m_dc->GetFirstDevice());
    }

    void addDevice_data()
    {
        QTest::addColumn<QList<DevSpec>>("existing");
        QTest::addColumn<DevSpec>("added");
        // 0 means refused as a duplicate, and -1 means refused for an unknown group.
        QTest::addColumn<int>("result"); // 1 = a new id
        // Devices expected in the saved file after the addition, which counts the existing rows
        // too.
        QTest::addColumn<int>("devicesInFile");

        const DevSpec a{"10.0.0.1", 80, 0, 0, ""};
        QTest::newRow("new address") << QList<DevSpec>{} << a << 1 << 1;
        // Two plain ip devices clash on address and port together. A port of 81 in the next row is
        // enough to tell them apart.
        QTest::newRow("same address and port") << QList<DevSpec>{a} << a << 0 << 1;
        QTest::newRow("same address, other port") << QList<DevSpec>{a} << DevSpec{"10.0.0.1", 81, 0, 0, ""} << 1 << 2;
        QTest::newRow("unknown group") << QList<DevSpec>{} << DevSpec{"10.0.0.2", 80, 99, 0, ""} << -1 << 0;
        // For ddns (type 2) the p2p id alone decides, so an equal address and port with a
        // different p2p id is a new device.
        QTest::newRow("ddns: only the p2p id decides") << QList<DevSpec>{DevSpec{"10.0.0.1", 80, 0, 2, "P2P-A"}}
                                                       << DevSpec{"10.0.0.1", 80, 0, 2, "P2P-B"} << 1 << 2;
        QTest::newRow("ddns: same p2p id") << QList<DevSpec>{DevSpec{"10.0.0.1", 80, 0, 2, "P2P-A"}}
                                           << DevSpec{"10.0.0.9", 81, 0, 2, "P2P-A"} << 0 << 1;
        // Plain ip devices also clash on a shared non-empty p2p id, even at another address and
        // port.
        QTest::newRow("ip: same p2p id") << QList<DevSpec>{DevSpec{"10.0.0.1", 80, 0, 0, "SER"}}
                                         << DevSpec{"10.0.0.9", 81, 0, 0, "SER"} << 0 << 1;
        // Two empty p2p ids are not treated as equal, so only the address decides here.
        QTest::newRow("empty p2p ids never collide")
            << QList<DevSpec>{DevSpec{"10.0.0.1", 80, 0, 0, ""}} << DevSpec{"10.0.0.2", 80, 0, 0, ""} << 1 << 2;
    }

    void addDevice()
    {
        QFETCH(QList<DevSpec>, existing);
        QFETCH(DevSpec, added);
        QFETCH(int, result);
        QFETCH(int, devicesInFile);
        start();
        for (const DevSpec &s : existing) {
            DEVICE_INFO d = s.make();
            // Each existing device must be accepted, or the row would test a store other than the
            // one it describes.
            QVERIFY(m_dc->AddDevice(&d, 1) > 0);
        }
        DEVICE_INFO d = added.make();
        const int got = m_dc->AddDevice(&d, 1);
        if (result == 1) {
            QVERIFY(got > 0);
            // On success AddDevice also writes the new id back into the caller's record.
            QCOMPARE(d.ID, got);
            DEVICE_INFO *stored = m_dc->FindDevice(got);
            QVERIFY(stored);
            QCOMPARE(QByteArray(stored->Adress), added.address);
            // Two references are counted while FindDevice's is held. The Release below gives that
            // one back.
            QCOMPARE(stored->refCount, 2);
            stored->Release();
        } else {
            QCOMPARE(got, result);
            // A refused addition leaves the caller's record without an id.
            QCOMPARE(d.ID, 0);
        }
        QCOMPARE(saved().deviceIds().size(), devicesInFile);
    }

    void addedDeviceReachesFileWithinACycle()
    {
        start();
        // No SaveDevicesNow here: only the writer's cycle can put the device into the file.
        DEVICE_INFO d = makeDevice("10.1.1.1", 80);
        QCOMPARE(m_dc->AddDevice(&d, 1), 1);
        // Polls for up to 20 s, since the writer works on its own cycle.
        QTRY_VERIFY_WITH_TIMEOUT(StoredFile(path()).deviceIds() == QStringList{"1"}, 20000);
        // After device 1, the stored counter holds 2, the next id to hand out.
        QCOMPARE(StoredFile(path()).globalId(), QString("2"));
        // Groups draw from the same counter as devices, so the first group after device 1 gets 2.
        QCOMPARE(addGroup("next", 0), 2);
    }

    void modifyDevice_data()
    {
        // The rows index five devices, listed in the comment below and built in modifyDevice.
        QTest::addColumn<int>("target"); // index into the four devices below
        QTest::addColumn<DevSpec>("values");
        QTest::addColumn<int>("result");

        // 0: 10.0.0.1:80 ip, 1: 10.0.0.2:80 ip, 2: 10.0.0.3:80 cloud id, 3: ddns P2P-D, 4: cloud id CLOUD-E
        QTest::newRow("rename only") << 0 << DevSpec{"10.0.0.1", 80, 0, 0, ""} << 0;
        // Moving an ip device onto another ip device's address and port is refused.
        QTest::newRow("to another ip device's address") << 0 << DevSpec{"10.0.0.2", 80, 0, 0, ""} << -1;
        // Device 2 has connect type 3, so its address does not clash with a plain ip device.
        QTest::newRow("to a cloud device's address") << 0 << DevSpec{"10.0.0.3", 80, 0, 0, ""} << 0;
        // A ddns device may keep its own p2p id, since that id only clashes with other devices.
        QTest::newRow("ddns to a used p2p id") << 3 << DevSpec{"x", 80, 0, 2, "P2P-D"} << 0;
        // Taking a cloud id that another type 3 device already uses is refused.
        QTest::newRow("cloud id of another device") << 2 << DevSpec{"CLOUD-E", 80, 0, 3, ""} << -1;
    }

    void modifyDevice()
    {
        QFETCH(int, target);
        QFETCH(DevSpec, values);
        QFETCH(int, result);
        start();
        const QList<DevSpec> devices{{"10.0.0.1", 80, 0, 0, ""},
                                     {"10.0.0.2", 80, 0, 0, ""},
                                     {"10.0.0.3", 80, 0, 3, ""},
                                     {"10.0.0.4", 80, 0, 2, "P2P-D"},
                                     {"CLOUD-E", 80, 0, 3, ""}};
        QList<int> ids;
        for (const DevSpec &s : devices) {
            DEVICE_INFO d = s.make();
            ids << m_dc->AddDevice(&d, 1);
        }
        // Saving first puts every device into the file, so the element for the target exists
        // whatever the edit does.
        m_dc->SaveDevicesNow();
        DEVICE_INFO v = values.make();
        v.ID = ids.at(target);
        // The name changes in every row. Whether "edited" appears shows whether the edit was
        // taken.
        std::strcpy(v.DevName, "edited");
        QCOMPARE(m_dc->ModifyDevice(ids.at(target), &v), result);
        // The rewrite is saved at once.
        StoredFile file(path());
        const TiXmlElement *e = file.device(QByteArray::number(ids.at(target)).constData());
        QVERIFY(e);
        DEVICE_INFO *stored = m_dc->FindDevice(ids.at(target));
        // The file is read right after ModifyDevice with no forced save, so an accepted edit must
        // already be on disk.
        if (result == 0) {
            QCOMPARE(QByteArray(e->Attribute("DevName")), QByteArray("edited"));
            QCOMPARE(QByteArray(e->Attribute("Adress")), values.address);
            QCOMPARE(QByteArray(stored->DevName), QByteArray("edited"));
        } else {
            // A refused edit leaves both file and memory with makeDevice's name, "cam", as these
            // checks expect.
            QCOMPARE(QByteArray(e->Attribute("DevName")), QByteArray("cam"));
            QCOMPARE(QByteArray(stored->DevName), QByteArray("cam"));
        }
        stored->Release();
    }

    // The counter must end above every id in use, whatever "GlobalID" holds, or the next
    // addition takes an id that is in use and replaces that device or group.
    void counterIsRaisedAboveIdsInUse_data()
    {
        QTest::addColumn<QByteArray>("globalId");
        // With no GlobalID at all, the counter can only come from the ids found in the file.
        QTest::newRow("no GlobalID") << QByteArray();
        QTest::newRow("GlobalID without ID") << QByteArray("<GlobalID />");
        // A stored counter of 1 lies below devices 1 and 2 and group 3.
        QTest::newRow("GlobalID behind the ids") << QByteArray("<GlobalID ID=\"1\" />");
    }

    void counterIsRaisedAboveIdsInUse()
    {
        QFETCH(QByteArray, globalId);
        auto device = [](int id) {
            return "<Device ID=\"" + QByteArray::number(id) + "\" bIp=\"0\" DevName=\"old" + QByteArray::number(id)
                + "\" Adress=\"10.0.0." + QByteArray::number(id)
                + "\" Port=\"80\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />";
        };
        // The highest id in use is group 3, so the counter must end at 4 whatever GlobalID says.
        start(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>" + globalId
            + "<OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\"><Org ID=\"3\" OrgName=\"hall\" OrgID=\"0\" /></Org></OrgInfo>"
            + "<DeviceInfo>" + device(1) + device(2) + "</DeviceInfo>");
        DEVICE_INFO added = makeDevice("10.0.9.9", 80);
        // The counter gives 4 to the new device, then 5 to the next group, as the check below
        // shows.
        QCOMPARE(m_dc->AddDevice(&added, 1), 4);
        QCOMPARE(addGroup("next", 0), 5);
        for (int id : {1, 2}) {
            DEVICE_INFO *d = m_dc->FindDevice(id);
            QVERIFY(d);
            // The old devices must keep their names, showing the additions did not overwrite them.
            QCOMPARE(QByteArray(d->DevName), "old" + QByteArray::number(id));
            d->Release();
        }
        GroupOrgRecord hall;
        QCOMPARE(m_dc->GetGroupOrg(3, &hall), 0);
        QCOMPARE(QByteArray(hall.szName), QByteArray("hall"));
        m_dc->SaveDevicesNow();
        // The next start shows the old devices and the new one.
        m_dc = std::make_unique<CDataCenter>();
        m_dc->SetOrgDir(m_dir->path());
        m_dc->LoadAll();
        // After a restart from the saved file, devices 1, 2 and 4 and groups 0, 3 and 5 all come
        // back.
        QCOMPARE(deviceIds(), (QList<int>{1, 2, 4}));
        QCOMPARE(groupIds(), (QList<int>{0, 3, 5}));
    }

    void additionsRefuseIdsInUse()
    {
        start();
        const int hall = addGroup("hall", 0);
        const int door = addGroup("door", hall);
        DEVICE_INFO first = makeDevice("10.0.0.1", 80);
        const int id = m_dc->AddDevice(&first, 1);
        QVERIFY(id > 0);

        DEVICE_INFO clash = makeDevice("10.0.0.2", 80);
        // Presetting an id that a device already uses must not replace that device.
        clash.ID = id;
        // A refused device addition answers 0, while the refused group addition below answers -1.
        QCOMPARE(m_dc->AddDevice(&clash, 1), 0);
        DEVICE_INFO *stored = m_dc->FindDevice(id);
        QCOMPARE(QByteArray(stored->Adress), QByteArray("10.0.0.1"));
        stored->Release();

        GroupOrgRecord again;
        // A group record that names an id in use is refused, and the existing group keeps its name
        // and its child.
        again.nId = hall;
        again.nParentId = 0;
        std::strcpy(again.szName, "again");
        QCOMPARE(m_dc->AddGroupOrg(&again), -1);
        GroupOrgRecord g;
        QCOMPARE(m_dc->GetGroupOrg(hall, &g), 0);
        QCOMPARE(QByteArray(g.szName), QByteArray("hall"));
        QVERIFY(g.childIds == std::vector<int>{door});

        const StoredFile file = saved();
        QCOMPARE(file.deviceIds(), QStringList{QString::number(id)});
        // The file lists the root and then its subtree in order: root 0, hall, door.
        QCOMPARE(file.orgIds(), (QStringList{"0", QString::number(hall), QString::number(door)}));
    }

    void modifyKeepsTheStoredId()
    {
        start();
        DEVICE_INFO a = makeDevice("10.0.0.1", 80), b = makeDevice("10.0.0.2", 80);
        const int idA = m_dc->AddDevice(&a, 1);
        const int idB = m_dc->AddDevice(&b, 1);
        DEVICE_INFO values = makeDevice("10.0.0.7", 80);
        // ModifyDevice goes by its first argument, so the stale ID in the values must neither move
        // device A nor touch device B.
        values.ID = idB; // a record whose id names another device
        QCOMPARE(m_dc->ModifyDevice(idA, &values), 0);
        DEVICE_INFO *stored = m_dc->FindDevice(idA);
        // The stored record keeps idA even though the values carried idB.
        QCOMPARE(stored->ID, idA);
        QCOMPARE(QByteArray(stored->Adress), QByteArray("10.0.0.7"));
        stored->Release();
        stored = m_dc->FindDevice(idB);
        QCOMPARE(QByteArray(stored->Adress), QByteArray("10.0.0.2"));
        stored->Release();
        const StoredFile file = saved();
        QCOMPARE(file.deviceIds(), (QStringList{QString::number(idA), QString::number(idB)}));
        QCOMPARE(QByteArray(file.device(QByteArray::number(idA).constData())->Attribute("Adress")),
                 QByteArray("10.0.0.7"));
    }

    // Lookups take only the device mutex: no change may hold it while it waits for the
    // document, which a save holds while it takes the text to write.
    void documentIsNeverAwaitedUnderTheDeviceMutex()
    {
        // Every change made below runs on the test thread, where the probe counts its calls.
        start();
        // The data center's save thread may still call the probe while it is taken away, so it
        // outlives the test, and what both threads read is atomic.
        struct Probe
        {
            // Atomic because the save thread may read these while the test thread replaces the
            // data center.
            std::atomic<CDataCenter *> dc{nullptr};
            std::atomic<QThread *> thread{nullptr};
            int calls = 0;
            int underDeviceMutex = 0;
        };
        // Static, so it outlives this test's frame while the save thread may still call it.
        static Probe probe;
        probe.dc = m_dc.get();
        probe.thread = QThread::currentThread();
        // The store calls this function with &probe as its context. It counts calls on the test
        // thread and notes those made while the device mutex is held.
        XMLDeviceInfo::SetDocumentLockProbe(
            [](void *context) {
                auto *p = static_cast<Probe *>(context);
                CDataCenter *dc = p->dc;
                // Calls from the save thread, or from a time with no live data center, are
                // ignored.
                if (QThread::currentThread() != p->thread.load() || !dc)
                    return; // the writer thread
                ++p->calls;
                if (dc->IsDeviceMutexHeld())
                    ++p->underDeviceMutex;
            },
            &probe);
        // The steps below cover group additions, device adds, edits and saves, group renames,
        // group channels, deletions and a full save. Each one takes the document.
        const int hall = addGroup("hall", 0);
        const int door = addGroup("door", hall);
        DEVICE_INFO a = makeDevice("10.0.0.1", 80, door), b = makeDevice("10.0.0.2", 80, hall);
        m_dc->AddDevice(&a, 1);
        m_dc->AddDevice(&b, 1);
        a.Port = 81;
        m_dc->ModifyDevice(a.ID, &a);
        m_dc->SaveDevice(b.ID);
        GroupOrgRecord g;
        m_dc->GetGroupOrg(door, &g);
        std::strcpy(g.szName, "gate");
        m_dc->ModifyGroupOrg(g);
        m_dc->AddGroupChannel(GroupChannelEntry{a.ID, hall, 0});
        m_dc->DeleteDevice(b.ID);
        m_dc->DeleteGroupOrg(hall, true);
        m_dc->SaveDeviceXml();
        // Cleared first so that no call asks a data center that is being destroyed whether it
        // holds its mutex.
        probe.dc = nullptr;
        m_dc = std::make_unique<CDataCenter>();
        // Set before LoadAll so that the new data center's loading is probed too.
        probe.dc = m_dc.get();
        m_dc->SetOrgDir(m_dir->path());
        m_dc->LoadAll();
        // Unregistered before the checks, so that no later test runs this probe.
        XMLDeviceInfo::SetDocumentLockProbe(nullptr, nullptr);
        // Over ten calls shows the probe was really reached during these steps, so the zero below
        // is meaningful.
        QVERIFY(probe.calls > 10);
        QCOMPARE(probe.underDeviceMutex, 0);
    }

    void compareRecords_data()
    {
        // 0 changes only the name, 1 the port, 2 the port and DevFac, and 3 the password.
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("result");
        // A name-only change compares as 0, a port or password change as 1, and a port plus DevFac
        // change as 2.
        QTest::newRow("name only") << 0 << 0;
        QTest::newRow("port") << 1 << 1;
        QTest::newRow("port and adapter") << 2 << 2;
        QTest::newRow("password") << 3 << 1;
    }

    void compareRecords()
    {
        QFETCH(int, change);
        QFETCH(int, result);
        DEVICE_INFO stored = makeDevice("10.0.0.1", 80);
        DEVICE_INFO proposed = stored;
        // The name differs in every row, so the result shows what the other fields add.
        std::strcpy(proposed.DevName, "other");
        if (change == 1 || change == 2)
            proposed.Port = 81;
        if (change == 2)
            proposed.DevFac = 9;
        if (change == 3)
            std::strcpy(proposed.PassWord, "new");
        QCOMPARE(CDataCenter::CompareDEVICE_INFOs(proposed, stored), result);
    }

    void deleteDeviceDropsRecordRuntimeTablesAndElement()
    {
        start();
        DEVICE_INFO d = makeDevice("10.0.0.1", 80);
        const int id = m_dc->AddDevice(&d, 1);
        QCOMPARE(id, 1);
        // Devices up to id 12 are added so that "12:0" exists. It shares the leading "1" with
        // device 1's keys and must survive its deletion.
        for (int i = 2; i <= 12; ++i) {
            DEVICE_INFO other = makeDevice(qPrintable(QString("10.0.1.%1").arg(i)), 80);
            m_dc->AddDevice(&other, 1);
        }
        // Stream states are keyed "device:channel"; "1:15" checks that a higher channel of device
        // 1 also goes.
        m_dc->SetChannelStreamState("1:0", ChannelStreamState());
        m_dc->SetChannelStreamState("1:15", ChannelStreamState());
        m_dc->SetChannelStreamState("12:0", ChannelStreamState());
        m_dc->SetDeviceLoginState(1, 2);
        // This reference is taken before the delete, to show that the record outlives its removal
        // from the store.
        DEVICE_INFO *held = m_dc->FindDevice(1);
        m_dc->DeleteDevice(1);
        QVERIFY(!m_dc->FindDevice(1));
        QCOMPARE(QByteArray(held->Adress), QByteArray("10.0.0.1")); // still readable for its holder
        held->Release();
        ChannelStreamState s;
        QVERIFY(!m_dc->GetChannelStreamState("1:0", &s));
        QVERIFY(!m_dc->GetChannelStreamState("1:15", &s));
        QVERIFY(m_dc->GetChannelStreamState("12:0", &s));
        // The login state of a deleted device reads back as 0.
        QCOMPARE(m_dc->GetDeviceLoginState(1), 0);
        // The address names no deleted device: a lookup by it finds nothing.
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.1"), 0);
        // Device 12 is still found by address, so the delete removed only device 1's entry.
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.1.12"), 12);
        QVERIFY(!saved().deviceIds().contains("1"));
    }

    // The lookup by address follows a device to its new address, and a device that shares an
    // address with another keeps it when the other goes.
    void theAddressLookupFollowsTheDevice()
    {
        start();
        DEVICE_INFO first = makeDevice("10.0.0.1", 80), second = makeDevice("10.0.0.2", 80);
        m_dc->AddDevice(&first, 1);
        m_dc->AddDevice(&second, 1);
        DEVICE_INFO moved = first;
        qstrncpy(moved.Adress, "10.0.0.9", sizeof moved.Adress);
        QCOMPARE(m_dc->ModifyDevice(first.ID, &moved), 0);
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.1"), 0);
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.9"), first.ID);
        DEVICE_INFO twin = makeDevice("10.0.0.2", 81);
        m_dc->AddDevice(&twin, 1);
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.2"), twin.ID);
        m_dc->DeleteDevice(second.ID);
        // Deleting the other device at that address keeps the lookup on twin.
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.2"), twin.ID);
        m_dc->DeleteDevice(twin.ID);
        // Once no device remains at the address, the lookup answers 0.
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.2"), 0);
    }

    void addGroupUnderParent()
    {
        start();
        const int hall = addGroup("hall", 0);
        const int door = addGroup("door", hall);
        // The default file's counter starts so that the first two groups get 1 and 2.
        QCOMPARE(hall, 1);
        QCOMPARE(door, 2);
        GroupOrgRecord g;
        QCOMPARE(m_dc->GetGroupOrg(hall, &g), 0);
        QVERIFY(g.childIds == std::vector<int>{door});
        QCOMPARE(m_dc->FindGroupOrgIdByName("door"), door);
        // The file lists ids in tree order: root, then hall, then door beneath it.
        QCOMPARE(saved().orgIds(), (QStringList{"0", "1", "2"}));
        // The nesting of the file brings the tree back.
        m_dc = std::make_unique<CDataCenter>();
        m_dc->SetOrgDir(m_dir->path());
        m_dc->LoadAll();
        QCOMPARE(m_dc->GetGroupOrg(hall, &g), 0);
        // Only the nesting in the file links door to hall again after the restart.
        QVERIFY(g.childIds == std::vector<int>{door});
    }

    void groupWithUnknownParentIsWrittenBesideTheTree()
    {
        start();
        // Parent 77 does not exist, yet the group is still given an id.
        const int lost = addGroup("lost", 77);
        QVERIFY(lost > 0);
        const StoredFile file = saved();
        const TiXmlElement *info = file.doc.FirstChildElement("OrgInfo");
        // The group is written as a sibling of the root in OrgInfo, not inside the tree.
        QCOMPARE(StoredFile::ids(info, "Org", false), (QStringList{"0", QString::number(lost)}));
        m_dc = std::make_unique<CDataCenter>();
        m_dc->SetOrgDir(m_dir->path());
        m_dc->LoadAll();
        // A group beside the tree is not loaded again. GetGroupOrg answers -1 and accepts a null
        // record to test existence.
        QCOMPARE(m_dc->GetGroupOrg(lost, nullptr), -1);
    }

    void modifyGroupRenames()
    {
        start();
        GroupOrgRecord g;
        g.nParentId = 0;
        std::strcpy(g.szName, "old");
        // AddGroupOrg writes the new id into g.nId, so ModifyGroupOrg below can use the same
        // record.
        m_dc->AddGroupOrg(&g);
        std::strcpy(g.szName, "new");
        QCOMPARE(m_dc->ModifyGroupOrg(g), 0);
        QCOMPARE(m_dc->FindGroupOrgIdByName("new"), g.nId);
        QVERIFY(
            QByteArray(
                saved().doc.FirstChildElement("OrgInfo")->FirstChildElement("Org")->FirstChildElement("Org")->Attribute(
                    "OrgName"))
            == "new");
    }

    void deleteGroupTakesSubtreeAndDevices()
    {
        start();
        const int a = addGroup("a", 0);
        const int b = addGroup("b", a);
        const int c = addGroup("c", 0);
        DEVICE_INFO inA = makeDevice("10.0.0.1", 80, a), inB = makeDevice("10.0.0.2", 80, b),
                    inC = makeDevice("10.0.0.3", 80, c);
        m_dc->AddDevice(&inA, 1);
        m_dc->AddDevice(&inB, 1);
        m_dc->AddDevice(&inC, 1);
        QList<GroupDeviceEntry> collected;
        // The collection covers the whole subtree: the devices of a and of its child b make 2.
        QCOMPARE(m_dc->CollectGroupDevices(a, &collected), 0);
        QCOMPARE(collected.size(), 2);
        QCOMPARE(m_dc->DeleteGroupOrg(a, true), 0);
        // Deleting a takes b with it, while the sibling group c and its device stay.
        QCOMPARE(groupIds(), (QList<int>{0, c}));
        QCOMPARE(deviceIds(), QList<int>{inC.ID});
        // The address lookup no longer finds devices removed with the subtree.
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.1"), 0);
        QCOMPARE(m_dc->GetDeviceIdByAddress("10.0.0.3"), inC.ID);
        const StoredFile file = saved();
        QCOMPARE(file.orgIds(), (QStringList{"0", QString::number(c)}));
        QCOMPARE(file.deviceIds(), QStringList{QString::number(inC.ID)});
        // Once the group is gone, collecting from it answers -1.
        QCOMPARE(m_dc->CollectGroupDevices(a, &collected), -1);
    }

    void deleteRootEmptiesTreeButKeepsRoot()
    {
        start();
        const int a = addGroup("a", 0);
        DEVICE_INFO inRoot = makeDevice("10.0.0.1", 80, 0);
        m_dc->AddDevice(&inRoot, 1);
        // Deleting the root clears every group below it and every device, but the root itself
        // remains.
        m_dc->DeleteGroupOrg(0, true);
        QCOMPARE(groupIds(), QList<int>{0});
        QCOMPARE(m_dc->GetGroupOrg(a, nullptr), -1);
        QVERIFY(deviceIds().isEmpty());
        const StoredFile file = saved();
        QCOMPARE(file.orgIds(), QStringList{"0"});
        QVERIFY(file.deviceIds().isEmpty());
    }

    // The name lookup answers 0 for "none", so it never names the root group; a root whose id is
    // not 0 is still the root and is never deleted.
    void rootGroupIsNeitherFoundByNameNorDeleted()
    {
        // Here the root has id 5 and names itself as its parent.
        start(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"9\" /><OrgInfo><Org ID=\"5\" OrgName=\"top\" OrgID=\"5\">"
            "<Org ID=\"6\" OrgName=\"site\" OrgID=\"5\" /></Org></OrgInfo><DeviceInfo>"
            "<Device ID=\"7\" bIp=\"0\" Adress=\"10.0.0.7\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"5\" />"
            "</DeviceInfo>");
        // The lookup answers 0 for the root's name, which reads as "none" and not as group 5.
        QCOMPARE(m_dc->FindGroupOrgIdByName("top"), 0);
        QCOMPARE(m_dc->FindGroupOrgIdByName("site"), 6);
        // The name "vennel" is an ordinary group here, found by name like any other.
        const int cloud = addGroup("vennel", 5);
        QCOMPARE(m_dc->FindGroupOrgIdByName("vennel"), cloud);

        // Deleting the root by its id 5 empties the tree and its devices but keeps group 5.
        m_dc->DeleteGroupOrg(5, true);
        QCOMPARE(groupIds(), QList<int>{5});
        QVERIFY(deviceIds().isEmpty());
        const StoredFile file = saved();
        QCOMPARE(file.orgIds(), QStringList{"5"});
    }

    // A cloud account's group comes back with its devices under their ids, before any sign-in; the
    // next id is above them.
    void cloudGroupsAreLoadedWithTheirDevices()
    {
        // Device 5 has bIp="9" and sits in group 3. It loads under its stored id without any
        // sign-in.
        start(
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"9\" /><OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\">"
            "<Org ID=\"3\" OrgName=\"vennel\" OrgID=\"0\" /><Org ID=\"4\" OrgName=\"keep\" OrgID=\"0\" /></Org></OrgInfo><DeviceInfo>"
            "<Device ID=\"5\" bIp=\"9\" Adress=\"CLOUD\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"3\" />"
            "<Device ID=\"6\" bIp=\"0\" Adress=\"10.0.0.6\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"4\" />"
            "</DeviceInfo>");
        QCOMPARE(groupIds(), (QList<int>{0, 3, 4}));
        QCOMPARE(deviceIds(), (QList<int>{5, 6}));
        QCOMPARE(m_dc->FindGroupOrgIdByName("vennel"), 3);
        QCOMPARE(m_dc->GetDeviceIdByAddress("CLOUD"), 5);
        // GlobalID 9 is above every id in use (the highest is 6), so the next group gets 9.
        QCOMPARE(addGroup("next", 0), 9);
    }

    void groupChannels()
    {
        // Of the three Video rows, only device 1 in group 2 is loaded. Device 8 and group 5 do not
        // exist, but those rows stay in the file.
        start(
            "<GlobalID ID=\"9\" /><OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\"><Org ID=\"2\" OrgName=\"g\" OrgID=\"0\" /></Org></OrgInfo><DeviceInfo>"
            "<Device ID=\"1\" bIp=\"0\" Adress=\"a\" Port=\"1\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />"
            "</DeviceInfo><VideoChannelInfo><Video ID=\"1\" ChannelNo=\"0\" OrgID=\"2\" /><Video ID=\"8\" ChannelNo=\"0\" OrgID=\"2\" />"
            "<Video ID=\"1\" ChannelNo=\"1\" OrgID=\"5\" /></VideoChannelInfo>");
        // Entries come group by group; this store has exactly one group with channels.
        int group = -1;
        QList<GroupChannelEntry> entries;
        QCOMPARE(m_dc->GetFirstGroupChannels(&group, &entries), 0);
        QCOMPARE(group, 2);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(m_dc->GetNextGroupChannels(&group, &entries), -1);
        // The fields are device, group and channel, as the comments on these calls show.
        QCOMPARE(m_dc->AddGroupChannel(GroupChannelEntry{1, 5, 2}), -1); // unknown group
        QCOMPARE(m_dc->AddGroupChannel(GroupChannelEntry{1, 2, 0}), -1); // already in the file
        QCOMPARE(m_dc->AddGroupChannel(GroupChannelEntry{1, 2, 3}), 0);
        // The inserted entry for group 0 is placed ahead of the others, so it leads the
        // VideoChannelInfo list in the file.
        QCOMPARE(m_dc->InsertGroupChannel(GroupChannelEntry{1, 0, 1}, GroupChannelEntry{-1, 0, 0}), 0);
        StoredFile file = saved();
        const TiXmlElement *first = file.doc.FirstChildElement("VideoChannelInfo")->FirstChildElement("Video");
        QCOMPARE(QByteArray(first->Attribute("ChannelNo")), QByteArray("1")); // placed first
        m_dc->DeleteGroupOrg(2, true);
        file = saved();
        int videos = 0;
        for (const TiXmlElement *e = file.doc.FirstChildElement("VideoChannelInfo")->FirstChildElement("Video"); e;
             e = e->NextSiblingElement("Video"))
            ++videos;
        // The file held 1/2/0, 1/2/3 and 1/0/1 plus the two unloaded rows. Deleting group 2
        // removes two entries, leaving 3.
        QCOMPARE(videos, 3); // the group's two entries went, the unloaded ones stay
    }

    void malformedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("devices");
        QTest::addColumn<QList<int>>("groups");

        // Every row built on head expects groups 0 and 1. Its GlobalID of 50 keeps the counter
        // above the ids below.
        const QByteArray head =
            "<GlobalID ID=\"50\" /><OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\"><Org ID=\"1\" OrgName=\"g\" OrgID=\"0\" /></Org></OrgInfo>";
        // The extra text defaults to a port, so passing "" builds a device without one.
        auto device = [](int id, const char *extra = "Port=\"1\"") {
            return QByteArray("<Device ID=\"") + QByteArray::number(id) + "\" bIp=\"0\" Adress=\"10.0.0."
                + QByteArray::number(id) + "\" DevName=\"dev" + QByteArray::number(id) + "\" " + extra
                + " TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />";
        };
        QTest::newRow("empty file") << QByteArray("") << QList<int>{} << QList<int>{};
        QTest::newRow("not xml") << QByteArray("\x01\x02 garbage <<<") << QList<int>{} << QList<int>{};
        // Device 3 has no port and is skipped, while its neighbours 2 and 4 still load.
        QTest::newRow("device without port is skipped") << head + "<DeviceInfo>" + device(2) + device(3, "") + device(4)
                + "</DeviceInfo>" << QList<int>{2, 4} << QList<int>{0, 1};
        // Cutting device 3 after 40 bytes leaves only device 2 whole.
        QTest::newRow("truncated inside a device")
            << head + "<DeviceInfo>" + device(2) + device(3).left(40) << QList<int>{2} << QList<int>{0, 1};
        // The group with no id is skipped with its nested group 6, while the later group 7 loads.
        QTest::newRow("group without id is skipped") << QByteArray(
            "<OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\"><Org OrgName=\"x\" OrgID=\"0\"><Org ID=\"6\" OrgID=\"5\" /></Org>"
            "<Org ID=\"7\" OrgID=\"0\" /></Org></OrgInfo>")
                                                     << QList<int>{} << QList<int>{0, 7};
        // A repeated id in the nesting is loaded once, leaving groups 0 and 1.
        QTest::newRow("repeated group ids") << QByteArray(
            "<OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\"><Org ID=\"1\" OrgID=\"0\"><Org ID=\"1\" OrgID=\"1\"><Org ID=\"0\" OrgID=\"1\" />"
            "</Org></Org></Org></OrgInfo>") << QList<int>{}
                                            << QList<int>{0, 1};
        // A root with no ids gives no groups, yet device 2 still loads.
        QTest::newRow("root without ids")
            << QByteArray("<OrgInfo><Org OrgName=\"r\" /></OrgInfo><DeviceInfo>") + device(2) + "</DeviceInfo>"
            << QList<int>{2} << QList<int>{};
        // 200000 nested elements must be read without running out of stack. The groups in head
        // still load.
        QTest::newRow("nesting deep enough to exhaust the stack")
            << head + QByteArray("<Extra>").repeated(200000) + QByteArray("</Extra>").repeated(200000) << QList<int>{}
            << QList<int>{0, 1};
        QTest::newRow("no containers") << QByteArray("<Other />") << QList<int>{} << QList<int>{};
        QTest::newRow("long texts") << head + "<DeviceInfo>"
                + device(2, ("Port=\"1\" UserName=\"" + QByteArray(500, 'u') + "\"").constData()) + "</DeviceInfo>"
                                    << QList<int>{2} << QList<int>{0, 1};
    }

    void malformedFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, devices);
        QFETCH(QList<int>, groups);
        start(text);
        QCOMPARE(deviceIds(), devices);
        QCOMPARE(groupIds(), groups);
        for (int id : devices) {
            DEVICE_INFO *d = m_dc->FindDevice(id);
            // Each loaded device must hold only its own values, not values from a neighbouring or
            // earlier record.
            QCOMPARE(QByteArray(d->DevName), "dev" + QByteArray::number(id)); // nothing carried over
            // The stored text ends within its buffer, so it always has a terminator.
            QVERIFY(strnlen(d->UserName, sizeof(d->UserName)) < sizeof(d->UserName));
            d->Release();
        }
        // Nothing is written over the file before the operator has been told of it; after that a
        // change writes a sound file.
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Until the damage has been told, the malformed file must stay byte for byte as it was
        // written.
        QCOMPARE(file.readAll(), text);
        // Telling the report lets later changes write the store again.
        StoreDamageReport::TakeUntold();
        // A device can only be added into a loaded group, so rows without groups add nothing and
        // need no sound file.
        DEVICE_INFO d = makeDevice("10.9.9.9", 80, groups.isEmpty() ? 0 : groups.first());
        if (!groups.isEmpty())
            QVERIFY(m_dc->AddDevice(&d, 1) > 0);
        QVERIFY(saved().ok || groups.isEmpty());
    }

    void walksOnTwoThreadsKeepTheirOwnPlace()
    {
        start();
        for (int i = 1; i <= 5; ++i) {
            DEVICE_INFO d = makeDevice(qPrintable(QString("10.0.0.%1").arg(i)), 80);
            m_dc->AddDevice(&d, 1);
        }
        QList<int> mine;
        // The test thread takes its first step before another thread walks the whole store.
        DEVICE_INFO *d = m_dc->GetFirstDevice();
        mine << d->ID;
        d->Release();
        QList<int> theirs;
        // The other thread walks from start to end on its own position, so it sees all five
        // devices.
        std::unique_ptr<QThread> other(QThread::create([&] {
            for (DEVICE_INFO *x = m_dc->GetFirstDevice(); x; x = m_dc->GetNextDevice()) {
                theirs << x->ID;
                x->Release();
            }
        }));
        other->start();
        other->wait();
        // Deleting device 2 after the other walk ends shows that the test thread's position moves
        // past the removed record.
        m_dc->DeleteDevice(2); // the record after our position goes while we walk
        while ((d = m_dc->GetNextDevice())) {
            mine << d->ID;
            d->Release();
        }
        QCOMPARE(theirs, (QList<int>{1, 2, 3, 4, 5}));
        // The test thread resumes after device 1, skips the deleted device 2, and sees 3, 4 and 5.
        QCOMPARE(mine, (QList<int>{1, 3, 4, 5}));
    }

    void shutdownSavesPendingChanges()
    {
        // A one-minute cycle keeps the writer from running, so only the shutdown can save the
        // changes below.
        XMLDeviceInfo::SetCycleIntervalMs(60000);
        start();
        DEVICE_INFO d = makeDevice("10.0.0.1", 80);
        m_dc->AddDevice(&d, 1);
        m_dc->SaveDevicesNow();
        m_dc->DeleteDevice(d.ID); // a deferred change, not due for 30 cycles
        addGroup("late", 0);
        // Destroying the data center must write the pending delete and group addition before it
        // ends.
        m_dc.reset();
        const StoredFile file(path());
        QVERIFY(file.deviceIds().isEmpty());
        // The two groups on file are the root and "late".
        QCOMPARE(file.orgIds().size(), 2);
        // The 10 ms cycle set in initTestCase is restored for the tests that follow.
        XMLDeviceInfo::SetCycleIntervalMs(10);
    }

    // What logins found is written by the store's writer, not by the thread that tells it (the
    // message pump, which wrote the whole store once a login); an operator's edit still writes at once.
    void loginFindingsAreWrittenByTheWriter()
    {
        start();
        QList<int> ids;
        for (const char *address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
            DEVICE_INFO d = makeDevice(address, 80);
            m_dc->AddDevice(&d, 1);
            QVERIFY(d.ID > 0);
            ids << d.ID;
        }
        // Everything is saved first, so only the changes below remain for the writer.
        QCOMPARE(m_dc->SaveDevicesNow(), 0);
        struct Renders
        {
            // Records the thread that makes the login-like changes. The probe counts renders made
            // on that thread only.
            QThread *caller = QThread::currentThread();
            std::atomic<int> byCaller{0};
            static void probe(void *context)
            {
                auto *renders = static_cast<Renders *>(context);
                if (QThread::currentThread() == renders->caller)
                    ++renders->byCaller;
            }
        } renders;
        // The store calls this probe each time it renders the text to save, with &renders as its
        // context.
        XMLDeviceInfo::SetSaveRenderProbe(&Renders::probe, &renders);
        for (int id : ids) {
            DEVICE_INFO *d = m_dc->FindDevice(id);
            QVERIFY(d);
            {
                // The channel count is changed under the record's field lock, as a login would
                // change it.
                DEVICE_INFO::FieldLock fields(*d);
                d->TotalChannel = 16;
            }
            d->Release();
            // Asks for a save of this device from the caller's thread, where the probe counts
            // renders.
            m_dc->SaveDevice(id);
        }
        // Renders made on the caller's thread by the three SaveDevice calls, which must be none.
        const int byLogins = renders.byCaller.load();
        const auto countOf = [this](const QByteArray &text) {
            QFile f(path());
            return f.open(QIODevice::ReadOnly) ? f.readAll().count(text) : -1;
        };
        // Waits up to 60 s for the writer to put all three channel counts into the file.
        QTRY_COMPARE_WITH_TIMEOUT(countOf("TotalChannel=\"16\""), 3, 60000);
        DEVICE_INFO edited = makeDevice("10.0.0.9", 80);
        // An operator's edit goes a different way: it renders on the caller's thread and is in the
        // file as soon as ModifyDevice returns.
        QCOMPARE(m_dc->ModifyDevice(ids.first(), &edited), 0);
        const int byEdit = renders.byCaller.load() - byLogins;
        const int editInFile = countOf("10.0.0.9");
        // Unregistered before the checks, so that the probe's context, a local, is never used
        // afterwards.
        XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr);
        QCOMPARE(byLogins, 0);
        QVERIFY(byEdit > 0);
        QCOMPARE(editInFile, 1);
    }

    // The close's save writes the cloud accounts' groups and devices with the rest.
    void closeSaveKeepsTheCloudGroups()
    {
        start();
        const int cloud = addGroup("vennel", 0);
        DEVICE_INFO d = makeDevice("CLOUD-1", 80, cloud, 9);
        m_dc->AddDevice(&d, 1);
        // The cloud group id is set on the data center directly before the close's save.
        m_dc->VennGroupId = cloud;
        QCOMPARE(m_dc->SaveDeviceXml(), 0);
        // After SaveDeviceXml, the device store reports no pending change.
        QVERIFY(!m_dc->GetDeviceStore()->IsChanged());
        const StoredFile file(path());
        // The cloud group and its device are both written with the rest of the store.
        QCOMPARE(file.orgIds(), (QStringList{"0", QString::number(cloud)}));
        QCOMPARE(file.deviceIds(), QStringList{QString::number(d.ID)});
    }

    void releaseAndCreateAgain()
    {
        // A separate global instance from m_dc: GetInstance answers the same object until it is
        // released.
        CDataCenter *a = CDataCenter::GetInstance();
        QCOMPARE(CDataCenter::GetInstance(), a);
        CDataCenter::ReleaseInstance();
        // A second release, with no instance left, must be tolerated.
        CDataCenter::ReleaseInstance();
        CDataCenter *b = CDataCenter::GetInstance();
        QVERIFY(b);
        // A new instance starts with no devices.
        QVERIFY(!b->GetFirstDevice());
        CDataCenter::ReleaseInstance();
    }
};

// Runs the tests without a GUI application. The .moc include builds the Q_OBJECT class that this
// .cpp file defines.
QTEST_GUILESS_MAIN(TestDataCenter)
#include "TestDataCenter.moc"
