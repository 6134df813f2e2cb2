// The device store's own count of its file's size, which every change of devices, groups and group
// channels is judged by before it is made: after each kind of change the count is the size of the
// file a save writes, and at the bound the start reads back a change that needs one byte more is
// refused with nothing changed, while one that fits to the byte is made and saved.
#include <QtTest>

#include "LoweredSizeBound.h"
#include "ModelFixture.h"
#include "model/GroupChannelEntry.h"
#include "model/GroupOrgRecord.h"

#include <functional>
#include <memory>

namespace {
// A file as the program's start finds it: devices kept as elements (one with a child, one of texts
// written with references), groups and group channels; the counter one short of a new digit.
const char *const kFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<GlobalID ID=\"9\" />\n"
    "<OrgInfo>\n\t<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\">\n"
    "\t\t<Org ID=\"7\" OrgName=\"hall\" OrgID=\"0\" OrgType=\"0\" />\n\t</Org>\n</OrgInfo>\n"
    "<DeviceInfo>\n"
    "\t<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"gate\" Adress=\"10.0.0.1\" Port=\"80\" "
    "UserName=\"admin\" PassWord=\"pw\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" "
    "DevFac=\"5\" DevType=\"2\" OrgID=\"7\" />\n"
    "\t<Device ID=\"2\" bIp=\"0\" MAC=\"\" DevName=\"yard\" Adress=\"10.0.0.2\" Port=\"80\" "
    "UserName=\"admin\" PassWord=\"pw\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" "
    "DevFac=\"5\" DevType=\"2\" OrgID=\"0\">\n\t\t<Note text=\"kept\" />\n\t</Device>\n"
    "\t<Device ID=\"3\" bIp=\"0\" MAC=\"\" DevName=\"&apos;q&quot; &#x41;&amp;\" Adress=\"10.0.0.9\" "
    "Port=\"80\" UserName=\"a\" PassWord=\"\" TotalChannel=\"4\" DigitChannel=\"0\" "
    "AlarmChannel=\"0\" DevFac=\"5\" DevType=\"2\" OrgID=\"0\" />\n"
    "</DeviceInfo>\n"
    "<VideoChannelInfo>\n\t<Video ID=\"1\" ChannelNo=\"0\" OrgID=\"7\" />\n</VideoChannelInfo>\n";

// A self-closed empty DeviceInfo and no group channel list; kNoList lacks the device list
// altogether.
const char *const kEmptyList = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"1\" />\n"
                               "<OrgInfo>\n\t<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\" />\n</OrgInfo>\n"
                               "<DeviceInfo />\n";

const char *const kNoList = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"1\" />\n"
                            "<OrgInfo>\n\t<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\" />\n</OrgInfo>\n";

using Change = std::function<bool(XMLDeviceInfo &)>;

// Port 80 matches the file's devices, so only the name and address decide the device's size.
DEVICE_INFO Texts(const QByteArray &name, const QByteArray &address)
{
    DEVICE_INFO d = makeDevice(address.constData(), 80);
    CopyBounded(d.DevName, sizeof d.DevName, name.constData());
    return d;
}

// The device is taken by value and its id cleared before the add, so a caller's copy is never
// changed.
bool Add(XMLDeviceInfo &store, DEVICE_INFO d)
{
    d.ID = 0;
    return store.AddDeviceNode(&d);
}

// The stored device of that id with a new name.
// The file's group "hall" (7, in the root) changed by `change`.
bool ChangeHall(XMLDeviceInfo &store, const std::function<void(GroupOrgRecord *)> &change)
{
    // Set to hall's stored values, so each change lambda alters one field against an otherwise
    // unchanged group.
    GroupOrgRecord hall;
    hall.nId = 7;
    hall.nParentId = 0;
    CopyBounded(hall.szName, sizeof hall.szName, "hall");
    change(&hall);
    return store.ModifyOrgNode(&hall);
}

bool AddGroup(XMLDeviceInfo &store, int parentId, const QByteArray &name)
{
    GroupOrgRecord group;
    CopyBounded(group.szName, sizeof group.szName, name.constData());
    group.nParentId = parentId;
    return store.AddOrgNode(&group);
}

bool AddChannel(XMLDeviceInfo &store, int deviceId, int channel)
{
    GroupChannelEntry entry;
    entry.nDeviceId = deviceId;
    entry.nGroupId = 7;
    entry.nChannel = channel;
    return store.AddVideoChannelNode(&entry, nullptr, false);
}

// Copies the stored device found by the walk so that only its name differs, then modifies it.
// Returns false if no OK device has that id.
bool Rename(XMLDeviceInfo &store, int id, const QByteArray &name)
{
    DEVICE_INFO d;
    d.Clear();
    for (int r = store.GetFirstDevice(&d); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextDevice(&d))
        if (r == XMLDeviceInfo::OK && d.ID == id) {
            CopyBounded(d.DevName, sizeof d.DevName, name.constData());
            return store.ModifyDeviceNode(id, &d, XMLDeviceInfo::SAVE_NEXT_CYCLE);
        }
    return false;
}

// Returns empty bytes when the file cannot be opened.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size());
}
} // namespace

