// What each adapter reports of its device, in the program as its start builds it, on the device
// simulator with one device of every family, each with two alarm inputs: logged in from the live
// page's tree, each keeps the alarm inputs the device has, and its menu offers a talk only where a
// talk starts.
#include <QtTest>

#include "engine/CDeviceRef.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/TreeMenu.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "widgets/CPUandRAM.h"

using namespace ProgramFixture;

namespace {
// One device of each family: name, family, kind, channels.
struct Family
{
    const char *name;
    const char *family;
    const char *kind;
    int channels;
};
const Family kFamilies[] = {
    {"pel", "Pelmark", "IPC", 1}, {"dor", "Dorvane", "IPC", 1}, {"fer", "Ferrund", "NVR", 2},
    {"tam", "Tamsel", "IPC", 1},  {"cal", "Calvest", "IPC", 1}, {"bri", "Brisolt", "DVR", 4},
};
} // namespace

class TestProgramAdapterFacts : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    COrganizationswnd *m_tree = nullptr;
    QStringList m_lastMenu; // the entries of the last menu that opened

    QTreeWidgetItem *deviceItem(const QString &name) const { return DeviceItem(m_tree, name); }
    int deviceId(const QString &name) const { return COrgTreeItem::NodeOf(deviceItem(name))->id; }
    QString chooseInMenu(const QString &name, int action)
    {
        return ChooseInTreeMenu(m_tree->Devicetree(), deviceItem(name), action, &m_lastMenu);
    }
    // A row for each family's device, and whether a talk with it starts.
    static void families_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("talks");
        for (const Family &f : kFamilies)
            QTest::newRow(f.family) << QString::fromLatin1(f.name) << (QLatin1String(f.family) == "Ferrund");
    }

private slots:
    void initTestCase()
    {
        // The resource gauge's warning would close a menu the test has open.
        CPUandRAM::SetIntervals(3600 * 1000, 1000);
        QStringList devices;
        for (const Family &f : kFamilies)
            devices << Device(QLatin1String(f.name), QLatin1String(f.family), QLatin1String(f.kind), f.channels)
                    + QStringLiteral(" alarmIn=\"2\"");
        m_window = Start(m_sim, devices);
        QVERIFY(m_window);
        auto *page = qobject_cast<CLiveViewWidget *>(PageOf(*m_window, TAB_LIVEVIEW, QStringLiteral("LiveView")));
        QVERIFY(page);
        m_window->setCurrentWidget(page);
        m_tree = LiveViewPageTree(page);
        QVERIFY(m_tree);
        for (const Family &f : kFamilies) {
            const QString name = QLatin1String(f.name);
            QTRY_VERIFY_WITH_TIMEOUT(deviceItem(name), kWait);
            // Listed from the store as the data-folder maker wrote it: before any login.
            QCOMPARE(CDeviceRef(deviceId(name))->AlarmChannel, 2);
            QVERIFY2(!chooseInMenu(name, CDeviceTreeMenu::Login).isEmpty(),
                     qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        }
        for (const Family &f : kFamilies)
            QTRY_VERIFY2_WITH_TIMEOUT(DeviceLoggedIn(deviceId(QLatin1String(f.name))), f.family, kWait);
    }

    void cleanupTestCase() { Finish(m_window); }

    // After the login the device keeps the two alarm inputs it has: an adapter whose vendor says
    // how many the device has hands that on, one whose vendor does not keeps the stored count.
    void alarmInputsAsTheDeviceHasThem_data() { families_data(); }
    void alarmInputsAsTheDeviceHasThem()
    {
        QFETCH(QString, name);
        QCOMPARE(CDeviceRef(deviceId(name))->AlarmChannel, 2);
    }

    // The menu offers a talk where one starts, and nowhere else: a talk with a device that gave
    // no talk format would always be refused.
    void talkOfferedOnlyWhereItStarts_data() { families_data(); }
    void talkOfferedOnlyWhereItStarts()
    {
        QFETCH(QString, name);
        QFETCH(bool, talks);
        const QString startTalk = CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, false);
        const QString chosen = chooseInMenu(name, CDeviceTreeMenu::Talk);
        QVERIFY2(m_lastMenu.contains(CDeviceTreeMenu::Text(CDeviceTreeMenu::Logout, false)),
                 qPrintable(m_lastMenu.join(QLatin1Char('|'))));
        if (!talks) {
            QVERIFY2(chosen.isEmpty(), qPrintable(m_lastMenu.join(QLatin1Char('|'))));
            return;
        }
        QCOMPARE(chosen, startTalk);
        const int id = deviceId(name);
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), id, kWait);
        QCOMPARE(CAppContext::GetInstance()->m_nTalkDevice, id);
        QCOMPARE(chooseInMenu(name, CDeviceTreeMenu::Talk), CDeviceTreeMenu::Text(CDeviceTreeMenu::Talk, true));
        QTRY_COMPARE_WITH_TIMEOUT(TalkingDevice(), 0, kWait);
    }
};

QTEST_MAIN(TestProgramAdapterFacts)
#include "TestProgramAdapterFacts.moc"
