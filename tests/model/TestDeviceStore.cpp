/*
 * Tests the XML device store against a data.xml file in one temporary directory: how ids come from
 * a single counter and are read back, when changes reach the file (counted cycles, requested
 * saves, holds, immediate rewrites, Stop), how the store's lookups follow each change, and how
 * numbers and texts in elements are parsed. Each test builds a store with freshStore or from
 * handwritten file text, then checks both the store's answers and the bytes on disk. The threaded
 * tests install process-wide probes through XMLDeviceInfo's static setters, to hold a save inside
 * its render and to learn when a changing thread reaches its turn or the document lock. Probes and
 * the cycle interval are process-wide, so each test that sets them clears or restores them before
 * its checks can return early.
 */
#include "ModelFixture.h"
#include "model/XMLDeviceInfo.h"

#include <QDir>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

class TestDeviceStore : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object and shared by every slot; init clears the store file and
    // its ".damaged" copy between slots.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.path() + "/data.xml"; }
    // Replaces data.xml with exactly these bytes; false when the file cannot be opened or the
    // write comes up short, so callers wrap it in QVERIFY.
    bool writeText(const QByteArray &text) const
    {
        QFile f(path());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }
    // A missing or unopenable file reads as empty, so a later contains() check fails instead of
    // crashing.
    QByteArray fileText() const
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Creates the default file, opens it, reads its counter and saves, leaving an unchanged store
    // whose first id is 1; a failing QCOMPARE here returns from this helper only, and the calling
    // test goes on.
    void freshStore(XMLDeviceInfo &store)
    {
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(m_dir.path()), 0);
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        int id = 0;
        QCOMPARE(store.ReadGlobalId(&id), 0);
        QCOMPARE(store.Save(), 0);
    }

    // A store of more than two render steps; the first device's address is "10.1.0.0".
    void storeOfSeveralSteps(XMLDeviceInfo &store, int *firstId)
    {
        freshStore(store);
        // 2 * RENDER_STEP + 10 devices give a render two full steps and a third step of 10.
        for (int i = 0; i < 2 * XMLDeviceInfo::RENDER_STEP + 10; ++i) {
            DEVICE_INFO d = makeDevice(
                QByteArray("10.1." + QByteArray::number(i / 256) + '.' + QByteArray::number(i % 256)).constData(), 80);
            QVERIFY(store.AddDeviceNode(&d));
            if (i == 0)
                *firstId = d.ID;
        }
    }

    // The render's probe and the change's turn probe, for the threads marked as changers.
    struct RenderProbes
    {
        // thread_local: only a thread that sets it to true reports its turn, while the saving
        // thread and the test thread keep false.
        static thread_local bool changer;
        // Runs at every render step, through step; the tests use it to hold a render or to start
        // changes beside it.
        std::function<void()> onStep;
        // Released once for each turn probe fired on a changer thread, so the test can wait until
        // a change is waiting behind a render.
        QSemaphore changerHasTurn;
        // Turns the C-style probe call back into the member call; context is the object the
        // constructor installed.
        static void step(void *context) { static_cast<RenderProbes *>(context)->onStep(); }
        // Fires on every thread that enters a change's turn; only threads marked as changers are
        // counted.
        static void turn(void *context)
        {
            if (changer)
                static_cast<RenderProbes *>(context)->changerHasTurn.release();
        }
        // Installs both probes pointing at this object, which must outlive every save that can
        // call them; the tests keep it on the stack of the test body.
        explicit RenderProbes(std::function<void()> f) : onStep(std::move(f))
        {
            XMLDeviceInfo::SetSaveRenderProbe(&step, this);
            XMLDeviceInfo::SetChangeTurnProbe(&turn, this);
        }
        // Clears both probes, so no later save calls into a destroyed object.
        ~RenderProbes()
        {
            XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr);
            XMLDeviceInfo::SetChangeTurnProbe(nullptr, nullptr);
        }
    };