// Lets a std::function be stored as a QTest data column.
Q_DECLARE_METATYPE(Change)

class TestDeviceStoreSize : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Path(const QString &name = QStringLiteral("data.xml")) const { return m_dir.filePath(name); }

    // The changes of devices, groups and group channels; with `others`, also changes the count
    // follows that are not judged on their own.
    static void Changes(bool others)
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Change>("change");
        const QByteArray full(kFile), empty(kEmptyList), none(kNoList);
        // The longest name DEVICE_INFO can hold, made entirely of the character that grows most
        // when escaped.
        const QByteArray apostrophes(DEVICE_INFO::NAME_LEN - 1, '\'');
        QTest::newRow("a plain device added")
            << full << Change([](XMLDeviceInfo &s) { return Add(s, Texts("porch", "10.0.0.3")); });
        QTest::newRow("a device of apostrophes added (six bytes each in the file)")
            << full << Change([apostrophes](XMLDeviceInfo &s) { return Add(s, Texts(apostrophes, "10.0.0.3")); });
        QTest::newRow("a device of other letters added (kept as an element)")
            << full << Change([](XMLDeviceInfo &s) { return Add(s, Texts("Gärten \x01", "10.0.0.3")); });
        QTest::newRow("a device of quotes, a character reference and a control character added")
            << full << Change([](XMLDeviceInfo &s) { return Add(s, Texts("\"a\" &#x41; <b> \x02", "10.0.0.3")); });
        QTest::newRow("the first device of an empty list")
            << empty << Change([](XMLDeviceInfo &s) { return Add(s, Texts("porch", "10.0.0.3")); });
        QTest::newRow("the first device of a file without a list")
            << none << Change([](XMLDeviceInfo &s) { return Add(s, Texts("porch", "10.0.0.3")); });
        QTest::newRow("the id counter gains a digit (9 to 10)")
            << full << Change([](XMLDeviceInfo &s) { return Add(s, Texts("a", "10.0.0.3")); });
        QTest::newRow("a device renamed longer")
            << full << Change([](XMLDeviceInfo &s) { return Rename(s, 1, "the gate by the northern road"); });
        QTest::newRow("a device renamed to apostrophes")
            << full << Change([apostrophes](XMLDeviceInfo &s) { return Rename(s, 1, apostrophes); });
        QTest::newRow("a device with a child renamed shorter")
            << full << Change([](XMLDeviceInfo &s) { return Rename(s, 2, "y"); });
        QTest::newRow("a device deleted")
            << full << Change([](XMLDeviceInfo &s) { return s.DeleteDeviceNode(1) == XMLDeviceInfo::OK; });
        // Id 99 does not exist, so exactly two deletions are expected.
        QTest::newRow("every device deleted in one pass") << full << Change([](XMLDeviceInfo &s) {
            return s.DeleteDeviceNodes({2, 1, 99}) == 2;
        });
        QTest::newRow("a group deleted with its devices")
            << full << Change([](XMLDeviceInfo &s) { return s.DeleteOrgNode(7, true) == XMLDeviceInfo::OK; });
        QTest::newRow("a group added to a group without groups (its tags and the counter grow)")
            << full << Change([](XMLDeviceInfo &s) { return AddGroup(s, 7, "porch"); });
        QTest::newRow("a group added to the root")
            << full << Change([](XMLDeviceInfo &s) { return AddGroup(s, 0, "porch"); });
        // Group names are cut to 63 apostrophes here.
        QTest::newRow("a group of apostrophes added")
            << full << Change([apostrophes](XMLDeviceInfo &s) { return AddGroup(s, 0, apostrophes.left(63)); });
        QTest::newRow("a group renamed longer") << full << Change([](XMLDeviceInfo &s) {
            return ChangeHall(
                s, [](GroupOrgRecord *g) { CopyBounded(g->szName, sizeof g->szName, "the hall by the road"); });
        });
        QTest::newRow("a group renamed to apostrophes") << full << Change([apostrophes](XMLDeviceInfo &s) {
            return ChangeHall(
                s, [&](GroupOrgRecord *g) { CopyBounded(g->szName, sizeof g->szName, apostrophes.constData()); });
        });
        QTest::newRow("a group renamed shorter")
            << full
            << Change([](XMLDeviceInfo &s) { return ChangeHall(s, [](GroupOrgRecord *g) { g->szName[1] = 0; }); });
        // The parent id changes from 0 to a seven-digit id, which lengthens only the stored parent
        // text.
        QTest::newRow("a group moved under a group of a longer id") << full << Change([](XMLDeviceInfo &s) {
            return ChangeHall(s, [](GroupOrgRecord *g) { g->nParentId = 1234567; });
        });
        QTest::newRow("a group marked as a cloud account's")
            << full << Change([](XMLDeviceInfo &s) { return ChangeHall(s, [](GroupOrgRecord *g) { g->nCloud = 9; }); });
        QTest::newRow("a group channel added") << full << Change([](XMLDeviceInfo &s) { return AddChannel(s, 2, 1); });
        QTest::newRow("the first group channel of a file without them")
            << empty << Change([](XMLDeviceInfo &s) { return AddChannel(s, 2, 1); });
        // The size-bound test gets only the rows above, each judged alone.
        if (!others)
            return;
        QTest::newRow("a group channel added, one deleted") << full << Change([](XMLDeviceInfo &s) {
            GroupChannelEntry entry;
            entry.nDeviceId = 2;
            entry.nGroupId = 7;
            entry.nChannel = 1;
            // The add is followed by deleting the file's existing channel (device 1, group 7,
            // channel 0), and 0 is the success answer here.
            return s.AddVideoChannelNode(&entry, nullptr, false) && s.DeleteVideoChannelNode(1, 7, 0) == 0;
        });
    }

