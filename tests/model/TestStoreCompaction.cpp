#include "ModelFixture.h"
#include "app/StartHeapPolicy.h"
#include "model/XMLDeviceInfo.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>

// The devices read at Open are compacted by the store's writer thread after the start. The store
// ends compact and answers, walks and saves as a twin store opened on the same file and never
// compacted, also when they come between the writer's holds of the document or beside them.
class TestStoreCompaction : public QObject
{
    Q_OBJECT

    // While shut, holds the writer thread before each taking of the document until the test lets
    // it pass once.
    struct Gate
    {
        const QThread *writer = nullptr;
        std::atomic<bool> shut{true};
        QSemaphore arrived, passes;
        static void probe(void *context)
        {
            auto *gate = static_cast<Gate *>(context);
            if (QThread::currentThread() != gate->writer || !gate->shut.load())
                return;
            gate->arrived.release();
            gate->passes.acquire();
        }
        bool arrive() { return arrived.tryAcquire(1, 60000); }
        // The writer takes the document once and comes back to the gate.
        bool step()
        {
            passes.release();
            return arrive();
        }
        void open()
        {
            shut.store(false);
            passes.release();
        }
    };
    struct GatedStore
    {
        Gate gate;
        XMLDeviceInfo store;
        bool start()
        {
            gate.writer = &store;
            XMLDeviceInfo::SetDocumentLockProbe(&Gate::probe, &gate);
            store.start();
            return gate.arrive();
        }
        ~GatedStore()
        {
            gate.open();
            store.Stop();
            XMLDeviceInfo::SetDocumentLockProbe(nullptr, nullptr);
        }
    };

    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Devices 1..count in four groups. Device 3 has a child and device 300 a text: those two stay
    // elements. A comment stands among them.
    static QByteArray storeFile(int count)
    {
        QByteArray devices;
        for (int i = 1; i <= count; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray end = i == 3 ? "><Sub A=\"1\" /></Device>\n" : i == 300 ? ">text</Device>\n" : " />\n";
            devices += "<Device ID=\"" + n + "\" bIp=\"0\" MAC=\"p" + n + "\" DevName=\"cam " + n + "\" Adress=\"10.0."
                + QByteArray::number(i / 256) + "." + QByteArray::number(i % 256)
                + "\" Port=\"8000\" UserName=\"admin\" PassWord=\"p&amp;w\" TotalChannel=\"4\" DigitChannel=\"0\" "
                  "AlarmChannel=\"0\" DevFac=\"5\" DevType=\"2\" OrgID=\""
                + QByteArray::number(i % 4) + "\"" + end;
            if (i == 10)
                devices += "<!-- a note -->\n";
        }
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"" + QByteArray::number(count + 10)
            + "\" />\n<OrgInfo>\n<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\" />\n</OrgInfo>\n"
              "<DeviceInfo>\n"
            + devices + "</DeviceInfo>\n";
    }

    static QByteArray walk(XMLDeviceInfo &store, int first, int last, DEVICE_INFO *d)
    {
        QByteArray out;
        for (int i = first, r = 0; i < last; ++i) {
            d->Clear();
            r = i == 0 ? store.GetFirstDevice(d) : store.GetNextDevice(d);
            out += QByteArray::number(r) + ' ' + QByteArray::number(d->ID) + ' ' + QByteArray(d->MAC) + ' '
                + QByteArray(d->DevName) + ' ' + QByteArray(d->Adress) + ' ' + QByteArray::number(d->Port) + ' '
                + QByteArray(d->PassWord) + ' ' + QByteArray::number(d->OrgID) + '\n';
            if (r == XMLDeviceInfo::NOT_FOUND)
                break;
        }
        return out;
    }

    // The whole walk and the lookups of every device.
    static QByteArray answers(XMLDeviceInfo &store, int count)
    {
        DEVICE_INFO d;
        QByteArray out = walk(store, 0, count + 10, &d);
        for (int i = 0; i <= count + 1; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray address = "10.0." + QByteArray::number(i / 256) + "." + QByteArray::number(i % 256);
            out += QByteArray::number(store.HasDeviceNode(i))
                + QByteArray::number(store.DeviceNameExists(("cam " + n).constData()))
                + QByteArray::number(store.AddressPortExists(address.constData(), 8000))
                + QByteArray::number(store.HasDeviceNodeByAddress(address.constData()))
                + QByteArray::number(store.P2PIdExists(("p" + n).constData())) + ' ';
        }
        return out;
    }

    static QByteArray saved(XMLDeviceInfo &store, const QString &path)
    {
        if (store.Save() != XMLDeviceInfo::OK)
            return "not saved";
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("not read");
    }

private slots:
    void init() { XMLDeviceInfo::SetCycleIntervalMs(1); }
    void cleanup() { XMLDeviceInfo::SetCycleIntervalMs(1000); }

