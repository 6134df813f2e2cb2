// Alarms of the simulator's devices reach the operator in the program as a newcomer meets it: the
// demo's data-folder maker readies a fresh installation, the built-in administrator logs in, the
// main window opens as the program opens it, and without any video opened a motion of the camera
// and an alarm input of the recorder are listed on the event page and in the alarm log, and the
// alarm pop-up counts them.
#include <QtTest>

#include "DeviceByName.h"
#include "LogRows.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "model/CProcessInfoDb.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/events/CEventWidget.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "widgets/CPortTable.h"

#include <QLabel>
#include <memory>

namespace {
const int kWait = 60000;

} // namespace

class TestProgramAlarms : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    bool Raise(const QString &device, int kind, int index, int state)
    {
        const QByteArray command = QStringLiteral("alarm device=%1 kind=%2 index=%3 state=%4")
                                       .arg(device)
                                       .arg(kind)
                                       .arg(index)
                                       .arg(state)
                                       .toUtf8();
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, m_sim.servicePort) == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(
            m_sim.start({QStringLiteral("name=\"gate\" family=\"Pelmark\" kind=\"IPC\" channels=\"1\" alarmIn=\"1\" "
                                        "user=\"admin\" password=\"admin\" width=\"352\" height=\"288\""),
                         QStringLiteral("name=\"yard\" family=\"Ferrund\" kind=\"NVR\" channels=\"2\" alarmIn=\"2\" "
                                        "user=\"admin\" password=\"admin\" width=\"352\" height=\"288\"")}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        QVERIFY(StartDemoProgram());
        // The main window as main() opens it.
        m_window = std::make_unique<FatherTabWidget>();
        m_window->resize(1024, 768);
        m_window->AddNewTab();
        m_window->LoginAllDevices();
        m_window->show();
    }

    void cleanupTestCase()
    {
        if (m_window)
            m_window->on_closeBtn_clicked(false, false);
        m_window.reset();
    }

    // No window shows video: the devices were logged in by the start alone.
    void alarmsReachTheEventPage_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("kind"); // the simulator's alarm kind
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("type"); // the event page's name of the alarm type
        QTest::newRow("camera motion") << "gate" << 1 << 0 << "Event.Motion";
        QTest::newRow("recorder alarm input") << "yard" << 0 << 1 << "Event.AlarmSensor";
    }
    void alarmsReachTheEventPage()
    {
        QFETCH(QString, device);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, type);
        const int id = DeviceId(device);
        QVERIFY(id > 0);
        QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(id), 2, kWait);
        auto *page = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
        QVERIFY(page);
        const int before = page->Table()->rowCount();

        QVERIFY(Raise(device, kind, index, 1));
        QTRY_COMPARE_WITH_TIMEOUT(page->Table()->rowCount(), before + 1, kWait);
        // The newest alarm heads the list.
        QCOMPARE(page->Table()->item(0, 2)->text(), CInitLanguage::GetInstance()->translate(type));
        QCOMPARE(page->Table()->item(0, 3)->text(), device);
        // The alarm pop-up counts it.
        QVERIFY(AlarmPopup()->isVisible());
        QTRY_COMPARE(AlarmPopup()->CountLabel()->text(), QString::number(before + 1));
        QVERIFY(Raise(device, kind, index, 0));

        // And in the administrator's alarm log.
        QCOMPARE(AlarmLogRows(id), 1);
        QCOMPARE(CDataCenter::GetInstance()->GetProcessInfoDb()->CurrentUser(), QStringLiteral("qirnu"));
    }
};

QTEST_MAIN(TestProgramAlarms)
#include "TestProgramAlarms.moc"