private slots:
    void theCountIsTheSavedFile_data() { Changes(true); }
    void theCountIsTheSavedFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(Change, change);
        Write(Path(), file);
        XMLDeviceInfo store;
        // The file is opened, read and saved first, so the count is checked against the store's
        // own written form before any change.
        QCOMPARE(store.Open(Path().toUtf8().constData()), 0);
        QCOMPARE(store.ReadGlobalId(nullptr), 0);
        QCOMPARE(store.Save(), 0);
        QCOMPARE(store.StoredSize(), qint64(Read(Path()).size()));
        QVERIFY(change(store));
        // The count is taken before Save, so it is the store's prediction and not a size measured
        // after writing.
        const qint64 counted = store.StoredSize();
        QCOMPARE(store.Save(), 0);
        QCOMPARE(counted, qint64(Read(Path()).size()));
    }

    // The bound set one byte short of what the change needs, then to it: refused with the store
    // and its file as they were (a save writes the same bytes), then made, the file at the bound.
    void aChangeIsJudgedToTheByte_data() { Changes(false); }
    void aChangeIsJudgedToTheByte()
    {
        QFETCH(QByteArray, file);
        QFETCH(Change, change);
        Write(Path(), file);
        // The twin makes the same change without a bound, to learn the size the change leads to.
        Write(Path(QStringLiteral("twin.xml")), file);
        XMLDeviceInfo store, twin;
        for (XMLDeviceInfo *s : {&store, &twin}) {
            QCOMPARE(s->Open((s == &store ? Path() : Path(QStringLiteral("twin.xml"))).toUtf8().constData()), 0);
            QCOMPARE(s->ReadGlobalId(nullptr), 0);
            QCOMPARE(s->Save(), 0);
        }
        const QByteArray before = Read(Path());
        QVERIFY(change(twin));
        QCOMPARE(twin.Save(), 0);
        const qint64 after = Read(Path(QStringLiteral("twin.xml"))).size();
        // A change that does not grow the file has to succeed under a bound one byte below the
        // current size, and it must save the same bytes as the twin.
        if (after <= before.size()) {
            // What does not grow the file is made even past the bound.
            LoweredSizeBound bound(before.size() - 1);
            QVERIFY(change(store));
            QCOMPARE(store.Save(), 0);
            QCOMPARE(Read(Path()), Read(Path(QStringLiteral("twin.xml"))));
            return;
        }
        {
            // One byte short: the change is refused, and the count, the changed flag and the saved
            // bytes all stay as before.
            LoweredSizeBound bound(after - 1);
            QVERIFY(!change(store));
            QCOMPARE(store.StoredSize(), qint64(before.size()));
            QVERIFY(!store.IsChanged());
            QCOMPARE(store.Save(), 0);
            QCOMPARE(Read(Path()), before);
        }
        // A bound of exactly the needed size: the change is made and the saved file ends at the
        // bound.
        LoweredSizeBound bound(after);
        QVERIFY(change(store));
        QCOMPARE(store.Save(), 0);
        QCOMPARE(Read(Path()), Read(Path(QStringLiteral("twin.xml"))));
        QCOMPARE(qint64(Read(Path()).size()), XmlFileReader::SizeBound());
    }

    // Room set aside for additions made in parts: others are judged as though it were taken, the
    // additions charged to it are made, and what is left of it comes back at its end.
    void roomSetAsideIsForItsOwnAdditions()
    {
        Write(Path(), kFile);
        XMLDeviceInfo store;
        QCOMPARE(store.Open(Path().toUtf8().constData()), 0);
        QCOMPARE(store.ReadGlobalId(nullptr), 0);
        const DEVICE_INFO device = Texts("porch", "10.0.0.3");
        // The bytes one such device adds; the bound leaves room for exactly three of them.
        const qint64 line = XMLDeviceInfo::DeviceBytes(device);
        LoweredSizeBound bound(store.StoredSize() + 3 * line);
        QCOMPARE(store.FreeBytes(), 3 * line);
        auto room = std::make_unique<XMLDeviceInfo::Reservation>();
        // One byte more than the free room cannot be set aside.
        QVERIFY(!store.Reserve(3 * line + 1, room.get()));
        // Setting two devices' worth aside leaves one for everything else.
        QVERIFY(store.Reserve(2 * line, room.get()));
        QCOMPARE(store.FreeBytes(), line);
        DEVICE_INFO other = Texts("other", "10.0.0.4"), mine = Texts("mine", "10.0.0.5");
        int why = XMLDeviceInfo::OK;
        // The one device's worth that is not set aside takes the other device. The next plain add
        // is then refused with TOO_LARGE.
        QVERIFY(store.AddDeviceNode(&other, &why));
        QVERIFY(!store.AddDeviceNode(&mine, &why));
        QCOMPARE(why, int(XMLDeviceInfo::TOO_LARGE));
        // Charged to the room set aside, the same device fits.
        QVERIFY(store.AddDeviceNode(&mine, &why, room.get()));
        QVERIFY(store.FreeBytes() > 0);
        // Destroying the reservation gives back what the addition left unused.
        room.reset();
        QVERIFY(store.FreeBytes() >= line - 16); // the counter's digit aside
        QCOMPARE(store.Save(), 0);
        // After adds through both the free room and the reservation, the count still equals the
        // saved file's size.
        QCOMPARE(store.StoredSize(), qint64(Read(Path()).size()));
    }
};

QTEST_GUILESS_MAIN(TestDeviceStoreSize)
#include "TestDeviceStoreSize.moc"