    // Step by step: the start's walk leaves the devices as read, the writer compacts a chunk a hold
    // from its second cycle on, and what comes between its holds (saves, walks it overtakes,
    // deletions at its place, changes, additions) answers as the twin does.
    void compactsAfterTheStartAnsweringAsBefore()
    {
        const int chunk = XMLDeviceInfo::COMPACT_CHUNK, count = 2 * chunk + 100;
        writeFile(path("twin.xml"), storeFile(count));
        writeFile(path("data.xml"), storeFile(count));
        XMLDeviceInfo twin;
        QCOMPARE(twin.Open(path("twin.xml").toUtf8().constData()), 0);
        GatedStore gated;
        XMLDeviceInfo &store = gated.store;
        QCOMPARE(store.Open(path("data.xml").toUtf8().constData()), 0);
        QCOMPARE(answers(store, count), answers(twin, count));
        QCOMPARE(store.DeviceElements(), count);
        QVERIFY(store.Compacting());

        QVERIFY(gated.start());
        for (int steps = 0; store.DeviceElements() == count && steps < 20; ++steps)
            QVERIFY(gated.gate.step());
        QCOMPARE(store.DeviceElements(), count - (chunk - 1));
        QCOMPARE(saved(store, path("data.xml")), saved(twin, path("twin.xml")));
        QCOMPARE(answers(store, count), answers(twin, count));

        // A walk whose next device the writer replaces.
        DEVICE_INFO d, e;
        QCOMPARE(walk(store, 0, 300, &d), walk(twin, 0, 300, &e));
        for (int steps = 0; store.DeviceElements() > count - (2 * chunk - 2) && steps < 20; ++steps)
            QVERIFY(gated.gate.step());
        QCOMPARE(store.DeviceElements(), count - (2 * chunk - 2));
        QCOMPARE(walk(store, 300, count + 10, &d), walk(twin, 300, count + 10, &e));

        // The device the writer looks at next is deleted, its group's too; one further on is changed.
        for (XMLDeviceInfo *s : {&store, &twin}) {
            QCOMPARE(s->DeleteDeviceNode(2 * chunk + 1), 0);
            s->DeleteGroupDeviceNodes((2 * chunk + 2) % 4);
            DEVICE_INFO changed = makeDevice("10.9.0.1", 81, 1);
            changed.ID = count - 1;
            QVERIFY(s->ModifyDeviceNode(changed.ID, &changed));
            DEVICE_INFO added = makeDevice("10.9.0.2", 82, 1);
            QVERIFY(s->AddDeviceNode(&added));
        }
        gated.gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!store.Compacting(), 60000);
        QCOMPARE(store.DeviceElements(), 2);
        QCOMPARE(answers(store, count + 1), answers(twin, count + 1));
        QCOMPARE(saved(store, path("data.xml")), saved(twin, path("twin.xml")));
    }

    // While the program's start goes on (its heap policy held), cycles pass without compaction.
    void waitsForTheEndOfTheStart()
    {
        const int count = XMLDeviceInfo::COMPACT_CHUNK + 10;
        writeFile(path("data.xml"), storeFile(count));
        StartHeapPolicy start(0, {[](StartHeapPolicy::Setting, int) {}, [](qint64) {}, [] {}});
        GatedStore gated;
        XMLDeviceInfo &store = gated.store;
        QCOMPARE(store.Open(path("data.xml").toUtf8().constData()), 0);
        QVERIFY(gated.start());
        for (int steps = 0; steps < 10; ++steps)
            QVERIFY(gated.gate.step());
        QCOMPARE(store.DeviceElements(), count);
        start.End();
        for (int steps = 0; store.DeviceElements() == count && steps < 20; ++steps)
            QVERIFY(gated.gate.step());
        QCOMPARE(store.DeviceElements(), count - (XMLDeviceInfo::COMPACT_CHUNK - 1));
    }

    // The writer compacts freely while this thread walks and looks up (under the thread checker):
    // every answer is the twin's.
    void lookupsBesideTheCompaction()
    {
        const int count = 8 * XMLDeviceInfo::COMPACT_CHUNK;
        writeFile(path("twin.xml"), storeFile(count));
        writeFile(path("data.xml"), storeFile(count));
        XMLDeviceInfo twin;
        QCOMPARE(twin.Open(path("twin.xml").toUtf8().constData()), 0);
        const QByteArray want = answers(twin, count);
        GatedStore gated;
        XMLDeviceInfo &store = gated.store;
        QCOMPARE(store.Open(path("data.xml").toUtf8().constData()), 0);
        QVERIFY(gated.start());
        DEVICE_INFO d, e;
        const QByteArray begun = walk(store, 0, 1, &d);
        gated.gate.open();
        QCOMPARE(begun + walk(store, 1, count + 10, &d), walk(twin, 0, count + 10, &e));
        const QDeadlineTimer limit(60000);
        do {
            QCOMPARE(answers(store, count), want);
        } while (store.Compacting() && !limit.hasExpired());
        QVERIFY(!store.Compacting());
        QCOMPARE(store.DeviceElements(), 2);
        QCOMPARE(saved(store, path("data.xml")), saved(twin, path("twin.xml")));
    }
};

QTEST_GUILESS_MAIN(TestStoreCompaction)
#include "TestStoreCompaction.moc"
