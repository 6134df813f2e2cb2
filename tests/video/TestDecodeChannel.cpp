#include <QtTest>
#include <cstring>
#include <thread>

#include "app/CAppContext.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "decode/CDecodeSoftChannel.h"
#include "decode/DrawBackPair.h"
#include "decode/NewPlayer.h"
#include "msg/LogicMsgIds.h"
#include "msg/NotifyMsgFields.h"
#include "platform/ddraw/FrameWindow.h"
#include "sdkhost/CSdkManager.h"

// A video window as the grid gives it: a frame window, named by its handle, that takes the picture size.
class SizedWindow : public FrameWindow
{
    Q_OBJECT
signals:
    void sig_VideoResize(int width, int height);
};

namespace {
unsigned int g_now = 1000;
unsigned int TestNow()
{
    return g_now;
}

// Notifications 15 waiting in the GUI inbox.
QList<Inner_Msg_t> TakePasswordNotices()
{
    QList<Inner_Msg_t> out;
    Inner_Msg_t m;
    while (CAppContext::GetInstance()->PopGuiMessage(&m) == 0)
        if (m.msgId == MSG_NTF_DECODE_PASSWORD)
            out << m;
    return out;
}
}

class TestDecodeChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CDecodeChannelMgr *Mgr() { return CDecodeChannelMgr::GetInstance(); }

