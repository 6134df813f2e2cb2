/*
 * Checks the shared monitor manager. Enumerate returns -1 on a worker thread until the GUI thread
 * has enumerated once, and 0 from any thread after that. GetWindowMonitor returns 0 with a null
 * device for a window shown on the primary screen, reporting that screen's top-left corner. It
 * does the same for an unknown handle, reporting the origin instead.
 */
#include <QScreen>
#include <QtTest>
#include <thread>

#include "decode/CMonitorManager.h"
#include "platform/ddraw/FrameWindow.h"

class TestMonitorManager : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing has enumerated in this process yet.
    void enumeratesOnlyFromGuiThreadFirst()
    {
        CMonitorManager *m = CMonitorManager::GetInstance();
        int elsewhere = 0;
        std::thread([&] { elsewhere = m->Enumerate(); }).join();
        QCOMPARE(elsewhere, -1);
        QCOMPARE(m->Enumerate(), 0);
        std::thread([&] { elsewhere = m->Enumerate(); }).join();
        QCOMPARE(elsewhere, 0);
    }

    void windowOnPrimaryGetsDefaultDevice()
    {
        FrameWindow w;
        w.resize(100, 80);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Seeded with a non-null dummy so that the null check below proves GetWindowMonitor wrote
        // the device rather than leaving it unset; x and y are seeded with -1 for the same reason.
        const MonitorDevice *device = reinterpret_cast<const MonitorDevice *>(1);
        int x = -1, y = -1;
        QCOMPARE(CMonitorManager::GetInstance()->GetWindowMonitor(w.Handle(), &device, &x, &y), 0);
        QVERIFY(!device);
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(QPoint(x, y), primary.topLeft());
    }

    void unknownWindowGetsDefaults()
    {
        const MonitorDevice *device = reinterpret_cast<const MonitorDevice *>(1);
        int x = -1, y = -1;
        QCOMPARE(CMonitorManager::GetInstance()->GetWindowMonitor(-42, &device, &x, &y), 0);
        QVERIFY(!device);
        QCOMPARE(QPoint(x, y), QPoint(0, 0));
    }
};

QTEST_MAIN(TestMonitorManager)
#include "TestMonitorManager.moc"
