// The runnable tree's own "SDKInfo.xml": every adapter's streams go to a play library that hands
// the decoded pictures back, so the program draws them and a pause reaches the windows.
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "decode/CWndInfo.h"
#include "decode/NewPlayer.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

class TestShippedDecode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CWndInfo::SetRedrawIntervalMs(10);
        CSdkManager::GetInstance()->LoadAll(QStringLiteral(KORVEL_TREE "/bin"));
        QVERIFY(CSdkManager::GetInstance()->NetSdkCount() > 0);
        NewPlayer::GetInstance();
        QVERIFY(CDecodeChannelMgr::GetInstance()->CreateChannels(CDecodeChannelMgr::MaxChannels));
    }
    void cleanupTestCase() { CDecodeChannelMgr::ReleaseInstance(); }

    void pauseReachesTheWindows_data()
    {
        QTest::addColumn<int>("fac");
        CSdkManager *sdk = CSdkManager::GetInstance();
        for (CNetSdkWrapper *adapter = sdk->FirstNetSdk(); adapter; adapter = sdk->NextNetSdk())
            QTest::newRow(qPrintable(QStringLiteral("adapter %1").arg(adapter->Fac()))) << adapter->Fac();
    }
    void pauseReachesTheWindows()
    {
        QFETCH(int, fac);
        CDecodeChannel *channel = CDecodeChannelMgr::GetInstance()->GetChannel(75);
        FrameWindow window;
        window.resize(64, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto target = FrameWindowTable::Find(window.Handle());
        channel->AddWindow(&window, window.Handle(), 0);
        QVERIFY(channel->OpenStream(0, fac, false));
        QVERIFY(CSdkManager::GetInstance()->GetPlaySdk(channel->PlayFac()));
        QVERIFY(channel->StartPlay(window.Handle()));
        QCoreApplication::processEvents();
        // Nothing is fed: only a paused window's redraw of its last picture draws.
        const quint64 before = target->FrameCount();
        QVERIFY(channel->Pause(0, true));
        QTRY_VERIFY_WITH_TIMEOUT(target->FrameCount() >= before + 2, 30000);
        QVERIFY(channel->Pause(0, false));
        QVERIFY(channel->StopPlay(0, 1));
        QVERIFY(channel->CloseStream(0));
        QCoreApplication::processEvents();
    }

    // Last: the channels go while a local file still plays in one of them, and no picture of it
    // may reach the freed channel afterwards.
    void releasingAPlayingChannelEndsItsPictures()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg comes from scripts/install-deps.sh");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        QCOMPARE(QProcess::execute(ffmpeg,
                                   {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                    "-t", "20", "-c:v", "libx264", "-pix_fmt", "yuv420p", file}),
                 0);
        CDecodeChannel *channel = CDecodeChannelMgr::GetInstance()->GetChannel(76);
        FrameWindow window;
        window.resize(64, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto target = FrameWindowTable::Find(window.Handle());
        const QByteArray name = QFile::encodeName(file);
        QVERIFY(channel->OpenFile(0, 0, name.constData()));
        channel->AddWindow(&window, window.Handle(), 0);
        QVERIFY(channel->StartPlay(window.Handle()));
        QTRY_VERIFY_WITH_TIMEOUT(target->FrameCount() > 2, 30000);
        CDecodeChannelMgr::ReleaseInstance();
        QVERIFY(!CDecodeChannelMgr::GetInstance()->GetChannel(76));
        // Pictures decoded after the release would land in freed memory (the sanitizer's report).
        QTest::qWait(300);
    }
};

QTEST_MAIN(TestShippedDecode)
#include "TestShippedDecode.moc"
