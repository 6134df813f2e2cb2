// The Event CFG page in the main window as the program builds it: opened as a tab, its trees
// following the window's login signals, and a linkage saved from it to "alarmlink.xml".
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabPages.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/UserRights.h"
#include "pages/events/CEventCfg.h"
#include "pages/recordplan/CChannelItem.h"
#include "pages/recordplan/CChannelWidget.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/LoginTreeItem.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

// Both tests share one device list, written before any test runs: device ID 10, named NVR, with
// four channels. Each test logs in again, raises the menu rights and builds its own window.
class TestEventCfgHosting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(PrepareKeepingWindowProgram());
        // Device 10 starts logged out. Each test sets a nonzero login handle and then emits
        // sig_LoginDevice, which brings its channels into the page's trees.
        QVERIFY(WriteDeviceList("<Device ID=\"10\" bIp=\"0\" DevName=\"NVR\" Adress=\"127.0.0.1\" Port=\"1\" "
                                "TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"3\" DevType=\"4\" "
                                "OrgID=\"0\" />",
                                20));
        // Set before any window exists, so every hint dialog the tests bring up uses zero-length
        // slide and fade.
        CHintDialog::Times times;
        times.slideMs = times.fadeMs = 0;
        CHintDialog::SetTimes(times);
    }

    void openedTabFollowsLoginsAndSaves()
    {
        LogIn(QStringLiteral("operator"));
        CAppContext *context = CAppContext::GetInstance();
        // Set after LogIn, so the full menu rights are the ones in force when slot_TabOpen opens
        // the page.
        context->m_nMenuRights = UserRights::kAllMenuRights;
        {
            // The window lives in its own block so that, once it is destroyed, the test can check
            // that the page went with it.
            FatherTabWidget window;
            window.AddNewTab();
            window.slot_TabOpen(TAB_EVENTCFG);
            QVERIFY(window.FindTab(CTabPages::Title(TAB_EVENTCFG)) >= 0);
            auto *page = qobject_cast<CEventCfg *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENTCFG));
            QVERIFY(page);
            QCOMPARE(CGuiCenter::GetInstance()->GetEventCfg(), page);
            // Before the login signal, the source tree holds no channel of device 10.
            QVERIFY(!LoginTreeItem(page->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, 10, 0));

            DEVICE_INFO *nvr = CDataCenter::GetInstance()->FindDevice(10);
            QVERIFY(nvr);
            // Release pairs with the FindDevice above, after the handle is set.
            nvr->loginHandle = 3;
            nvr->Release();
            emit window.sig_LoginDevice(10);
            // Channel 1 must now appear in both the source tree and the channel tree.
            QTreeWidgetItem *channel = LoginTreeItem(page->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, 10, 1);
            QVERIFY(channel);
            QVERIFY(LoginTreeItem(page->ChannelTree(), CLoginDeviceTree::KIND_CHANNEL, 10, 1));

            page->SourceTree()->Tree()->setCurrentItem(channel);
            // With the channel current, Open switches its linkage on and Save writes
            // alarmlink.xml. The file is loaded again from disk to check that event 1 of device
            // 10, channel 1 was stored with Open set to 1.
            page->OpenButton()->click();
            page->SaveButton()->click();
            CAlarmLinkConfig file;
            QCOMPARE(file.Load(CDataCenter::GetInstance()->AlarmLinkFilePath().toUtf8().constData()), 0);
            QVERIFY(file.FindDevice(10, 1, 0));
            QVERIFY(file.FindDevice(10, 1, 0)->FindEvent(1));
            QCOMPARE(int(file.FindDevice(10, 1, 0)->FindEvent(1)->Open), 1);

            // A logout takes the channel out of the source tree again.
            emit window.sig_LogoutDevice(10, 0);
            QVERIFY(!LoginTreeItem(page->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, 10, 1));
        }
        // The page goes with its window.
        QVERIFY(!CGuiCenter::GetInstance()->PeekPage(TAB_EVENTCFG));
    }

    // The Record Plan tab: a channel double-clicked in its tree is put on the board and saved.
    void recordPlanTabSavesItsChannels()
    {
        LogIn(QStringLiteral("operator"));
        CAppContext::GetInstance()->m_nMenuRights = UserRights::kAllMenuRights;
        FatherTabWidget window;
        window.AddNewTab();
        window.slot_TabOpen(TAB_RECORDPLAN);
        QVERIFY(window.FindTab(CTabPages::Title(TAB_RECORDPLAN)) >= 0);
        auto *page = qobject_cast<CRecordPlanWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_RECORDPLAN));
        QVERIFY(page);
        DEVICE_INFO *nvr = CDataCenter::GetInstance()->FindDevice(10);
        QVERIFY(nvr);
        nvr->loginHandle = 4;
        nvr->Release();
        emit window.sig_LoginDevice(10);
        // Channel index 2 is the third of the four channels. The board names it "NVR:3", counting
        // from one.
        QTreeWidgetItem *channel = LoginTreeItem(page->Tree(), CLoginDeviceTree::KIND_CHANNEL, 10, 2);
        QVERIFY(channel);
        // Emitting the tree's signal directly plays the double-click without a mouse event.
        emit page->Tree()->Tree()->itemDoubleClicked(channel, 0);
        QCOMPARE(page->Channels()->Items().size(), 1);
        QCOMPARE(page->Channels()->Items().at(0)->text(), QStringLiteral("NVR:3"));
        CDialogSeam::Scope seam;
        // Save shows exactly one dialog, answered with 0. The channel must then be in the backup
        // manager, and its file must exist on disk.
        CDialogSeam::answerResult(0);
        page->SaveButton()->click();
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QVERIFY(CDataCenter::GetInstance()->GetBackupManager()->HasChannel(10, 2));
        QVERIFY(QFile::exists(QString::fromUtf8(CDataCenter::GetInstance()->GetBackupManager()->GetPath())));
    }
};

// QTEST_MAIN builds the application object and runs every private slot in declaration order.
QTEST_MAIN(TestEventCfgHosting)
#include "TestEventCfgHosting.moc"
