// The Record Plan page: the channel board loaded from and saved to "backup.xml", the restart
// question and the operation-log entry after a save, a failed save reported instead, the tabs and
// the record program's run button through the page's host.
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "msg/AlarmMsgFields.h"
#include "pages/PageDevices.h"
#include "pages/recordplan/CChannelItem.h"
#include "pages/recordplan/CChannelWidget.h"
#include "pages/recordplan/CRecordPlanHost.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CIconButton.h"

#include <cstring>

namespace {
QString Tr(const char *key)
{
    // Expected texts go through the same translation as the page's texts, so the comparisons hold
    // in whatever language is loaded.
    return CInitLanguage::GetInstance()->translate(QString::fromLatin1(key));
}

// Stands in for the main window's client of the record program.
class FakeHost : public CRecordPlanHost
{
public:
    // RecordProgramState returns this value; the run-button test sets it before the page is built
    // and expects the button to match it.
    int state = 0;
    // Each host call appends its name, so a test can compare the exact sequence, for example
    // {"restart"} after a save answered yes.
    QStringList calls;
    int RecordProgramState() const override { return state; }
    void StartBackUpProcess(bool byPlan) override { calls << (byPlan ? "start by plan" : "start"); }
    void PauseBackUp() override { calls << "pause"; }
    void ResumeBackUp() override { calls << "resume"; }
    void RestartBackUp() override { calls << "restart"; }
};

// The operation-log entries pushed to the GUI inbox since the last call.
QStringList LogEntries()
{
    QStringList entries;
    Inner_Msg_t msg;
    // Pops until PopGuiMessage returns nonzero, which drains the inbox; messages that fail the
    // filter are discarded as well, so each call sees only what arrived after the previous one.
    while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0) {
        if (msg.msgId == 5 && msg.kind == 2 && LogRecordNotify::logType(msg) == 10)
            entries << QString::fromUtf8(msg.text[0]);
    }
    return entries;
}
} // namespace

class TestRecordPlanWidget : public QObject
{
    Q_OBJECT

    PageDevices m_devices;
    int m_gate = 0;

