// What each adapter reports of its device, in the program as its start builds it, on the device
// simulator with one device of every family, each with two alarm inputs: logged in from the live
// page's tree, each keeps the alarm inputs the device has, its menu offers a talk only where a talk
// starts, and Playback finds recordings only where the family searches them.
#include <QTableWidget>
#include <QtTest>

#include "engine/CDeviceRef.h"
#include "mainwindow/PlaybackDaySearch.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/TreeMenu.h"
#include "pages/liveview/CDeviceTreeMenu.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrgTreeItem.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "widgets/CDialogSeam.h"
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
    bool searchesRecords;
};
const Family kFamilies[] = {
    {"pel", "Pelmark", "IPC", 1, true}, {"dor", "Dorvane", "IPC", 1, true},  {"fer", "Ferrund", "NVR", 2, true},
    {"tam", "Tamsel", "IPC", 1, false}, {"cal", "Calvest", "IPC", 1, false}, {"bri", "Brisolt", "DVR", 4, false},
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
    // Channel 1 of the device in Playback's tree, the only one ticked.
    static QTreeWidgetItem *tickOnly(CPlaybackMenuwnd *panel, const QString &device)
    {
        QTreeWidgetItem *channel = nullptr;
        for (QTreeWidgetItemIterator it(panel->treeWidget()); *it; ++it) {
            if ((*it)->text(0) == device && (*it)->childCount() > 0)
                channel = (*it)->child(0);
            if ((*it)->parent())
                (*it)->setCheckState(0, Qt::Unchecked);
        }
        if (channel)
            channel->setCheckState(0, Qt::Checked);
        return channel;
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

    // A day's search in Playback lists the device's recordings where its family searches them; on
    // the others each channel's search says it failed, and the search ends.
    void recordSearchOnlyWhereTheFamilyHasIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("searches");
        for (const Family &f : kFamilies)
            QTest::newRow(f.family) << QString::fromLatin1(f.name) << f.searchesRecords;
    }
    void recordSearchOnlyWhereTheFamilyHasIt()
    {
        QFETCH(QString, name);
        QFETCH(bool, searches);
        CDialogSeam::Scope seam;
        auto *page = qobject_cast<CPlayBackWidget *>(PageOf(*m_window, TAB_PLAYBACK, QStringLiteral("Playback")));
        QVERIFY(page);
        QVERIFY(ClickPageTab(*m_window, page));
        CPlaybackMenuwnd *panel = page->DevicePanel();
        QTRY_VERIFY_WITH_TIMEOUT(tickOnly(panel, name), kWait);
        SearchDay(panel, QDate::currentDate().addDays(-1));
        if (searches) {
            QTRY_VERIFY_WITH_TIMEOUT(page->ResultsDialog()->table()->rowCount() > 0, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(panel->searchButton()->isEnabled(), kWait);
            QVERIFY(CDialogSeam::shown().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(CDialogSeam::shown().size(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(panel->searchButton()->isEnabled(), kWait);
        QCOMPARE(CDialogSeam::shown().at(0).text, QStringLiteral("127.0.0.1:1Query Failed!"));
    }
};

QTEST_MAIN(TestProgramAdapterFacts)
#include "TestProgramAdapterFacts.moc"
