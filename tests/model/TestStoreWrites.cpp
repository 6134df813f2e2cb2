// A save that cannot be written, on a full disk or in a read-only data folder: the store reports
// the failure, the file keeps its old version, and what the store holds in memory reaches the
// file with the next save once writing works again. Every store is written owner-only.
#include <QtTest>

#include "FileSizeLimit.h"
#include "LoweredSizeBound.h"
#include "ModelFixture.h"
#include "ReadOnlyFolder.h"
#include "SaveKiller.h"
#include "StartTree.h"
#include "StoreCase.h"
#include "UnwritableFolder.h"
#include "UserStoreFixture.h"
#include "model/SaveTroubleNotice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {
const int kRecords = 40;

// A folder with the records the stores that edit in place need, as a sound installation has them.
bool WriteSound(const UserDataDir &folder)
{
    return folder.write("userinfo.xml", StartTree::userInfo("2"))
        && folder.write("roleinfo.xml", StartTree::roleInfo("2"))
        && folder.write("data.xml", StartTree::dataXml("20", "0"));
}

int OthersMode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 077) : -1;
}
// Far below any store's size with its records.
const rlim_t kFullAt = 512;

QString Notice(int trouble, const QString &path)
{
    return QStringLiteral("%1 %2").arg(trouble).arg(path);
}

// What a store's listener was told, from whichever thread saved. The listeners of the view, user
// and role stores, which outlive any store, go with it.
class Told
{
public:
    ~Told()
    {
        XMLViewInfo::SetSaveListener(nullptr);
        XMLUserInfo::SetSaveListener(nullptr);
        XMLRoleInfo::SetSaveListener(nullptr);
    }
    SaveTroubleNotice::Listener Listener()
    {
        return [this](int trouble, const QString &path) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_told << Notice(trouble, path);
        };
    }
    QStringList All()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_told;
    }

private:
    std::mutex m_mutex;
    QStringList m_told;
};

// The device store's writer cycling every millisecond, its renders counted (a small store's save
// is one render step).
class FastWriter
{
public:
    FastWriter()
    {
        XMLDeviceInfo::SetCycleIntervalMs(1);
        XMLDeviceInfo::SetSaveRenderProbe(&count, nullptr);
    }
    ~FastWriter()
    {
        XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr);
        XMLDeviceInfo::SetCycleIntervalMs(1000);
    }
    static int Renders() { return s_renders.load(); }

private:
    static void count(void *) { ++s_renders; }
    static std::atomic<int> s_renders;
};
std::atomic<int> FastWriter::s_renders{0};
} // namespace