private slots:
    // Runs before every test: no test reads the file or damaged copy another one left.
    void init()
    {
        QFile::remove(path());
        QFile::remove(path() + ".damaged");
    }

    void freshFileHasDeclarationCounterAndRootGroup()
    {
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(m_dir.path()), 0);
        const QByteArray text = fileText();
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
        QVERIFY(text.contains("<GlobalID ID=\"1\" />"));
        QVERIFY(text.contains("<Org ID=\"0\" OrgName=\"DeviceGroud\" OrgID=\"0\" OrgType=\"0\" />"));
        QVERIFY(text.contains("<DeviceInfo />"));
        QVERIFY(!text.contains("VideoChannelInfo"));
        // The sections must come in the order counter, groups, devices.
        const int globalAt = text.indexOf("GlobalID"), orgAt = text.indexOf("OrgInfo"),
                  devAt = text.indexOf("DeviceInfo");
        QVERIFY(globalAt < orgAt && orgAt < devAt);
    }

    // Devices and groups draw from the same counter: the device gets 1, the group 2, and the saved
    // counter is 3, the next id to give; the root group keeps id 0.
    void idsComeFromOneCounter()
    {
        XMLDeviceInfo store;
        freshStore(store);
        DEVICE_INFO dev = makeDevice("10.0.0.1", 8000);
        QVERIFY(store.AddDeviceNode(&dev));
        QCOMPARE(dev.ID, 1);
        GroupOrgRecord group;
        std::strcpy(group.szName, "hall");
        QVERIFY(store.AddOrgNode(&group));
        QCOMPARE(group.nId, 2);
        QCOMPARE(store.Save(), 0);
        StoredFile file(path());
        QVERIFY(file.ok);
        QCOMPARE(file.globalId(), QString("3"));
        QCOMPARE(file.deviceIds(), QStringList{"1"});
        QCOMPARE(file.orgIds(), (QStringList{"0", "2"}));
    }

    void counterBehindIdsInUseIsRaised()
    {
        // The counter says 2, below group 7 and device 5 that are already in use.
        writeFile(
            path(),
            "<GlobalID ID=\"2\" /><OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"r\"><Org ID=\"7\" OrgID=\"0\" /></Org></OrgInfo>"
            "<DeviceInfo><Device ID=\"5\" bIp=\"0\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" /></DeviceInfo>");
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        int id = 0;
        QCOMPARE(store.ReadGlobalId(&id), 0);
        // Reading raises the counter to 8, one above the highest id in use, 7.
        QCOMPARE(id, 8);
    }

    // A counter past int has given out every id: it does not start again below ids that other
    // files may still name. One that is no number is raised past the ids in use.
    void counterIsReadWholeOrNotAtAll_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("next");
        // The result ReadGlobalId gives when the counter's text is not a whole number; the store
        // still opens and the counter is raised.
        const int missing = XMLDeviceInfo::ATTRIBUTE_MISSING;
        // 12 lies above the highest id in use, 7, so it is kept as read.
        QTest::newRow("above the ids in use") << QByteArray("12") << 0 << 12;
        // Values past int clamp to INT32_MAX instead of wrapping to a low or negative counter; at
        // INT32_MAX the next addition is refused.
        QTest::newRow("just above int") << QByteArray("2147483648") << 0 << INT32_MAX;
        QTest::newRow("32 bits") << QByteArray("4294967295") << 0 << INT32_MAX;
        QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << 0 << INT32_MAX;
        // Refused as a whole, so the counter is raised as if absent: one above id 7 gives 8.
        QTest::newRow("trailing text") << QByteArray("12abc") << missing << 8;
        // A negative counter reads with result 0 but is raised to 8 all the same.
        QTest::newRow("negative") << QByteArray("-5") << 0 << 8;
    }
    void counterIsReadWholeOrNotAtAll()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(int, next);
        writeFile(path(),
                  "<GlobalID ID=\"" + text
                      + "\" /><OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"r\"><Org ID=\"7\" OrgID=\"0\" />"
                        "</Org></OrgInfo><DeviceInfo /><VideoChannelInfo />");
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        // A null pointer is taken: only the result and the store's counter are wanted.
        QCOMPARE(store.ReadGlobalId(nullptr), result);
        QCOMPARE(store.NextFreeId(), next);
        DEVICE_INFO dev = makeDevice("10.0.0.1", 8000);
        // An addition succeeds only while the next id is below INT32_MAX; with the counter clamped
        // there, it is refused.
        QCOMPARE(store.AddDeviceNode(&dev), next < INT32_MAX);
    }

    void counterIsRaisedWithoutGlobalId_data()
    {
        QTest::addColumn<QByteArray>("globalId");
        QTest::addColumn<int>("result");
        // Without the element the result is NOT_FOUND, with it but without ID it is
        // ATTRIBUTE_MISSING; both rows are raised to the same next id.
        QTest::newRow("no GlobalID") << QByteArray() << int(XMLDeviceInfo::NOT_FOUND);
        QTest::newRow("GlobalID without ID") << QByteArray("<GlobalID />") << int(XMLDeviceInfo::ATTRIBUTE_MISSING);
    }

    void counterIsRaisedWithoutGlobalId()
    {
        QFETCH(QByteArray, globalId);
        QFETCH(int, result);
        writeFile(
            path(),
            globalId
                + "<OrgInfo><Org ID=\"0\" OrgID=\"0\" OrgName=\"r\"><Org ID=\"7\" OrgID=\"0\" /></Org></OrgInfo>"
                  "<DeviceInfo><Device ID=\"5\" bIp=\"0\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" /></DeviceInfo>");
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        int id = 0;
        QCOMPARE(store.ReadGlobalId(&id), result);
        // The highest id in use is group 7, so 8 is next whichever way the counter was missing.
        QCOMPARE(store.NextFreeId(), 8);
        DEVICE_INFO dev = makeDevice("10.0.0.1", 8000);
        QVERIFY(store.AddDeviceNode(&dev));
        // The counter raised at open is the one additions draw from.
        QCOMPARE(dev.ID, 8);
        // An id given by the caller that is in use is refused, for devices and groups alike.
        DEVICE_INFO clash = makeDevice("10.0.0.2", 8000);
        clash.ID = 5;
        QVERIFY(!store.AddDeviceNode(&clash));
        GroupOrgRecord group;
        group.nId = 7;
        QVERIFY(!store.AddOrgNode(&group));
        QCOMPARE(store.Save(), 0);
        StoredFile file(path());
        // The refused additions added no element; only device 5 from the file and the new 8 are
        // saved.
        QCOMPARE(file.deviceIds(), (QStringList{"5", "8"}));
        QCOMPARE(file.orgIds(), (QStringList{"0", "7"}));
        // One past the last id given, 8; the refused additions did not move the counter.
        QCOMPARE(file.globalId(), QString("9"));
    }

    // SaveCycle returns the save's result on the counted cycle (0 here, FILE_ERROR when writing
    // fails) and 1 on every other cycle, even one that writes a requested save.
    void changeIsSavedOnThirtiethCycle()
    {
        XMLDeviceInfo store;
        freshStore(store);
        GroupOrgRecord group;
        std::strcpy(group.szName, "late");
        store.AddOrgNode(&group);
        // Cycles 1 to SAVE_CYCLES - 1 leave a plain change unwritten.
        for (int i = 1; i < XMLDeviceInfo::SAVE_CYCLES; ++i) {
            QCOMPARE(store.SaveCycle(), 1);
            QVERIFY2(!fileText().contains("late"), qPrintable(QString("saved on cycle %1").arg(i)));
        }
        QCOMPARE(store.SaveCycle(), 0);
        QVERIFY(fileText().contains("late"));
        QVERIFY(!store.IsChanged());
        QCOMPARE(store.SaveCycle(), 1); // nothing to do
    }

    // A requested save is written by the very next cycle, and that write sets the cycle count back
    // to 0.
    void requestedSaveIsWrittenInNextCycle()
    {
        XMLDeviceInfo store;
        freshStore(store);
        DEVICE_INFO dev = makeDevice("10.0.0.9", 80);
        store.AddDeviceNode(&dev);
        store.RequestSave();
        QCOMPARE(store.SaveCycle(), 1);
        QVERIFY(fileText().contains("10.0.0.9"));
        QCOMPARE(store.CycleCount(), 0);
    }

    // Held, no cycle writes, however many pass; released, the next one writes what was added.
    void heldCyclesWriteOnlyAfterTheRelease()
    {
        XMLDeviceInfo store;
        freshStore(store);
        // Holds are counted: two holds need two releases before a cycle writes.
        store.HoldCycleSaves(true);
        store.HoldCycleSaves(true);
        DEVICE_INFO dev = makeDevice("10.0.0.9", 80);
        store.AddDeviceNode(&dev);
        store.RequestSave();
        // While held even the counted cycle writes nothing and returns 1.
        for (int i = 0; i <= XMLDeviceInfo::SAVE_CYCLES; ++i)
            QCOMPARE(store.SaveCycle(), 1);
        store.HoldCycleSaves(false);
        // One release of two still leaves the store held, so the file lacks the device.
        QCOMPARE(store.SaveCycle(), 1);
        QVERIFY(!fileText().contains("10.0.0.9"));
        store.HoldCycleSaves(false);
        // The second release frees the pending save, and this cycle writes it.
        QCOMPARE(store.SaveCycle(), 1);
        QVERIFY(fileText().contains("10.0.0.9"));
        QVERIFY(!store.IsChanged());
    }

    // A modification is written at once, without a cycle or a Save call.
    void rewrittenDeviceIsSavedAtOnce()
    {
        XMLDeviceInfo store;
        freshStore(store);
        DEVICE_INFO dev = makeDevice("10.0.0.9", 80);
        store.AddDeviceNode(&dev);
        std::strcpy(dev.DevName, "renamed");
        QVERIFY(store.ModifyDeviceNode(dev.ID, &dev));
        QVERIFY(fileText().contains("DevName=\"renamed\""));
    }

    void stopSavesPendingChanges()
    {
        // With a 60-second interval the writer reaches no cycle during the test, so only Stop's
        // own save can put "pending" in the file.
        XMLDeviceInfo::SetCycleIntervalMs(60000);
        XMLDeviceInfo store;
        freshStore(store);
        store.start();
        GroupOrgRecord group;
        std::strcpy(group.szName, "pending");
        store.AddOrgNode(&group);
        // Stop returns 0 once the writer thread has ended and pending changes are written.
        QCOMPARE(store.Stop(), 0);
        QVERIFY(store.isFinished());
        QVERIFY(fileText().contains("pending"));
        // Back to 1000 ms, as every test that changes the interval leaves it.
        XMLDeviceInfo::SetCycleIntervalMs(1000);
    }

    // The writer's save held in its render: the GUI's lookups and walks answer beside it; a change
    // made meanwhile waits for the render, is missing from the file that save writes, and the next
    // save writes it.
    void lookupsAnswerBesideARenderAndItsChangeIsSavedNext()
    {
        // A 1 ms interval lets the writer reach its first cycle at once after start.
        XMLDeviceInfo::SetCycleIntervalMs(1);
        XMLDeviceInfo store;
        freshStore(store);
        GroupOrgRecord group;
        std::strcpy(group.szName, "hall");
        QVERIFY(store.AddOrgNode(&group));
        // The device is in the hall group with "p1" as the text P2PIdExists finds.
        DEVICE_INFO a = makeDevice("10.0.0.1", 80, group.nId, 0, "p1");
        QVERIFY(store.AddDeviceNode(&a));
        // Saves run one after another on the writer thread: the second one's render comes after
        // the first one's file is written.
        struct Hold
        {
            QString path;
            // Touched only from the writer thread, where saves run one after another.
            int renders = 0;
            // The file as the held save wrote it, read when the next render begins.
            QByteArray firstSaved;
            // Set on the change thread and read by the lock probe on any thread, hence atomic.
            std::atomic<std::thread::id> changer;
            // inRender is released when the first render begins, release lets that render go on,
            // changeBegun is released when the change thread reaches the document lock.
            QSemaphore inRender, release, changeBegun;
            // The first render blocks until the test releases it; the second render can only start
            // after the first save's file is written, so it reads that file.
            static void render(void *context)
            {
                auto *hold = static_cast<Hold *>(context);
                if (hold->renders++ == 0) {
                    hold->inRender.release();
                    hold->release.acquire();
                } else if (hold->renders == 2) {
                    QFile f(hold->path);
                    hold->firstSaved = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("not read");
                }
            }
            // Fires on every thread that takes the document lock; only the change thread's lock is
            // signalled.
            static void lock(void *context)
            {
                auto *hold = static_cast<Hold *>(context);
                if (std::this_thread::get_id() == hold->changer.load())
                    hold->changeBegun.release();
            }
        } hold;
        hold.path = path();
        XMLDeviceInfo::SetSaveRenderProbe(&Hold::render, &hold);
        XMLDeviceInfo::SetDocumentLockProbe(&Hold::lock, &hold);
        // Requested before start, so the writer's first cycle saves and enters the held render.
        store.RequestSave();
        store.start();
        // held stays false if the writer never renders within a minute, and the waits below are
        // then skipped.
        const bool held = hold.inRender.tryAcquire(1, 60000);

        std::atomic<bool> answered{false};
        QByteArray answers;
        // Every lookup and walk runs while the render holds the save; none of them may wait for
        // it.
        std::thread lookups([&] {
            DEVICE_INFO d;
            GroupOrgRecord root;
            QList<GroupOrgRecord> children;
            // A call that fills what a later text reads ends its statement: the operands of a + are
            // evaluated in any order.
            answers = QByteArray::number(store.HasDeviceNode(a.ID))
                + QByteArray::number(store.AddressPortExists("10.0.0.1", 80))
                + QByteArray::number(store.P2PIdExists("p1")) + QByteArray::number(store.DeviceNameExists(a.DevName))
                + QByteArray::number(store.HasOrgNode(group.nId)) + QByteArray::number(store.IsChanged()) + ' ';
            // GetFirstDevice returns 0 and fills d, whose address is read next.
            answers += QByteArray::number(store.GetFirstDevice(&d)) + ' ';
            answers += QByteArray(d.Adress) + ' ';
            answers += QByteArray::number(store.GetFirstOrg(&root)) + ' ';
            // A walk from the root, with true as its third argument, returns 0 and finds one
            // child, hall.
            answers += QByteArray::number(store.CollectChildOrgs(root.nId, &children, true)) + ' ';
            answers += QByteArray::number(children.size());
            answered.store(true);
        });
        // qWaitFor spins the event loop and polls the flag for up to 30 seconds.
        const bool answeredInRender = held && QTest::qWaitFor([&] { return answered.load(); }, 30000);

        DEVICE_INFO b = makeDevice("10.0.0.2", 80, group.nId);
        std::thread change([&] {
            // The id is stored before the change begins, so the lock probe knows this thread.
            hold.changer.store(std::this_thread::get_id());
            store.AddDeviceNode(&b);
        });
        // The render is released only after the change has reached the document lock, so the
        // change surely waits behind the render rather than running before it.
        const bool changeBegun = hold.changeBegun.tryAcquire(1, 60000);
        // The held render finishes and its save writes the file without the change; the change
        // then goes in and a later cycle writes it.
        hold.release.release();
        lookups.join();
        change.join();
        // Polls until a later save has written device b.
        QTRY_VERIFY_WITH_TIMEOUT(fileText().contains("10.0.0.2"), 60000);
        // Stopped and cleared before the checks: a failing QVERIFY returns, and would leave the
        // probes pointing at hold on this stack.
        store.Stop();
        XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr);
        XMLDeviceInfo::SetDocumentLockProbe(nullptr, nullptr);
        XMLDeviceInfo::SetCycleIntervalMs(1000);
        QVERIFY(held);
        QVERIFY(answeredInRender);
        // 111111 is device a, its address and port, p1, its name, the hall group and IsChanged,
        // still true during the render; then GetFirstDevice 0 with a's address, GetFirstOrg 0, the
        // walk 0 with one child.
        QCOMPARE(answers, QByteArray("111111 0 10.0.0.1 0 0 1"));
        QVERIFY(changeBegun);
        // The held save wrote the store as it was before the change.
        QVERIFY(hold.firstSaved.contains("10.0.0.1"));
        QVERIFY(!hold.firstSaved.contains("10.0.0.2"));
        // After Stop no change is left unwritten.
        QVERIFY(!store.IsChanged());
    }

    // A change that waits while a save renders a large store goes in at the end of the render's
    // step, not of the whole render; the save starts again and its file holds the change.
    void changeGoesInBetweenTheStepsOfARenderAndIsSaved()
    {
        XMLDeviceInfo store;
        int firstId = 0;
        storeOfSeveralSteps(store, &firstId);
        QSemaphore inRender, release, changeDone;
        int steps = 0;
        bool changeSeenInRender = false;
        // The first step holds the render; the second step waits for the change to end, proving it
        // went in between the steps.
        RenderProbes probes([&] {
            if (steps++ == 0) {
                inRender.release();
                release.acquire();
            } else if (steps == 2) {
                // True when the change ended before the render's second step ran.
                changeSeenInRender = changeDone.tryAcquire(1, 60000);
            }
        });
        int saved = -1;
        // Save runs on its own thread so the test thread can start the change while the render is
        // held.
        std::thread saver([&] { saved = store.Save(); });
        const bool held = inRender.tryAcquire(1, 60000);
        std::thread change([&] {
            // Marks this thread so the turn probe signals changerHasTurn.
            RenderProbes::changer = true;
            store.DeleteDeviceNode(firstId);
            changeDone.release();
        });
        // The change has its turn and waits for the document the render holds.
        const bool waiting = held && probes.changerHasTurn.tryAcquire(1, 60000);
        // The first step ends, the waiting change goes in, and the save starts its render again.
        release.release();
        saver.join();
        change.join();
        QVERIFY(held);
        QVERIFY(waiting);
        QCOMPARE(saved, 0);
        QVERIFY(changeSeenInRender);
        const QByteArray text = fileText();
        QVERIFY(text.contains("Adress=\"10.1.0.1\""));
        QVERIFY(!text.contains("Adress=\"10.1.0.0\""));
        QVERIFY(!store.IsChanged());
        // Nothing is left pending: a second save writes the same bytes.
        QCOMPARE(store.Save(), 0);
        QCOMPARE(fileText(), text);
    }

    // Changes coming at every step still let a save end: after a bounded number of renders broken
    // off, it renders in one hold and writes the store as it was then, whole.
    void changesAtEveryStepStillLetTheSaveEnd()
    {
        XMLDeviceInfo store;
        int firstId = 0;
        storeOfSeveralSteps(store, &firstId);
        std::vector<std::thread> changers;
        bool allWaited = true;
        // Set after construction, because the lambda is built before probes exists and reads the
        // semaphore through it.
        RenderProbes *self = nullptr;
        // Cleared after the save, so the second Save at the end starts no more changers.
        bool armed = true;
        RenderProbes probes([&] {
            // At most ten changer threads are started.
            if (!armed || changers.size() >= 10)
                return;
            const QByteArray address = "10.2.0." + QByteArray::number(int(changers.size()));
            // Each step starts one changer and waits until it has its turn, so every render has a
            // change waiting behind it.
            changers.emplace_back([&store, address] {
                RenderProbes::changer = true;
                DEVICE_INFO d = makeDevice(address.constData(), 80);
                store.AddDeviceNode(&d);
            });
            // The wait comes first in the &&, so it runs even after one wait has already failed.
            allWaited = self->changerHasTurn.tryAcquire(1, 60000) && allWaited;
        });
        self = &probes;
        const int saved = store.Save();
        armed = false;
        for (std::thread &t : changers)
            t.join();
        QCOMPARE(saved, 0);
        QVERIFY(allWaited);
        const int started = int(changers.size());
        // One changer per render: RENDER_TRIES renders broken off, then the final one done in one
        // hold.
        QCOMPARE(started, XMLDeviceInfo::RENDER_TRIES + 1);
        // Every change but the one waiting for the last render is in the file.
        const QByteArray text = fileText();
        for (int i = 0; i < started; ++i)
            QCOMPARE(text.contains("Adress=\"10.2.0." + QByteArray::number(i) + '"'), i < started - 1);
        // The last change is still pending, and the next save writes it.
        QVERIFY(store.IsChanged());
        QCOMPARE(store.Save(), 0);
        QVERIFY(fileText().contains("Adress=\"10.2.0." + QByteArray::number(started - 1) + '"'));
    }

    // Past the highest id the counter can give, an addition is refused instead of wrapping.
    void additionRefusedAtTheTopOfTheIds()
    {
        // The counter is INT32_MAX - 1, the last id the counter can give.
        QVERIFY(writeText(
            "<?xml version=\"1.0\" ?><GlobalID ID=\"2147483646\" /><OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\" />"
            "</OrgInfo><DeviceInfo />"));
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        QCOMPARE(store.ReadGlobalId(nullptr), 0);
        DEVICE_INFO last = makeDevice("10.0.0.1", 80);
        QVERIFY(store.AddDeviceNode(&last));
        QCOMPARE(last.ID, 2147483646);
        DEVICE_INFO refused = makeDevice("10.0.0.2", 80);
        // The next id would be INT32_MAX, so the addition is refused.
        QVERIFY(!store.AddDeviceNode(&refused));
        GroupOrgRecord group;
        std::strcpy(group.szName, "hall");
        // Groups draw from the same counter and are refused too.
        QVERIFY(!store.AddOrgNode(&group));
        // DrawId gives NO_ID instead of wrapping.
        QCOMPARE(store.DrawId(nullptr), int(XMLDeviceInfo::NO_ID));
        QCOMPARE(store.Save(), 0);
        StoredFile file(path());
        QCOMPARE(file.deviceIds(), QStringList{"2147483646"});
        // One past the last id given, 2147483646; the refused additions moved nothing.
        QCOMPARE(file.globalId(), QString("2147483647"));
    }

    // A store is read as it stands, with or without a cloud account's group: nothing is removed
    // (the group's devices keep their ids), a device of group -1 included, and nothing is marked
    // for saving.
    void storesAreReadWithOrWithoutCloudGroups_data()
    {
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QByteArray>("cloudDeviceGroup");
        // Without the group, device 7 names group 4294967295, which reads as -1.
        QTest::newRow("absent") << QByteArray() << QByteArray("4294967295");
        // With the group present, device 7 names group 5.
        QTest::newRow("present") << QByteArray("<Org ID=\"5\" OrgName=\"vennel\" OrgID=\"0\" />") << QByteArray("5");
    }
    void storesAreReadWithOrWithoutCloudGroups()
    {
        QFETCH(QByteArray, groups);
        QFETCH(QByteArray, cloudDeviceGroup);
        // Builds a device element with every attribute the reader requires and the given group.
        auto device = [](const char *id, const QByteArray &org) {
            return QByteArray("<Device ID=\"") + id + "\" OrgID=\"" + org
                + "\" bIp=\"0\" Port=\"1\" TotalChannel=\"1\" "
                  "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" />";
        };
        QVERIFY(writeText("<GlobalID ID=\"9\" /><OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\">" + groups
                          + "</Org></OrgInfo><DeviceInfo>" + device("7", cloudDeviceGroup) + device("8", "0")
                          + "</DeviceInfo>"));
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        // Opening marks nothing for saving, whichever row.
        QVERIFY(!store.IsChanged());
        QCOMPARE(store.Save(), 0);
        // Saving keeps both devices: nothing was removed at open.
        QCOMPARE(StoredFile(path()).deviceIds(), QStringList({"7", "8"}));
    }

    void failedSaveKeepsChangesMarked()
    {
        XMLDeviceInfo store;
        // A directory stands at data.xml's path, so the file can be neither opened nor written.
        QDir(m_dir.path()).mkpath("blocked/data.xml");
        const QByteArray blocked = (m_dir.path() + "/blocked/data.xml").toUtf8();
        QCOMPARE(store.Open(blocked.constData()), -102);
        DEVICE_INFO dev = makeDevice("10.0.0.3", 80);
        store.AddDeviceNode(&dev);
        QCOMPARE(store.Save(), -102);
        // A failed save leaves the change marked, so a later save tries again.
        QVERIFY(store.IsChanged());
    }

    // The writer tries a save that could not be written again at its counted save, not at every
    // cycle: on a full disk each try renders the whole store and writes what fits.
    void failedSaveIsTriedAgainAtTheCountedCycle()
    {
        // Counts calls of the render probe; with one device each render makes one call.
        struct Renders
        {
            int count = 0;
            Renders() { XMLDeviceInfo::SetSaveRenderProbe(&step, this); }
            ~Renders() { XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr); }
            static void step(void *context) { ++static_cast<Renders *>(context)->count; }
        } renders;
        XMLDeviceInfo store;
        QDir(m_dir.path()).mkpath("blocked/data.xml");
        const QByteArray blocked = (m_dir.path() + "/blocked/data.xml").toUtf8();
        store.Open(blocked.constData());
        DEVICE_INFO dev = makeDevice("10.0.0.3", 80);
        store.AddDeviceNode(&dev);
        store.RequestSave();
        // The requested save renders once, fails and returns 1 like any other cycle.
        QCOMPARE(store.SaveCycle(), 1);
        QCOMPARE(renders.count, 1);
        for (int i = 1; i < XMLDeviceInfo::SAVE_CYCLES; ++i)
            QCOMPARE(store.SaveCycle(), 1);
        // The failed save is not tried again at every cycle.
        QCOMPARE(renders.count, 1);
        // The counted cycle tries again, renders a second time and returns FILE_ERROR.
        QCOMPARE(store.SaveCycle(), int(XMLDeviceInfo::FILE_ERROR));
        QCOMPARE(renders.count, 2);
        QVERIFY(store.IsChanged());
    }

    void saveLeavesNoTemporaryFiles()
    {
        XMLDeviceInfo store;
        freshStore(store);
        DEVICE_INFO dev = makeDevice("10.0.0.4", 80);
        store.AddDeviceNode(&dev);
        QCOMPARE(store.Save(), 0);
        // Only data.xml itself matches data.xml*: no temporary or copy is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{"data.xml*"}, QDir::Files), QStringList{"data.xml"});
    }

    void deviceWithoutPortReadsAsMissingAttribute()
    {
        // Only ID and bIp are set; Port and the other attributes are absent.
        TiXmlElement e("Device");
        e.SetAttribute("ID", "3");
        e.SetAttribute("bIp", "0");
        DEVICE_INFO dev;
        dev.Clear();
        // The same refusal code the number rows below expect.
        QCOMPARE(XMLDeviceInfo::ReadDevice(&e, &dev), -401);
    }

    // A number is read whole or not at all: trailing text, no digits or a value beyond what the
    // field was written from refuse the device rather than name another id or port.
    void deviceNumbersAreReadWholeOrNotAtAll_data()
    {
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("read"); // the field read; unused when refused
        QTest::addColumn<bool>("refused");
        QTest::newRow("id") << QByteArray("ID") << QByteArray("7") << 7 << false;
        QTest::newRow("id, blanks around") << QByteArray("ID") << QByteArray(" 44 ") << 44 << false;
        // The top of int is taken as it stands.
        QTest::newRow("id, the top of int") << QByteArray("ID") << QByteArray("2147483647") << INT32_MAX << false;
        // 4294967295 is 2^32 - 1; the id reads it as -1, the way negativeIdIsWrittenUnsigned
        // writes -1.
        QTest::newRow("id -1 written unsigned") << QByteArray("ID") << QByteArray("4294967295") << -1 << false;
        // Other values past INT32_MAX are refused for an id even when they fit in 32 bits.
        QTest::newRow("id just above int") << QByteArray("ID") << QByteArray("2147483648") << 0 << true;
        QTest::newRow("id between int and 32 bits") << QByteArray("ID") << QByteArray("3000000000") << 0 << true;
        QTest::newRow("id beyond 32 bits") << QByteArray("ID") << QByteArray("4294967296") << 0 << true;
        QTest::newRow("id of many digits") << QByteArray("ID") << QByteArray(40, '9') << 0 << true;
        QTest::newRow("id with trailing text") << QByteArray("ID") << QByteArray("44abc") << 0 << true;
        QTest::newRow("id with text inside") << QByteArray("ID") << QByteArray("4 4") << 0 << true;
        QTest::newRow("id without digits") << QByteArray("ID") << QByteArray("-") << 0 << true;
        QTest::newRow("empty id") << QByteArray("ID") << QByteArray() << 0 << true;
        QTest::newRow("group just above int") << QByteArray("OrgID") << QByteArray("2147483648") << 0 << true;
        QTest::newRow("channels with trailing text") << QByteArray("TotalChannel") << QByteArray("4x") << 0 << true;
        QTest::newRow("channels above int") << QByteArray("TotalChannel") << QByteArray("4294967294") << 0 << true;
        // A port holds its 32 bits: what an int port was written as reads back as that int.
        QTest::newRow("port") << QByteArray("Port") << QByteArray("8000") << 8000 << false;
        // 4294967291 is 2^32 - 5, so the port reads -5.
        QTest::newRow("port written from -5") << QByteArray("Port") << QByteArray("4294967291") << -5 << false;
        QTest::newRow("port beyond 32 bits") << QByteArray("Port") << QByteArray("4294967296") << 0 << true;
        QTest::newRow("port with trailing text") << QByteArray("Port") << QByteArray("80http") << 0 << true;
    }
    void deviceNumbersAreReadWholeOrNotAtAll()
    {
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArray, text);
        QFETCH(int, read);
        QFETCH(bool, refused);
        TiXmlElement e("Device");
        // Every required attribute is set to 1, so only the row's attribute can refuse the device.
        for (const char *name :
             {"ID", "bIp", "Port", "TotalChannel", "DigitChannel", "AlarmChannel", "DevFac", "DevType", "OrgID"})
            e.SetAttribute(name, "1");
        // The row's text replaces that attribute's 1.
        e.SetAttribute(attribute.constData(), text.constData());
        DEVICE_INFO dev;
        dev.Clear();
        QCOMPARE(XMLDeviceInfo::ReadDevice(&e, &dev), refused ? -401 : 0);
        if (refused)
            return;
        // Only ID and Port rows are read back; every other row is refused before this point.
        const QMap<QByteArray, int> fields{{"ID", dev.ID}, {"Port", dev.Port}};
        QCOMPARE(fields.value(attribute), read);
    }

    void negativeIdIsWrittenUnsigned()
    {
        XMLDeviceInfo store;
        freshStore(store);
        // An entry for device -1, channel 2, in group 0.
        GroupChannelEntry entry{-1, 0, 2};
        QVERIFY(store.AddVideoChannelNode(&entry, nullptr, false));
        QCOMPARE(store.Save(), 0);
        // -1 is written as its unsigned 32-bit value.
        QVERIFY(fileText().contains("<Video ID=\"4294967295\" ChannelNo=\"2\" OrgID=\"0\" />"));
        XMLDeviceInfo again;
        QCOMPARE(again.Open(path().toUtf8().constData()), 0);
        GroupChannelEntry read;
        QCOMPARE(again.GetFirstVideoChannel(&read), 0);
        // Read back, the unsigned text turns into -1 again.
        QCOMPARE(read.nDeviceId, -1);
    }

    // The lookups an addition is checked against answer as a scan of the file would after each
    // kind of change: a second element of an id (a hand-edited file) is found once the first goes.
    void lookupsFollowEveryChange()
    {
        // Two Device elements carry id 5, with different names, addresses and ports.
        QVERIFY(writeText(
            "<GlobalID ID=\"20\" /><OrgInfo><Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">"
            "<Org ID=\"7\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\" /></Org></OrgInfo><DeviceInfo>"
            "<Device ID=\"5\" bIp=\"0\" MAC=\"m1\" DevName=\"n1\" Adress=\"1.1.1.1\" Port=\"80\" />"
            "<Device ID=\"6\" bIp=\"0\" MAC=\"m2\" DevName=\"n2\" Adress=\"2.2.2.2\" Port=\"81\" OrgID=\"7\" />"
            "<Device ID=\"5\" bIp=\"0\" MAC=\"m3\" DevName=\"n3\" Adress=\"3.3.3.3\" Port=\"82\" />"
            "</DeviceInfo>"));
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        QVERIFY(store.HasDeviceNode(5) && store.HasDeviceNode(6) && !store.HasDeviceNode(7));
        QVERIFY(store.AddressPortExists("1.1.1.1", 80) && !store.AddressPortExists("1.1.1.1", 81));
        QVERIFY(store.P2PIdExists("m2") && store.DeviceNameExists("n3") && store.HasDeviceNodeByAddress("2.2.2.2"));

        // Only the first element of id 5 goes, with its address, P2P text and name.
        QCOMPARE(store.DeleteDeviceNode(5), 0); // the first element of id 5
        QVERIFY(store.HasDeviceNode(5));
        QVERIFY(!store.AddressPortExists("1.1.1.1", 80) && !store.P2PIdExists("m1") && !store.DeviceNameExists("n1"));
        // The second element of id 5 is still found by id and by its own address and port.
        QVERIFY(store.AddressPortExists("3.3.3.3", 82));
        QCOMPARE(store.DeleteDeviceNode(5), 0);
        QVERIFY(!store.HasDeviceNode(5) && !store.AddressPortExists("3.3.3.3", 82));
        // No element of id 5 is left, so the deletion returns -1.
        QCOMPARE(store.DeleteDeviceNode(5), -1);

        DEVICE_INFO added = makeDevice("4.4.4.4", 83, 0, 0, "m4");
        QVERIFY(store.AddDeviceNode(&added));
        QVERIFY(store.HasDeviceNode(added.ID) && store.AddressPortExists("4.4.4.4", 83) && store.P2PIdExists("m4"));
        DEVICE_INFO again = makeDevice("5.5.5.5", 84);
        again.ID = added.ID;
        // An id given by the caller that is in use is refused.
        QVERIFY(!store.AddDeviceNode(&again));

        DEVICE_INFO changed = makeDevice("9.9.9.9", 90, 7, 0, "m9");
        changed.ID = 6;
        // The modification drops the old address, P2P text and name from the lookups and adds the
        // new ones.
        QVERIFY(store.ModifyDeviceNode(6, &changed));
        QVERIFY(!store.AddressPortExists("2.2.2.2", 81) && !store.P2PIdExists("m2") && !store.DeviceNameExists("n2"));
        QVERIFY(store.AddressPortExists("9.9.9.9", 90) && store.P2PIdExists("m9") && store.HasDeviceNode(6));

        // With true, deleting group 7 removes device 6 in it and all of its lookups; the added
        // device, in group 0, stays.
        QCOMPARE(store.DeleteOrgNode(7, true), 0); // takes its devices along
        QVERIFY(!store.HasDeviceNode(6) && !store.AddressPortExists("9.9.9.9", 90) && !store.P2PIdExists("m9"));
        QVERIFY(store.HasDeviceNode(added.ID) && store.AddressPortExists("4.4.4.4", 83));
    }

    // The cloud accounts' groups, wherever they stand, stay with their subgroups and devices, and
    // the id counter goes on above them.
    void cloudGroupsStayWithTheirDevicesAtOpen()
    {
        // Groups are nested three deep, and devices sit in a named group, its subgroup, a
        // top-level group and an ordinary group.
        writeFile(
            path(),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"20\" /><OrgInfo>"
            "<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\"><Org ID=\"1\" OrgName=\"a\" OrgID=\"0\">"
            "<Org ID=\"2\" OrgName=\"b\" OrgID=\"1\"><Org ID=\"3\" OrgName=\"vennel\" OrgID=\"2\">"
            "<Org ID=\"4\" OrgName=\"sub\" OrgID=\"3\" /></Org></Org></Org>"
            "<Org ID=\"5\" OrgName=\"OlvarCloud\" OrgID=\"0\" /></Org></OrgInfo><DeviceInfo>"
            "<Device ID=\"10\" bIp=\"9\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"3\" />"
            "<Device ID=\"11\" bIp=\"9\" Adress=\"VN-11\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"4\" />"
            "<Device ID=\"12\" bIp=\"16\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"5\" />"
            "<Device ID=\"13\" bIp=\"0\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"2\" />"
            "</DeviceInfo>");
        XMLDeviceInfo store;
        QCOMPARE(store.Open(path().toUtf8().constData()), 0);
        QVERIFY(!store.IsChanged());
        // Named groups are found at any depth.
        QCOMPARE(store.FindOrgIdByName("vennel"), 3);
        QCOMPARE(store.FindOrgIdByName("OlvarCloud"), 5);
        QVERIFY(store.HasDeviceNode(11) && store.HasDeviceNodeByAddress("VN-11"));
        QCOMPARE(store.ReadGlobalId(nullptr), 0);
        // The counter, 20, lies above every id in use, 13 at the most, so it is kept and drawn as
        // is.
        QCOMPARE(store.DrawId(nullptr), 20);
        QCOMPARE(store.Save(), 0);
        StoredFile file(path());
        // Every group and device is saved back, none removed.
        QCOMPARE(file.orgIds(), (QStringList{"0", "1", "2", "3", "4", "5"}));
        QCOMPARE(file.deviceIds(), (QStringList{"10", "11", "12", "13"}));
    }

    void damagedFileKeepsWhatWasReadAndACopy()
    {
        // The text breaks off inside the second device's attributes.
        const QByteArray whole =
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><GlobalID ID=\"9\" /><OrgInfo><Org ID=\"0\" OrgName=\"r\" OrgID=\"0\" /></OrgInfo>"
            "<DeviceInfo><Device ID=\"1\" bIp=\"0\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />"
            "<Device ID=\"2\" bIp=\"0\" Port=\"1\" TotalCh";
        writeFile(path(), whole);
        XMLDeviceInfo store;
        store.Open(path().toUtf8().constData());
        // A damaged file leaves a ".damaged" copy beside it.
        QVERIFY(QFile::exists(path() + ".damaged"));
        GroupOrgRecord root;
        // What was read before the break stays: the root group named "r".
        QCOMPARE(store.GetFirstOrg(&root), 0);
        QCOMPARE(QByteArray(root.szName), QByteArray("r"));
    }

    void longTextsAreCutInsideTheirFields()
    {
        TiXmlElement e("Org");
        e.SetAttribute("ID", "4");
        e.SetAttribute("OrgID", "0");
        // 62 'a's, then a two-byte character, then more text.
        const QByteArray name = QByteArray(62, 'a') + "\xc3\xa9" + "tail"; // the accent would straddle the end
        e.SetAttribute("OrgName", name.constData());
        GroupOrgRecord org;
        QCOMPARE(XMLDeviceInfo::ReadOrg(&e, &org), 0);
        // The name is cut before the two-byte character, never inside it.
        QCOMPARE(QByteArray(org.szName), QByteArray(62, 'a'));
    }
};

// false on every thread until a changer thread sets it.
thread_local bool TestDeviceStore::RenderProbes::changer = false;

QTEST_GUILESS_MAIN(TestDeviceStore)
#include "TestDeviceStore.moc"
