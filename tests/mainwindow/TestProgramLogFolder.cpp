// The alarm and operation log of the program as main() builds it, on the device simulator, when
// its data folder takes no write: the program started on a read-only folder, and a disk that fills
// up while it runs. The operator is told once; the login's record and the alarms are held and
// reach "ProcessInfo.db" once the folder takes writes again, which the operator is told too.
#include <QtTest>

#include "DeviceByName.h"
#include "LogRows.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "mainwindow/LogTroubleText.h"
#include "mainwindow/ProgramFixture.h"
#include "model/CProcessInfoDb.h"
#include "model/FileSizeLimit.h"
#include "model/ReadOnlyFolder.h"
#include "pages/events/CEventWidget.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CPortTable.h"

#include <QPushButton>
#include <algorithm>
#include <memory>

namespace {
const int kWait = 60000;

CProcessInfoDb *Log()
{
    return CDataCenter::GetInstance()->GetProcessInfoDb();
}

QString LogPath()
{
    return Log()->DatabasePath();
}

// The texts of the toasts on screen; each is closed.
QStringList TakeToasts()
{
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets()) {
        auto *hint = qobject_cast<CHintDialog *>(w);
        if (!hint || !hint->isVisible())
            continue;
        for (const QPushButton *button : hint->findChildren<QPushButton *>())
            if (!button->text().isEmpty())
                texts << button->text();
        hint->hide();
        hint->deleteLater();
    }
    return texts;
}

// "... is written again: n records ... were written, 0 were lost." for any n.
bool IsWrittenAgain(const QString &text)
{
    const QStringList parts =
        LogTroubleText::Text(CProcessInfoDb::LOG_WRITTEN_AGAIN, 12345, 0, LogPath()).split(QStringLiteral("12345"));
    return parts.size() == 2 && text.startsWith(parts[0]) && text.endsWith(parts[1]);
}
} // namespace

class TestProgramLogFolder : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<ReadOnlyFolder> m_locked;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_device = 0;
    QStringList m_toasts; // every toast shown so far

    QStringList Toasts()
    {
        m_toasts << TakeToasts();
        return m_toasts;
    }
    int Told(const QString &text) { return Toasts().count(text); }
    int ToldWrittenAgain()
    {
        const QStringList all = Toasts();
        return int(std::count_if(all.cbegin(), all.cend(), IsWrittenAgain));
    }

    bool Raise(int state)
    {
        const QByteArray command = "alarm device=yard kind=0 index=1 state=" + QByteArray::number(state);
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, m_sim.servicePort) == 0;
    }
    // An alarm input of the recorder, listed on the event page at once.
    void RaiseAlarm()
    {
        auto *page = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
        QVERIFY(page);
        const int before = page->Table()->rowCount();
        QVERIFY(Raise(1));
        QTRY_COMPARE_WITH_TIMEOUT(page->Table()->rowCount(), before + 1, kWait);
        QVERIFY(Raise(0));
    }

private slots:
    void initTestCase()
    {
        {
            // The data folder is bound read-only in a mount namespace of this test's own, made
            // while the test has one thread.
            QTemporaryDir early;
            ReadOnlyFolder first(early.path());
        }
        // The log's tries to write again come every tenth tick.
        CProcessInfoDb::SetPurgeTickMs(10);
        CHintDialog::Times times;
        times.stayMs = times.closeMs = 600000;
        CHintDialog::SetTimes(times);
        QVERIFY(
            m_sim.start({QStringLiteral("name=\"yard\" family=\"Ferrund\" kind=\"NVR\" channels=\"1\" alarmIn=\"2\" "
                                        "user=\"admin\" password=\"admin\" width=\"352\" height=\"288\"")}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        m_locked = std::make_unique<ReadOnlyFolder>(WindowDataDir());
        if (!m_locked->Ready())
            QSKIP(qPrintable("the data folder cannot be made read-only here: " + m_locked->Why()));
        QVERIFY(StartDemoProgram());
        m_window = ProgramFixture::OpenMainWindow();
        m_window->LoginAllDevices();
        m_device = DeviceId(QStringLiteral("yard"));
        QVERIFY(m_device > 0);
        QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(m_device), 2, kWait);
    }

    void cleanupTestCase()
    {
        m_locked.reset();
        if (!m_window)
            return;
        CDialogSeam::Scope seam;
        m_window->on_closeBtn_clicked(false, false);
        m_window.reset();
    }

    void startedOnAReadOnlyFolder()
    {
        const QString notWritten = LogTroubleText::Text(CProcessInfoDb::LOG_NOT_WRITTEN, 0, 0, LogPath());
        QTRY_COMPARE_WITH_TIMEOUT(Told(notWritten), 1, kWait);
        RaiseAlarm();
        // The login's record and the alarm wait in memory; the log's tries fail.
        QTRY_VERIFY_WITH_TIMEOUT(Log()->HeldCount() >= 2, kWait);
        const int tried = Log()->HeldWriteTries();
        QTRY_VERIFY_WITH_TIMEOUT(Log()->HeldWriteTries() > tried + 1, kWait);
        QVERIFY(Log()->HeldCount() >= 2);
        QCOMPARE(Told(notWritten), 1); // once
        QCOMPARE(ToldWrittenAgain(), 0);

        m_locked.reset(); // the folder takes writes again
        QTRY_COMPARE_WITH_TIMEOUT(Log()->HeldCount(), 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(AlarmLogRows(m_device), 1, kWait);
        QVERIFY(OperationLogTexts().contains(QStringLiteral("[qirnu]Login System")));
        QTRY_COMPARE_WITH_TIMEOUT(ToldWrittenAgain(), 1, kWait);
        m_toasts.clear();
    }

    void aDiskThatFillsUp()
    {
        QCOMPARE(Log()->HeldCount(), 0);
        const QString notWritten = LogTroubleText::Text(CProcessInfoDb::LOG_NOT_WRITTEN, 0, 0, LogPath());
        {
            FileSizeLimit full(512);
            RaiseAlarm();
            QTRY_VERIFY_WITH_TIMEOUT(Log()->HeldCount() >= 1, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(Told(notWritten), 1, kWait);
            QCOMPARE(AlarmLogRows(m_device), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Log()->HeldCount(), 0, kWait);
        QCOMPARE(AlarmLogRows(m_device), 2);
        QTRY_COMPARE_WITH_TIMEOUT(ToldWrittenAgain(), 1, kWait);
        QCOMPARE(Told(notWritten), 1);
    }
};

QTEST_MAIN(TestProgramLogFolder)
#include "TestProgramLogFolder.moc"