private slots:
    void initTestCase()
    {
        // Adapter 2 decodes with play library 2, adapter 3 has none configured; neither is loaded.
        QDir(m_dir.path()).mkpath("SDK");
        QFile list(m_dir.filePath("SDK/SDKInfo.xml"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("<?xml version=\"1.0\"?>\n<NetSDK><Total Number=\"2\">"
                   "<NetSDKName path=\"A/A.dll\" fac=\"2\" Dirpath=\"A\" Info=\"A\" decode=\"2\"/>"
                   "<NetSDKName path=\"B/B.dll\" fac=\"3\" Dirpath=\"B\" Info=\"B\" decode=\"-1\"/>"
                   "</Total></NetSDK>\n<PlaySDK><Total Number=\"0\"></Total></PlaySDK>\n");
        list.close();
        CSdkManager::GetInstance()->LoadAll(m_dir.path());
        CAppContext::GetInstance();
        NewPlayer::GetInstance();
        QVERIFY(Mgr()->CreateChannels(CDecodeChannelMgr::MaxChannels));
    }
    void cleanupTestCase() { CDecodeChannelMgr::ReleaseInstance(); }

    void channelIndexesAreBounded()
    {
        QVERIFY(!Mgr()->GetChannel(-1));
        QVERIFY(!Mgr()->GetChannel(CDecodeChannelMgr::MaxChannels));
        QVERIFY(Mgr()->GetChannel(0));
        QCOMPARE(Mgr()->GetChannel(89)->Port(), 89);
        QVERIFY(!Mgr()->CreateChannels(CDecodeChannelMgr::MaxChannels + 1));
        QCOMPARE(Mgr()->SetPortFree(-1, 0), -1);
        QCOMPARE(Mgr()->SetPortFree(CDecodeChannelMgr::LivePorts, 0), -1);
        QVERIFY(!Mgr()->IsPortFree(CDecodeChannelMgr::LivePorts));
    }

    void freePortIsTheFirstNotTaken()
    {
        int port = -5;
        QCOMPARE(Mgr()->GetFreePort(&port), 0);
        QCOMPARE(port, 0);
        Mgr()->SetPortFree(0, 0);
        Mgr()->SetPortFree(1, 0);
        QCOMPARE(Mgr()->GetFreePort(&port), 0);
        QCOMPARE(port, 2);
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            Mgr()->SetPortFree(i, 0);
        port = -5;
        QCOMPARE(Mgr()->GetFreePort(&port), -1);
        QCOMPARE(port, -5);
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            Mgr()->SetPortFree(i, 1);
    }

    void windowsAreKeptOnceAndRemovedCleanly()
    {
        CDecodeChannel *c = Mgr()->GetChannel(80);
        QObject a, b, stranger;
        c->AddWindow(&a, 0, 1);
        c->AddWindow(&a, 0, 1);
        c->AddWindow(&b, 0, 4);
        QCOMPARE(c->GetWindowCount(), 2);
        QVERIFY(c->HasWindow(&a));
        QCOMPARE(c->RemoveWindow(&stranger, 0), 2);
        QCOMPARE(c->RemoveWindow(&a, 0), 1);
        QVERIFY(!c->HasWindow(&a));
        // Without a play library play stops nothing and keeps the windows.
        QVERIFY(!c->StopPlay(0, 1));
        QCOMPARE(c->GetWindowCount(), 1);
        c->RemoveAllWindows();
        QCOMPARE(c->GetWindowCount(), 0);
        // The player's queued signals have held the records; let them run.
        QCoreApplication::processEvents();
        QCOMPARE(NewPlayer::GetInstance()->WindowState(nullptr), -1);
    }

    // A window destroyed in the GUI thread while its stream still runs; the stream then ends in
    // the module's thread. The gone window is not touched, the one still there is told it shows
    // nothing.
    void streamEndingAfterItsWindowWentTouchesOnlyLiveWindows()
    {
        CDecodeChannel *c = Mgr()->GetChannel(82);
        auto *gone = new SizedWindow;
        SizedWindow kept;
        QSignalSpy sizes(&kept, &SizedWindow::sig_VideoResize);
        c->AddWindow(gone, 0, 0);
        c->AddWindow(&kept, 0, 0);
        QCoreApplication::processEvents();
        delete gone;
        std::thread([c] { c->RemoveAllWindows(); }).join();
        QTRY_COMPARE(sizes.count(), 1);
        QCOMPARE(sizes.last(), (QList<QVariant>{0, 0}));
        QCOMPARE(c->GetWindowCount(), 0);
    }

    // A start queued for a window runs in the module's thread after the GUI thread destroyed it.
    // The gone window is not touched; a window still there takes the picture's size and, when its
    // stream ends, is told it shows nothing.
    void streamStartingAfterItsWindowWentTouchesOnlyLiveWindows()
    {
        CDecodeChannel *first = Mgr()->GetChannel(83);
        CDecodeChannel *second = Mgr()->GetChannel(84);
        auto *gone = new SizedWindow;
        const intptr_t goneHandle = gone->Handle();
        SizedWindow kept;
        QSignalSpy sizes(&kept, &SizedWindow::sig_VideoResize);
        delete gone;
        std::thread([&] {
            const QByteArray picture(16 * 16 * 3 / 2, '\0');
            const auto *bytes = reinterpret_cast<const uint8_t *>(picture.constData());
            first->AddWindow(gone, goneHandle, 0);
            second->AddWindow(&kept, kept.Handle(), 0);
            first->OnDecodedFrame(bytes, picture.size(), 16, 16);
            second->OnDecodedFrame(bytes, picture.size(), 16, 16);
            first->EndStreamPlay();
            second->EndStreamPlay();
        }).join();
        QTRY_COMPARE(sizes.count(), 2);
        QCOMPARE(sizes.at(0), (QList<QVariant>{16, 16}));
        QCOMPARE(sizes.at(1), (QList<QVariant>{0, 0}));
        QCOMPARE(first->GetWindowCount(), 0);
        QCOMPARE(second->GetWindowCount(), 0);
    }

    void drawBackPairIsFreedWhetherOrNotTheWindowIsThere()
    {
        CDecodeChannel *c = Mgr()->GetChannel(81);
        QObject shown, absent;
        c->AddWindow(&shown, 0, 1);
        c->SetDrawBack(&absent, new DrawBackPair{0, 0});
        c->SetDrawBack(&shown, new DrawBackPair{0, 7});
        c->SetDrawBack(&shown, nullptr);
        c->RemoveAllWindows();
        QCoreApplication::processEvents();
        // Leaks would be reported by the address sanitizer.
    }

    void playOperationsWithoutALibraryFail()
    {
        CDecodeChannel *c = Mgr()->GetChannel(82);
        // A stream that cannot be played leaves no window on the channel.
        QObject window;
        QVERIFY(!c->PlayStreamIn(&window, 0, 1, 2, true));
        QCOMPARE(c->GetWindowCount(), 0);
        QVERIFY(!c->OpenStream(0, 2, true));
        QVERIFY(!c->IsOpen());
        QCOMPARE(c->PlayFac(), 2);
        QVERIFY(c->CloseStream(0));
        QVERIFY(!c->StartPlay(0));
        QVERIFY(!c->InputData(0, reinterpret_cast<const unsigned char *>("x"), 1, 1));
        QCOMPARE(c->GetVolume(0), 0);
        int b = -1, k = -1, s = -1, h = -1;
        QVERIFY(!c->GetColor(0, &b, &k, &s, &h));
        QCOMPARE(b, -1);
        // An adapter without a configured play library uses its own id.
        QVERIFY(!c->OpenStream(0, 3, true));
        QCOMPARE(c->PlayFac(), 3);
    }

    void fileNamesChooseThePlayLibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fac");
        QTest::newRow("adapter 2 recording") << "02_Gate_1_20201210_075510.h264" << QByteArray() << 0 << 2;
        QTest::newRow("avi") << "02_Gate_1_20201210_075510.avi" << QByteArray() << 0 << 0;
        QTest::newRow("mp4") << "02_Gate_1_20201210_075510.mp4" << QByteArray() << 0 << 0;
        QTest::newRow("no number") << "Gate_1.h264" << QByteArray() << 0 << 0;
        QTest::newRow("no play library configured") << "03_Gate_1.h264" << QByteArray() << 0 << 3;
        QTest::newRow("signature over 1036 bytes") << "02_Gate_1.h264" << QByteArray("264DV") << 1037 << 0;
        QTest::newRow("signature of exactly 1036 bytes") << "02_Gate_1.h264" << QByteArray("264DV") << 1036 << 2;
    }
    void fileNamesChooseThePlayLibrary()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(int, size);
        QFETCH(int, fac);
        const QString path = m_dir.filePath(name);
        if (size > 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes(size, 'x');
            bytes.replace(0, head.size(), head);
            f.write(bytes);
        }
        QCOMPARE(CDecodeSoftChannel::FileFac(path.toUtf8().constData()), fac);
        QFile::remove(path);
    }

    void overlongFileNameIsRefused()
    {
        const QByteArray name(300, 'a');
        QVERIFY(!Mgr()->GetChannel(83)->OpenFile(0, 0, name.constData()));
    }

    void decodePasswordIsNotRepeatedWithinTenSeconds()
    {
        CDecodeChannelMgr::SetClock(TestNow);
        TakePasswordNotices();
        Mgr()->OnNeedDecodePassword(5, 1);
        g_now += 10;
        Mgr()->OnNeedDecodePassword(5, 1);
        g_now += 1;
        Mgr()->OnNeedDecodePassword(5, 1);
        Mgr()->OnNeedDecodePassword(5, 0);
        Mgr()->OnNeedDecodePassword(-1, 1);
        Mgr()->OnNeedDecodePassword(CDecodeChannelMgr::MaxChannels, 1);
        const QList<Inner_Msg_t> notices = TakePasswordNotices();
        QCOMPARE(notices.size(), 3);
        QCOMPARE(int(DecodePasswordNotify::port(notices[0])), 5);
        QCOMPARE(int(DecodePasswordNotify::state(notices[0])), 1);
        QCOMPARE(int(DecodePasswordNotify::state(notices[2])), 0);
        CDecodeChannelMgr::SetClock(nullptr);
    }

    // Last: the channels go for good.
    void releaseDropsLateBlocksAndRecreatesNothing()
    {
        CDecodeChannelMgr *manager = Mgr();
        QVERIFY(manager->GetChannel(84));
        CDecodeChannelMgr::ReleaseInstance();
        // A stream block arriving now finds no channel, and no fresh manager or channels come up.
        QCOMPARE(Mgr(), manager);
        QVERIFY(!Mgr()->GetChannel(84));
        QVERIFY(!Mgr()->CreateChannels(CDecodeChannelMgr::MaxChannels));
        QVERIFY(!Mgr()->GetChannel(0));
        CDecodeChannelMgr::ReleaseInstance();
    }
};

QTEST_MAIN(TestDecodeChannel)
#include "TestDecodeChannel.moc"
