/*
 * Qt unit tests of a play-window record and its registry. Reset clears the viewing state but keeps
 * the window binding, page, index and playback mode. CopyFrom takes the source's stream fields but
 * keeps the target's own slot. The registry bounds-checks its lookups and searches its windows by
 * device and channel. The last test builds the data-center singleton and releases it at the end,
 * so later tests start without it.
 */
#include "ModelFixture.h"
#include "app/CPlayWndRegistry.h"
#include "model/CDataCenter.h"

#include <QtTest>
#include <vector>

class TestPlayWndInfo : public QObject
{
    Q_OBJECT

private slots:
    void resetKeepsWindowHandleAndPage()
    {
        CPlayWndInfo w(5, 2);
        // The pointer is never dereferenced; it only shows that Reset leaves m_pWnd as SetWindow
        // stored it.
        QWidget *fake = reinterpret_cast<QWidget *>(0x1234);
        w.SetWindow(fake, 77);
        w.m_nSpeed = 4096;
        w.m_nMouseMode = 1;
        w.m_strTitle = "cam";
        w.m_nPlaybackMode = 1;
        std::vector<uint8_t> frame(CPlayWndInfo::FRAME_BYTES, 7);
        w.SaveFrame(frame.data());
        w.Reset();
        // After Reset, speed returns to 1024 and mouse mode to -1, and the saved frame is dropped.
        QCOMPARE(w.m_nSpeed, 1024);
        QCOMPARE(w.m_nMouseMode, -1);
        QVERIFY(w.m_strTitle.isEmpty());
        QVERIFY(!w.m_pFrame);
        QCOMPARE(w.m_pWnd, fake);
        QCOMPARE(w.m_hWnd, intptr_t(77));
        QCOMPARE(w.m_nPage, 2);
        QCOMPARE(w.m_nIndex, 5);
        QCOMPARE(w.m_nPlaybackMode, 1);
    }

    void copyFromLeavesOwnWindowFields()
    {
        CPlayWndInfo a(1, 0), b(2, 1);
        a.m_nDeviceId = 9;
        a.m_nChannel = 3;
        a.m_nStreamType = 2;
        a.m_strTitle = "t";
        a.m_nOpenParam = 5;
        b.CopyFrom(a);
        QVERIFY(b.IsSameSource(a));
        QCOMPARE(b.m_strTitle, QString("t"));
        QCOMPARE(b.m_nIndex, 2);
        // m_nOpenParam is not copied: b keeps 0 although a held 5, and b keeps its own index 2.
        QCOMPARE(b.m_nOpenParam, 0);
    }

    void registryBoundsAndSearches()
    {
        CPlayWndRegistry reg;
        // Playback index 9 gives null while index 8 gives a window; a negative alarm index also
        // gives null.
        QVERIFY(!reg.GetPlaybackWnd(9));
        QVERIFY(!reg.GetAlarmWnd(-1));
        QVERIFY(reg.GetPlaybackWnd(8));
        // Two preview windows, page 0 index 5 and page 3 index 2, both open device 4 channel 1;
        // the search returns the one on page 3.
        for (auto [page, index] : {std::pair<int, int>{0, 5}, {3, 2}}) {
            CPlayWndInfo *w = reg.GetPreviewWnd(page, index);
            w->m_nMode = 1;
            w->m_nDeviceId = 4;
            w->m_nChannel = 1;
        }
        CPlayWndInfo *found = reg.FindOpenPreviewWnd(4, 1);
        QVERIFY(found);
        QCOMPARE(found->m_nPage, 3);
        QCOMPARE(found->m_nIndex, 2);
        CPlayWndInfo *pb = reg.GetPlaybackWnd(0);
        pb->m_nDeviceId = 4;
        pb->m_nChannel = 1;
        pb->m_nMode = 1;
        // Mode 1 does not make a playback window busy; mode 2 does.
        QVERIFY(!reg.FindBusyPlaybackWnd(4, 1));
        pb->m_nMode = 2;
        QCOMPARE(reg.FindBusyPlaybackWnd(4, 1), pb);
    }

    void deviceNameComesFromTheDataCenter()
    {
        CPlayWndInfo w(0);
        w.m_nDeviceId = 1;
        QString name = "unchanged";
        QVERIFY(!w.GetDeviceName(&name)); // no data center yet
        QTemporaryDir dir;
        XMLDeviceInfo::CreateDefaultFile(dir.path());
        CDataCenter *dc = CDataCenter::GetInstance();
        dc->SetOrgDir(dir.path());
        dc->LoadAll();
        DEVICE_INFO d = makeDevice("10.0.0.1", 80);
        d.DevName[0] = 0;
        QCOMPARE(dc->AddDevice(&d, 1), 1);
        QVERIFY(w.GetDeviceName(&name));
        QCOMPARE(name, QString("10.0.0.1"));
        w.m_nDeviceId = 99;
        name = "unchanged";
        // An unknown device id returns false and leaves the output string unchanged.
        QVERIFY(!w.GetDeviceName(&name));
        QCOMPARE(name, QString("unchanged"));
        CDataCenter::ReleaseInstance();
    }
};

QTEST_GUILESS_MAIN(TestPlayWndInfo)
#include "TestPlayWndInfo.moc"