    // The shared backup manager that the page loads from and saves to; init resets it for each
    // test.
    static CXmlBackUpManager *Model() { return CDataCenter::GetInstance()->GetBackupManager(); }
    static QStringList Labels(const CChannelWidget *board)
    {
        QStringList labels;
        for (const CChannelItem *card : board->Items())
            labels << card->text();
        return labels;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_devices.Open());
        m_gate = m_devices.Add("Gate", "127.0.0.1", 5);
        QVERIFY(m_gate > 0);
    }
    void init()
    {
        // Drains the entries left by earlier tests.
        LogEntries();
        Model()->ClearChannels();
        Model()->AddChannel(m_gate, 0, "Channel0", CXmlBackupChannel::VIDEO);
        Model()->AddChannel(m_gate, 1, "Port1", CXmlBackupChannel::ALARM_INPUT);
        Model()->AddChannel(9999, 0, "Channel0", CXmlBackupChannel::VIDEO); // a deleted device
    }

    void boardLoadsAddsDeletesAndSaves()
    {
        FakeHost host;
        CRecordPlanWidget page(nullptr, nullptr, &host);
        CChannelWidget *board = page.Channels();
        // The entry for device 9999 is left off the board; labels are the channel number plus one,
        // so channels 0 and 1 give "Gate:1" and "Gate:2".
        QCOMPARE(Labels(board), (QStringList{"Gate:1", "Gate:2"}));

        CDialogSeam::Scope seam;
        // Double-clicking a channel that is already on the board shows one box and adds no card.
        page.slot_ChannelDouble(m_gate, 0); // already there
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        page.slot_ChannelDouble(m_gate, 3);
        page.slot_ChannelDouble(4242, 0); // unknown device: nothing
        QCOMPARE(Labels(board), (QStringList{"Gate:1", "Gate:2", "Gate:4"}));
        board->Items().at(0)->DeleteButton()->click();
        QCOMPARE(Labels(board), (QStringList{"Gate:2", "Gate:4"}));

        // The answer is queued before the click because the restart question is asked during it.
        CDialogSeam::answerResult(1); // restart: yes
        page.SaveButton()->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, Tr("RecordPlan.Restart the backup progress to use the configure?"));
        QCOMPARE(host.calls, QStringList{"restart"});
        QCOMPARE(LogEntries(), QStringList{Tr("RecordPlan.Edit backup configure!")});

        // A separate manager loads the file from disk, so the check covers what was written rather
        // than the shared model.
        CXmlBackUpManager file;
        QVERIFY(file.Load(Model()->GetPath()) >= 0);
        QStringList stored;
        for (CXmlBackupChannel *c = file.GetFirstChannel(); c; c = file.GetNextChannel())
            stored << QStringLiteral("%1 %2 %3 %4")
                          .arg(c->DevID)
                          .arg(c->ChannelNo)
                          .arg(QString::fromUtf8(c->Name))
                          .arg(c->channeltype);
        // Channel 0 was deleted and the 9999 entry is not in the file; the double-clicked channel
        // 3 is stored last, named Channel3.
        QCOMPARE(
            stored,
            (QStringList{QStringLiteral("%1 1 Port1 3").arg(m_gate), QStringLiteral("%1 3 Channel3 2").arg(m_gate)}));
    }

    void cancelledRestartStillLogs()
    {
        FakeHost host;
        CRecordPlanWidget page(nullptr, nullptr, &host);
        CDialogSeam::Scope seam;
        // Declining the restart skips the host call, but the save and its log entry still happen.
        CDialogSeam::answerResult(0);
        page.SaveButton()->click();
        QVERIFY(host.calls.isEmpty());
        QCOMPARE(LogEntries().size(), 1);
    }

    void failedSaveIsReportedInstead()
    {
        FakeHost host;
        CRecordPlanWidget page(nullptr, nullptr, &host);
        const QString path = QString::fromUtf8(Model()->GetPath());
        // Replacing the file with a directory of the same path makes the save fail.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        CDialogSeam::Scope seam;
        page.SaveButton()->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        // The directory is removed before the checks, so a failing QCOMPARE, which returns at
        // once, cannot leave it behind.
        QVERIFY(QDir().rmdir(path));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, Tr("RecordPlan.The record plan could not be saved."));
        // A failed save asks nothing of the host and writes no log entry.
        QVERIFY(host.calls.isEmpty());
        QVERIFY(LogEntries().isEmpty());
    }

    void runButtonFollowsTheProgram_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("running");
        // The button is checked only in the recording row, and each state's click makes a
        // different host call.
        QTest::newRow("not running") << 0 << "start by plan" << false;
        QTest::newRow("recording") << 2 << "pause" << true;
        QTest::newRow("paused") << 3 << "resume" << false;
    }
    void runButtonFollowsTheProgram()
    {
        QFETCH(int, state);
        QFETCH(QString, call);
        QFETCH(bool, running);
        FakeHost host;
        host.state = state;
        CRecordPlanWidget page(nullptr, nullptr, &host);
        QCOMPARE(page.RunButton()->isChecked(), running);
        QCOMPARE(page.RunLabel()->text(), Tr(running ? "RecordPlan.Running" : "RecordPlan.Stop"));
        page.RunButton()->click();
        QCOMPARE(host.calls, QStringList{call});
    }

    void tabsSwitchPages()
    {
        // Built without a host; only the tab buttons and the page stack are used.
        CRecordPlanWidget page;
        QCOMPARE(page.Pages()->currentIndex(), 0);
        page.PlanTabButton()->click();
        QCOMPARE(page.Pages()->currentIndex(), 1);
        // Choosing the plan tab unchecks the channel tab, so the two buttons act as one choice.
        QVERIFY(!page.ChannelTabButton()->isChecked());
        page.ChannelTabButton()->click();
        QCOMPARE(page.Pages()->currentIndex(), 0);
        QVERIFY(page.ChannelTabButton()->isChecked());
    }
};

QTEST_MAIN(TestRecordPlanWidget)
#include "TestRecordPlanWidget.moc"