class TestStoreWrites : public QObject
{
    Q_OBJECT

private slots:
    // The device store's writer is a thread of its own.
    void initTestCase() { UnwritableFolder::PrepareEarly(); }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("readOnly");
        for (const QString &name : StoreCase::Names()) {
            QTest::newRow(qPrintable(name + ": full disk")) << name << false;
            QTest::newRow(qPrintable(name + ": read-only folder")) << name << true;
        }
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, store);
        QFETCH(bool, readOnly);
        UserDataDir folder;
        QVERIFY(WriteSound(folder));
        const StoreCase c = StoreCase::Make(store, folder.dir.path(), kRecords);
        QVERIFY2(!c.path.isEmpty(), "the store could not be prepared");

        QVERIFY(c.save(1));
        const QByteArray version1 = SaveKiller::Read(c.path);
        QVERIFY(c.save(0));
        const QByteArray old = SaveKiller::Read(c.path);
        QVERIFY(old != version1);
        {
            std::unique_ptr<ReadOnlyFolder> locked;
            std::unique_ptr<FileSizeLimit> full;
            if (readOnly) {
                locked = std::make_unique<ReadOnlyFolder>(folder.dir.path());
                if (!locked->Ready())
                    QSKIP(qPrintable("the folder cannot be made read-only here: " + locked->Why()));
            } else {
                full = std::make_unique<FileSizeLimit>(kFullAt);
            }
            QVERIFY2(!c.save(1), "a save that was not written was reported as done");
            QCOMPARE(SaveKiller::Read(c.path), old);
        }
        QCOMPARE(c.load(), QString());
        QVERIFY(c.saveAgain());
        QCOMPARE(SaveKiller::Read(c.path), version1);
        // Nothing but the store itself is left behind.
        const QStringList files = QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &f : files)
            QVERIFY2(!f.startsWith(QFileInfo(c.path).fileName() + "."), qPrintable(f + " was left behind"));
    }

    // A store grown past the size bound by its ordinary road (one more record, saved as that
    // road saves): the save is refused and reported, the file keeps its old version, the store's
    // notice tells that it would be too large (the one notice every store's failed saves take to
    // the operator), and the next start, under the same bound, reads every record the file
    // holds. The device store refuses the record itself, before it changes anything: its file
    // stays, nothing of it waits in memory, and there is no failed save to tell. The bound is
    // lowered to the file as it is, so that no store needs 64 MiB of records; the device import's
    // test meets the real bound. The record plan's week, which holds at most six periods a day and
    // cannot grow, is saved again under a bound one byte below its file.
    void aStoreGrownPastTheBoundKeepsItsFile_data()
    {
        QTest::addColumn<QString>("store");
        for (const QString &name : StoreCase::Names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void aStoreGrownPastTheBoundKeepsItsFile()
    {
        QFETCH(QString, store);
        UserDataDir folder;
        QVERIFY(WriteSound(folder));
        Told told;
        const StoreCase c = StoreCase::Make(store, folder.dir.path(), kRecords);
        QVERIFY2(!c.path.isEmpty(), "the store could not be prepared");
        QVERIFY(c.save(0));
        const QByteArray old = SaveKiller::Read(c.path);
        c.listen(told.Listener());
        auto bound = std::make_unique<LoweredSizeBound>(c.grow ? old.size() : old.size() - 1);
        QVERIFY2(!(c.grow ? c.grow() : c.saveAgain()), "a save that was not written was reported as done");
        QCOMPARE(SaveKiller::Read(c.path), old);
        const bool judged = store == QLatin1String("data.xml");
        QCOMPARE(told.All(), judged ? QStringList() : QStringList{Notice(SaveTroubleNotice::TOO_LARGE, c.path)});
        if (judged) {
            QVERIFY(c.saveAgain());
            QCOMPARE(SaveKiller::Read(c.path), old);
        }
        if (!c.grow)
            bound.reset(); // below the file itself
        QCOMPARE(c.load(), QString());
        const QStringList files = QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &f : files)
            QVERIFY2(!f.startsWith(QFileInfo(c.path).fileName() + "."), qPrintable(f + " was left behind"));
    }

    // The real bound (64 MiB) on the device store's road: devices whose texts the file holds six
    // times over (apostrophes, "&apos;" there, up to each field's length) added until the file
    // would pass it. The device that would pass it is refused before anything changes; the store
    // saves every device it took, within the bound, and a new store (the next start) reads each.
    void theDeviceStoreKeepsItsFileAtTheRealBound()
    {
        QCOMPARE(XmlFileReader::SizeBound(), qint64(XmlFileReader::MAX_FILE_SIZE));
        QTemporaryDir folder;
        const QString path = folder.path() + "/data.xml";
        const QByteArray file = path.toUtf8();
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(folder.path()), 0);
        XMLDeviceInfo store;
        QCOMPARE(store.Open(file.constData()), 0);
        DEVICE_INFO first = makeDevice("10.0.0.1", 80);
        QVERIFY(store.AddDeviceNode(&first));
        QCOMPARE(store.Save(), 0);
        const auto apostrophes = [](int length, const QByteArray &tail) {
            return QByteArray(length - 1 - tail.size(), '\'') + tail;
        };
        // About 2.4 KB each in the file: 28,000 pass the bound.
        int added = 1;
        for (int i = 0; i < 30000; ++i) {
            const QByteArray tail = QByteArray::number(i);
            DEVICE_INFO device = makeDevice("", 80);
            CopyBounded(device.DevName, sizeof device.DevName, apostrophes(DEVICE_INFO::NAME_LEN, tail).constData());
            CopyBounded(device.Adress, sizeof device.Adress, apostrophes(DEVICE_INFO::ADDRESS_LEN, tail).constData());
            CopyBounded(device.UserName, sizeof device.UserName, apostrophes(DEVICE_INFO::USER_LEN, "").constData());
            CopyBounded(device.PassWord, sizeof device.PassWord,
                        apostrophes(DEVICE_INFO::PASSWORD_LEN, "").constData());
            CopyBounded(device.MAC, sizeof device.MAC, apostrophes(DEVICE_INFO::P2PID_LEN, tail).constData());
            int why = XMLDeviceInfo::OK;
            if (!store.AddDeviceNode(&device, &why)) {
                QCOMPARE(why, int(XMLDeviceInfo::TOO_LARGE));
                break;
            }
            ++added;
        }
        QVERIFY(added > 20000 && added < 30000);
        const qint64 counted = store.StoredSize();
        QVERIFY(counted <= XmlFileReader::SizeBound());
        QCOMPARE(store.Save(), 0);
        QCOMPARE(QFileInfo(path).size(), counted);
        XMLDeviceInfo next;
        QCOMPARE(next.Open(file.constData()), 0);
        DEVICE_INFO read;
        int readBack = 0;
        for (int r = next.GetFirstDevice(&read); r != XMLDeviceInfo::NOT_FOUND; r = next.GetNextDevice(&read))
            readBack += r == XMLDeviceInfo::OK ? 1 : 0;
        QCOMPARE(readBack, added);
    }

    // Also over a file that others could read: the store that replaces it is the owner's alone.
    void savedStoreIsOwnerOnly_data()
    {
        QTest::addColumn<QString>("store");
        for (const QString &name : StoreCase::Names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void savedStoreIsOwnerOnly()
    {
        QFETCH(QString, store);
        UserDataDir folder;
        QVERIFY(WriteSound(folder));
        const StoreCase c = StoreCase::Make(store, folder.dir.path(), 1);
        QVERIFY2(!c.path.isEmpty(), "the store could not be prepared");
        QVERIFY(c.save(0));
        QVERIFY(QFile::setPermissions(c.path,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        QCOMPARE(OthersMode(c.path), 044);
        QVERIFY(c.save(1));
        QCOMPARE(OthersMode(c.path), 0);
    }

    // The writer's cycle cannot write "data.xml": the operator is told once, however many cycles
    // fail, and the changes stay in memory (an addition, what a login found); once the folder
    // takes writes, the writer saves them by itself and that is told once too. A failure met
    // before anyone listens is told to the listener set later.
    void writerKeepsWhatItCannotWriteAndTellsOnce_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("listenLate");
        QTest::newRow("full disk") << true << false;
        QTest::newRow("read-only folder") << false << false;
        QTest::newRow("read-only folder, listened to after the failure") << false << true;
    }
    void writerKeepsWhatItCannotWriteAndTellsOnce()
    {
        QFETCH(bool, full);
        QFETCH(bool, listenLate);
        QTemporaryDir folder;
        const QString path = folder.path() + "/data.xml";
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(folder.path()), 0);
        FastWriter writer;
        Told told;
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path.toUtf8().constData()), 0);
        if (!listenLate)
            store.SetSaveListener(told.Listener());
        DEVICE_INFO found = makeDevice("10.0.0.1", 80);
        QVERIFY(store.AddDeviceNode(&found));
        QCOMPARE(store.Save(), 0);
        const QByteArray old = SaveKiller::Read(path);
        store.start();
        const QString notWritten = Notice(SaveTroubleNotice::NOT_WRITTEN_KEPT, path);
        DEVICE_INFO added = makeDevice("10.0.0.2", 80);
        {
            UnwritableFolder unwritable(folder.path(), full ? kFullAt : 0);
            if (!unwritable.Ready())
                QSKIP(qPrintable("the folder cannot be made read-only here: " + unwritable.Why()));
            // An addition, as the device list makes it, asks the next cycle for a save.
            QVERIFY(store.AddDeviceNode(&added));
            store.RequestSave();
            int renders = FastWriter::Renders();
            if (listenLate) {
                // The writer's second try begins once the first has failed.
                QTRY_VERIFY(FastWriter::Renders() > renders + 1);
                QVERIFY(told.All().isEmpty());
                store.SetSaveListener(told.Listener());
            }
            QTRY_COMPARE(told.All(), QStringList{notWritten});
            // What a login found is saved by the next cycle: it fails as well, and so do the
            // writer's later tries.
            found.TotalChannel = 16;
            QVERIFY(store.ModifyDeviceNode(found.ID, &found, XMLDeviceInfo::SAVE_NEXT_CYCLE));
            renders = FastWriter::Renders();
            QTRY_VERIFY(FastWriter::Renders() > renders + 2);
            QCOMPARE(told.All(), QStringList{notWritten});
            QVERIFY(store.IsChanged());
            QCOMPARE(SaveKiller::Read(path), old);
        }
        QTRY_COMPARE(told.All(), (QStringList{notWritten, Notice(SaveTroubleNotice::WRITTEN_AGAIN, path)}));
        QTRY_VERIFY(!store.IsChanged());
        QCOMPARE(store.Stop(), 0);
        StoredFile file(path);
        QCOMPARE(file.deviceIds(), (QStringList{QString::number(found.ID), QString::number(added.ID)}));
        QCOMPARE(QByteArray(file.device(QByteArray::number(found.ID).constData())->Attribute("TotalChannel")),
                 QByteArray("16"));
        QCOMPARE(told.All().size(), 2);
    }

    // The saved views and the tour plans, whose changes no cycle saves: a change that cannot be
    // written is told once however many follow, and the first that is written again is told.
    // The tour plans keep what was not written and write it with the next save.
    void failedChangesOfViewsAndToursAreToldOnce_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("full");
        for (const char *store : {"viewinfo.xml", "MonitorScheme.xml"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: full disk").arg(store))) << store << true;
            QTest::newRow(qPrintable(QStringLiteral("%1: read-only folder").arg(store))) << store << false;
        }
    }
    void failedChangesOfViewsAndToursAreToldOnce()
    {
        QFETCH(QString, store);
        QFETCH(bool, full);
        UserDataDir folder;
        const QString path = folder.path(store);
        Told told;
        XMLMonitorScheme tours;
        const bool views = store == QLatin1String("viewinfo.xml");
        // Each change names itself; whether the store took it.
        std::function<bool(const QString &)> change;
        if (views) {
            XMLViewInfo::CreateDefaultFile();
            for (int i = 0; i < kRecords; ++i)
                QCOMPARE(XMLViewInfo::AddGroup(QStringLiteral("group%1").arg(i)), int(STORE_OK));
            QMap<QString, QString> groups;
            XMLViewInfo::GetGroupList(groups);
            change = [first = groups.firstKey()](const QString &name) {
                return XMLViewInfo::RenameGroup(first, name) == STORE_OK;
            };
            XMLViewInfo::SetSaveListener(told.Listener());
        } else {
            tours.Load(path.toUtf8().constData()); // no file yet: the path is taken all the same
            change = [&tours](const QString &name) {
                return tours.AddPlan(name.toUtf8().constData()) && tours.Save() == XMLMonitorScheme::OK;
            };
            QVERIFY(change(QStringLiteral("first")));
            tours.SetSaveListener(told.Listener());
        }
        for (int i = 0; i < kRecords && !views; ++i)
            QVERIFY(tours.AddPlan(QByteArray("plan" + QByteArray::number(i)).constData()));
        QVERIFY(change(QStringLiteral("sound")));
        QVERIFY(told.All().isEmpty());
        const QString notWritten = Notice(SaveTroubleNotice::NOT_WRITTEN, path);
        {
            UnwritableFolder unwritable(folder.dir.path(), full ? kFullAt : 0);
            if (!unwritable.Ready())
                QSKIP(qPrintable("the folder cannot be made read-only here: " + unwritable.Why()));
            QVERIFY(!change(QStringLiteral("lostA")));
            QCOMPARE(told.All(), QStringList{notWritten});
            QVERIFY(!change(QStringLiteral("lostB")));
            QCOMPARE(told.All(), QStringList{notWritten});
            QVERIFY(!SaveKiller::Read(path).contains("lost"));
        }
        QVERIFY(change(QStringLiteral("again")));
        QCOMPARE(told.All(), (QStringList{notWritten, Notice(SaveTroubleNotice::WRITTEN_AGAIN, path)}));
        QVERIFY(change(QStringLiteral("later")));
        QCOMPARE(told.All().size(), 2);
        const QByteArray text = SaveKiller::Read(path);
        QVERIFY(text.contains("later"));
        // The tour plans held the changes that were not written.
        QCOMPARE(text.contains("lostA") && text.contains("lostB"), !views);
    }
};

QTEST_GUILESS_MAIN(TestStoreWrites)
#include "TestStoreWrites.moc"
