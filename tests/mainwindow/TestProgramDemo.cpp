// What the README promises of the demo, each promise against the demo as scripts/demo.sh readies it:
// the demo's own catalogue on the simulator, the data folder made by the demo's data tool, the
// administrator's login and the main window as main() opens it. Each row names the README's words
// (which must still be there), the file or setting that makes them true, and the program showing it.
#include <QtTest>

#include "CloseByButton.h"
#include "DeviceByName.h"
#include "app/Tr.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/CTitleStrip.h"
#include "mainwindow/DemoInstallation.h"
#include "model/XMLUserInfo.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/events/CEventWidget.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "widgets/CPortTable.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <tinyxml.h>

namespace {
const int kWait = 60000;

// A device of the demo's catalogue as the README describes it.
struct CatalogueDevice
{
    QString name, family, kind, user, password;
    int port = 0, channels = 1;
    bool locked = false, cloud = false;
};

const TiXmlElement *CatalogueRoot(TiXmlDocument &doc)
{
    if (!doc.LoadFile(KORVEL_SOURCE_DIR "/platform/devsim/demo/catalogue.xml"))
        return nullptr;
    return doc.FirstChildElement("devsim");
}

QList<CatalogueDevice> DemoDevices()
{
    TiXmlDocument doc;
    QList<CatalogueDevice> out;
    const TiXmlElement *root = CatalogueRoot(doc);
    for (const TiXmlElement *e = root ? root->FirstChildElement("device") : nullptr; e;
         e = e->NextSiblingElement("device")) {
        CatalogueDevice d;
        d.name = QString::fromUtf8(e->Attribute("name"));
        d.family = QString::fromUtf8(e->Attribute("family"));
        d.kind = QString::fromUtf8(e->Attribute("kind"));
        d.user = QString::fromUtf8(e->Attribute("user"));
        d.password = QString::fromUtf8(e->Attribute("password"));
        e->QueryIntAttribute("port", &d.port);
        e->QueryIntAttribute("channels", &d.channels);
        int locked = 0;
        e->QueryIntAttribute("locked", &locked);
        d.locked = locked != 0;
        d.cloud = e->Attribute("cloudId") != nullptr;
        out << d;
    }
    return out;
}

// The catalogue's devices as the test's simulator takes them (attributes without the port, which it
// picks free) and its other elements (the cloud accounts) as they stand.
bool SimulatorCatalogue(QStringList *devices, QByteArray *extra)
{
    TiXmlDocument doc;
    const TiXmlElement *root = CatalogueRoot(doc);
    if (!root)
        return false;
    for (const TiXmlElement *e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (QByteArray(e->Value()) == "device") {
            QStringList attributes;
            for (const TiXmlAttribute *a = e->FirstAttribute(); a; a = a->Next())
                if (QByteArray(a->Name()) != "port")
                    attributes
                        << QStringLiteral("%1=\"%2\"").arg(QString::fromUtf8(a->Name()), QString::fromUtf8(a->Value()));
            *devices << attributes.join(QLatin1Char(' '));
        } else {
            TiXmlPrinter printer;
            e->Accept(&printer);
            *extra += printer.CStr();
        }
    }
    return !devices->isEmpty();
}

// The README with its lines joined, so that a promise may be wrapped anywhere.
QString Readme()
{
    QFile file(QStringLiteral(KORVEL_SOURCE_DIR "/README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

// The README's command lines that hand the simulator a command ("build/release/tree/bin/devsim --send ..."),
// in order, as lines of the shell.
QStringList ReadmeSimulatorCommands()
{
    QFile file(QStringLiteral(KORVEL_SOURCE_DIR "/README.md"));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("build/release/tree/bin/devsim --send ")))
                lines << line;
    return lines;
}

// One of them run by the shell with the test's tree for the README's, on the test's simulator.
bool RunReadmeCommand(const QString &line, int servicePort)
{
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_DEVSIM_SERVICE"), QString::number(servicePort));
    shell.setProcessEnvironment(env);
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    QString command = line;
    command.replace(0, int(qstrlen("build/release/tree")), QStringLiteral(KORVEL_TREE));
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    return shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

QVariant Setting(const QString &key)
{
    QSettings ini(WindowDataDir() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(key);
}

// The main window as main() opens it after the login.
std::unique_ptr<FatherTabWidget> OpenAsMainDoes()
{
    std::unique_ptr<FatherTabWidget> window(new FatherTabWidget);
    window->setWindowTitle(QStringLiteral("Korvel VMS"));
    window->resize(1024, 768);
    window->RestoreLastPage();
    window->show();
    return window;
}

// The titles of the main window's tabs, in order.
QStringList TabTitles(const FatherTabWidget &window)
{
    QStringList titles;
    for (int i = 0; i < window.count(); ++i)
        titles << window.PageName(i);
    return titles;
}

// The Event page once the device `name` is logged in; nullptr when it is not within the wait.
CEventWidget *EventPageOnceLoggedIn(const QString &name)
{
    const int id = DeviceId(name);
    const auto loggedIn = [id] { return CDataCenter::GetInstance()->GetDeviceLoginState(id) == 2; };
    if (id <= 0 || !QTest::qWaitFor(loggedIn, kWait))
        return nullptr;
    return qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
}

enum Promise {
    Login,
    DevicesListed,
    AlarmsReachTheOperator,
    CloudAccount,
    CommandLine,
    DeviceLogins,
    LastPagesRestored,
    PagesWithoutTile
};
} // namespace

class TestProgramDemo : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;

    // The device list page, opened from its start-page tile and shown.
    CDevicesWidget *DevicesPage()
    {
        if (auto *page = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES))) {
            if (m_window->indexOf(page) >= 0) {
                m_window->setCurrentWidget(page);
                return page;
            }
        }
        m_window->AddNewTab();
        if (auto *tile = m_window->currentWidget()->findChild<QAbstractButton *>(QStringLiteral("Device")))
            QTest::mouseClick(tile, Qt::LeftButton);
        auto *page = qobject_cast<CDevicesWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_DEVICES));
        if (page && m_window->indexOf(page) >= 0)
            m_window->setCurrentWidget(page);
        return page;
    }

    // The operator quits with the title strip's close button and confirms; the program's event loop
    // ends as main()'s does, which is when the main window writes what the next start restores.
    void QuitAsTheOperatorDoes()
    {
        CDialogSeam::Scope seam;
        QCOMPARE(QuitByCloseButton(*m_window, kWait), int(FatherTabWidget::EXIT_CODE_USER));
        m_window.reset();
    }

    void CheckDevicesListed()
    {
        QList<CatalogueDevice> listed;
        for (const CatalogueDevice &d : DemoDevices())
            if (!d.locked)
                listed << d;
        QVERIFY(listed.size() >= 2);
        // The file: every device of the catalogue but the locked one.
        for (const CatalogueDevice &d : DemoDevices())
            QVERIFY2((DeviceId(d.name) > 0) == !d.locked, qPrintable(d.name));
        // The program: the device list's rows.
        CDevicesWidget *page = DevicesPage();
        QVERIFY(page);
        QStringList shown;
        for (int row = 0; row < page->tableAll()->rowCount(); ++row)
            shown << page->tableAll()->text(row, CDevicesWidget::COL_NAME);
        for (const CatalogueDevice &d : listed)
            QVERIFY2(shown.contains(d.name), qPrintable(d.name));
        QCOMPARE(shown.size(), listed.size());
    }

    void CheckAlarms()
    {
        QCOMPARE(Setting(QStringLiteral("Alarm/AcceptAll")).toString(), QStringLiteral("true"));
        QCOMPARE(Setting(QStringLiteral("Alarm/EventDialog")).toString(), QStringLiteral("true"));
        // A motion of the first camera, with no linkage made, reaches the Event page and the pop-up.
        const QString camera = QStringLiteral("pelmark-ipc-1");
        CEventWidget *events = EventPageOnceLoggedIn(camera);
        QVERIFY(events);
        const int before = events->Table()->rowCount();
        const QByteArray raise = "alarm device=" + camera.toUtf8() + " kind=1 index=0 state=";
        QCOMPARE(devsim::DevsimClient::controlOnce((raise + "1").constData(), nullptr, m_sim.servicePort), 0);
        QTRY_COMPARE_WITH_TIMEOUT(events->Table()->rowCount(), before + 1, kWait);
        QCOMPARE(events->Table()->item(0, 3)->text(), camera);
        QVERIFY(AlarmPopup()->isVisible());
        QCOMPARE(devsim::DevsimClient::controlOnce((raise + "0").constData(), nullptr, m_sim.servicePort), 0);
    }

    void CheckCloudAccount()
    {
        QVERIFY(Setting(QStringLiteral("P2P/p2p")).toInt() & 0x10);
        CDevicesWidget *page = DevicesPage();
        QVERIFY(page);
        // The operator clicks the Vennel tab and signs in with the README's account.
        QVERIFY2(ClickTab(page->tabs(), Tr("Device.Vennel")), "no Vennel tab on the device list");
        CLoginvennel *login = page->vennLogin();
        QVERIFY(login->isVisible());
        login->userEdit()->setText(QStringLiteral("demo@venn"));
        login->passwordEdit()->setText(QStringLiteral("Demo#2026"));
        CDialogSeam::Scope seam;
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->vennPages()->currentIndex(), 1, kWait);
        QVERIFY(CDialogSeam::shown().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(page->tableVenn()->rowCount(), 1, kWait);
        QCOMPARE(page->tableVenn()->text(0, CDevicesWidget::COL_NAME), QStringLiteral("Cloud porch"));
    }

    // The README's command lines, one after the other: the camera's motion starts (the Event page and
    // the pop-up show it) and ends, the camera goes offline and comes back, in the program.
    void CheckCommandLine()
    {
        const QStringList lines = ReadmeSimulatorCommands();
        QCOMPARE(lines.size(), 4);
        const QString camera = QStringLiteral("pelmark-ipc-2");
        for (const QString &line : lines)
            QVERIFY2(line.contains(QStringLiteral("device=") + camera), qPrintable(line));
        CEventWidget *events = EventPageOnceLoggedIn(camera);
        QVERIFY(events);
        const int id = DeviceId(camera);
        const int before = events->Table()->rowCount();
        const int popped = AlarmPopup()->CountLabel()->text().toInt();
        QVERIFY(RunReadmeCommand(lines.at(0), m_sim.servicePort));
        QTRY_COMPARE_WITH_TIMEOUT(events->Table()->rowCount(), before + 1, kWait);
        QCOMPARE(events->Table()->item(0, 3)->text(), camera);
        QTRY_COMPARE_WITH_TIMEOUT(AlarmPopup()->CountLabel()->text().toInt(), popped + 1, kWait);
        QVERIFY(AlarmPopup()->isVisible());
        QVERIFY(RunReadmeCommand(lines.at(1), m_sim.servicePort));

        CDevicesWidget *page = DevicesPage();
        QVERIFY(page);
        const int online = page->onlineCount()->text().toInt();
        QVERIFY(RunReadmeCommand(lines.at(2), m_sim.servicePort));
        QTRY_VERIFY_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(id) != 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->onlineCount()->text().toInt(), online - 1, kWait);
        QVERIFY(RunReadmeCommand(lines.at(3), m_sim.servicePort));
        QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(id), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page->onlineCount()->text().toInt(), online, kWait);
    }

    // The logins the README gives are the catalogue's, and the simulator takes them.
    void CheckDeviceLogins()
    {
        const QMap<QString, QString> passwords{{"pelmark-ipc-3", "12345"}, {"pelmark-cloud-1", "qirnu"}};
        const QList<CatalogueDevice> devices = DemoDevices();
        QCOMPARE(devices.size(), m_sim.ports.size());
        for (int i = 0; i < devices.size(); ++i) {
            const CatalogueDevice &d = devices.at(i);
            QCOMPARE(d.user, QStringLiteral("admin"));
            QCOMPARE(d.password, passwords.value(d.name, QStringLiteral("admin")));
            if (d.family == QLatin1String("Tamsel"))
                continue; // an RTSP camera: its login is the stream's, which the live tests play
            devsim::DevsimClient client;
            QCOMPARE(client.connect("127.0.0.1", m_sim.ports.at(i)), int(devsim::StOk));
            QCOMPARE(client.login(d.user.toStdString(), d.password.toStdString()),
                     int(d.locked ? devsim::StLocked : devsim::StOk));
        }
    }

    void CheckLastPagesRestored()
    {
        QCOMPARE(Setting(QStringLiteral("Basic/Init")).toInt(), 2);
        QVERIFY(DevicesPage());
        QStringList before = TabTitles(*m_window);
        QVERIFY(before.contains(CTabPages::Title(TAB_DEVICES)));
        // The pages come back; a start page among them is put first, as a new one always is.
        std::sort(before.begin(), before.end());
        QuitAsTheOperatorDoes();
        QVERIFY(QFile::exists(WindowDataDir() + QStringLiteral("/LastPage.xml")));
        // The next start.
        m_window = OpenAsMainDoes();
        QStringList after = TabTitles(*m_window);
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
    }

    void CheckPagesWithoutTile()
    {
        // The start page shows no tile for them, even to the administrator.
        m_window->AddNewTab();
        for (const char *tile : {"E_Map", "EventConfig", "RecordPlan"}) {
            auto *button = m_window->currentWidget()->findChild<QAbstractButton *>(QLatin1String(tile));
            QVERIFY2(button && !button->isVisible(), tile);
        }
        // A "LastPage.xml" that lists them opens them at the start.
        QuitAsTheOperatorDoes();
        QFile file(WindowDataDir() + QStringLiteral("/LastPage.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<LastPage><Page No=\"-1\" Current=\"0\" X=\"0\" "
                   "Y=\"0\"><Tab tabType=\"14\"/><Tab tabType=\"15\"/><Tab tabType=\"8\"/></Page></LastPage>\n");
        file.close();
        m_window = OpenAsMainDoes();
        QCOMPARE(TabTitles(*m_window),
                 (QStringList{CTabPages::Title(TAB_EVENTCFG), CTabPages::Title(TAB_RECORDPLAN),
                              CTabPages::Title(TAB_EMAP)}));
    }

private slots:
    void initTestCase()
    {
        QStringList devices;
        QByteArray extra;
        QVERIFY(SimulatorCatalogue(&devices, &extra));
        QVERIFY(m_sim.start(devices, extra));
        // Where the cloud plug-in finds the simulator's cloud service.
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        m_window = nullptr;
    }

    void cleanupTestCase()
    {
        if (m_window)
            m_window->on_closeBtn_clicked(false, false);
        m_window.reset();
    }

    // The demo's catalogue holds what the README says it holds.
    void catalogueAsTheReadmeSays_data()
    {
        QTest::addColumn<QString>("promise");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("cloud");
        QTest::newRow("Pelmark") << "Pelmark devices on 127.0.0.1, ports 37810-37813"
                                 << "Pelmark"
                                 << "IPC" << QList<int>{37810, 37811, 37812, 37813} << 1 << false;
        QTest::newRow("Dorvane") << "a Dorvane camera on 37820"
                                 << "Dorvane"
                                 << "IPC" << QList<int>{37820} << 1 << false;
        QTest::newRow("Ferrund") << "a Ferrund recorder on 37830"
                                 << "Ferrund"
                                 << "NVR" << QList<int>{37830} << 4 << false;
        QTest::newRow("Calvest") << "a Calvest camera on 37840"
                                 << "Calvest"
                                 << "IPC" << QList<int>{37840} << 1 << false;
        QTest::newRow("Brisolt") << "a Brisolt four-channel recorder on 37850"
                                 << "Brisolt"
                                 << "DVR" << QList<int>{37850} << 4 << false;
        QTest::newRow("Tamsel") << "a Tamsel RTSP camera on 37860"
                                << "Tamsel"
                                << "IPC" << QList<int>{37860} << 1 << false;
        QTest::newRow("cloud camera") << "a Pelmark camera on 37814 that the Vennel cloud account `demo@venn`"
                                      << "Pelmark"
                                      << "IPC" << QList<int>{37814} << 1 << true;
    }
    void catalogueAsTheReadmeSays()
    {
        QFETCH(QString, promise);
        QFETCH(QString, family);
        QFETCH(QString, kind);
        QFETCH(QList<int>, ports);
        QFETCH(int, channels);
        QFETCH(bool, cloud);
        QVERIFY2(Readme().contains(promise.simplified()), qPrintable(promise));
        QList<int> found;
        for (const CatalogueDevice &d : DemoDevices()) {
            if (d.family != family || d.cloud != cloud)
                continue;
            QCOMPARE(d.kind, kind);
            QCOMPARE(d.channels, channels);
            found << d.port;
        }
        QCOMPARE(found, ports);
        if (cloud) {
            // The account of the README, holding that camera.
            TiXmlDocument doc;
            const TiXmlElement *account = CatalogueRoot(doc)->FirstChildElement("cloud");
            QVERIFY(account);
            QCOMPARE(QByteArray(account->Attribute("user")), QByteArray("demo@venn"));
            QCOMPARE(QByteArray(account->Attribute("password")), QByteArray("Demo#2026"));
        }
    }

    // In order: the login first, the quits last.
    void promiseHolds_data()
    {
        QTest::addColumn<QString>("promise");
        QTest::addColumn<int>("check");
        QTest::newRow("administrator") << "Log in as the built-in administrator `qirnu` with that password"
                                       << int(Login);
        QTest::newRow("devices") << "it lists the catalogue's devices in its \"data.xml\" (all but the locked one)"
                                 << int(DevicesListed);
        QTest::newRow("alarms") << "sets \"Alarm/AcceptAll\" and \"Alarm/EventDialog\" (unless the operator chose "
                                   "otherwise) so that the devices' alarms reach the Event page and the alarm "
                                   "pop-up without a linkage"
                                << int(AlarmsReachTheOperator);
        QTest::newRow("cloud account") << "sets bit 0x10 of \"P2P/p2p\", which shows the device list's Vennel tab, "
                                          "where the cloud account signs in"
                                       << int(CloudAccount);
        QTest::newRow("command line")
            << "The alarm shows on the Event page and in the alarm pop-up; the device list shows the device "
               "offline, and online again once the program has logged in again."
            << int(CommandLine);
        QTest::newRow("device logins")
            << "The LAN search's Add asks for a device's login: user `admin` and password `admin` on every demo "
               "device but `pelmark-ipc-3` (password `12345`) and `pelmark-cloud-1` (password `qirnu`); "
               "`pelmark-ipc-locked` refuses every login."
            << int(DeviceLogins);
        QTest::newRow("last pages") << "sets the initial page to \"Resume last page\", so that the pages open when "
                                       "the program ends come back at its next start"
                                    << int(LastPagesRestored);
        QTest::newRow("pages without a tile")
            << "they open only as pages of the last run, when the initial page is \"Resume last page\" and the "
               "data folder's \"LastPage.xml\" lists them (tab types 14, 15 and 8)"
            << int(PagesWithoutTile);
    }
    void promiseHolds()
    {
        QFETCH(QString, promise);
        QFETCH(int, check);
        QVERIFY2(Readme().contains(promise.simplified()), qPrintable(promise));
        if (check != Login)
            QVERIFY2(m_window, "the login did not open the main window");
        switch (check) {
        case Login:
            QVERIFY(XMLUserInfo::UserExists(UserRights::AdminName()));
            QCOMPARE(UserRights::AdminName(), QStringLiteral("qirnu"));
            QVERIFY(StartDemoProgram());
            m_window = OpenAsMainDoes();
            QCOMPARE(TabTitles(*m_window), QStringList{CTabPages::StartTitle()});
            break;
        case DevicesListed: CheckDevicesListed(); break;
        case AlarmsReachTheOperator: CheckAlarms(); break;
        case CloudAccount: CheckCloudAccount(); break;
        case CommandLine: CheckCommandLine(); break;
        case DeviceLogins: CheckDeviceLogins(); break;
        case LastPagesRestored: CheckLastPagesRestored(); break;
        case PagesWithoutTile: CheckPagesWithoutTile(); break;
        default: QFAIL("no such promise");
        }
    }
};

QTEST_MAIN(TestProgramDemo)
#include "TestProgramDemo.moc"
