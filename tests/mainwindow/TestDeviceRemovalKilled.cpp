// A device's removal killed (SIGKILL), as a crash or a power switch ends the program, at each moment
// of its writes, reached as conditions, not times: before the device list ("data.xml") is written,
// after it and before the other stores, after some of them, and after all. The program runs in a
// child process (this test program started again, up to its main window; the device named in every
// store, then deleted by its row's delete button). After each kill a real start of the program (a
// second child) finds the device and what names it in agreement in every store: both there, or
// neither; never the device back without its rights.
#include <QApplication>
#include <QtTest>
#include <atomic>
#include <cstdio>

#include "DeviceImportRoad.h"
#include "DeviceSearchRoad.h"
#include "KilledChild.h"
#include "ProgramFixture.h"
#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CDataCenter.h"
#include "model/CXmlBackUpManager.h"
#include "model/RoleInfoRecord.h"
#include "model/UserInfoRecord.h"
#include "model/UserRights.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLTask.h"
#include "model/XMLUserInfo.h"
#include "model/XMLViewInfo.h"
#include "model/XMLWindow.h"
#include "model/XmlFileWriter.h"
#include "pages/devices/CDeviceTableView.h"
#include "video/CEventLogWriter.h"

namespace {
// The child's part: one of the moments, or "start" for the start after the kill.
const char *const kMoment = "KORVEL_REMOVAL_KILL_AT";
const int kDevice = 40;
const QString kUser = QStringLiteral("keeper");
const QString kRole = QStringLiteral("staff");

QString Key()
{
    return UserRights::ChannelKey(kDevice, 0);
}

bool ListIs(const QString &path)
{
    return path.endsWith(QLatin1String("/data.xml"));
}

CEventLogWriter *s_logWriter = nullptr;
std::atomic<bool> s_removing{false};
std::atomic<int> s_otherWrites{0};
QByteArray s_moment;

// Each write of a store while the device is being removed: the moment may be before it.
void BeforeWrite(const QString &path, void *)
{
    if (!s_removing.load())
        return;
    if (ListIs(path)) {
        if (s_moment == "before the list")
            KilledChild::WaitToBeKilled(s_logWriter);
        return;
    }
    const int others = ++s_otherWrites;
    if ((s_moment == "after the list" && others == 1) || (s_moment == "after some stores" && others == 3))
        KilledChild::WaitToBeKilled(s_logWriter);
}

// What names the device in every store but the device list, written before the removal.
bool NameTheDevice()
{
    CDataCenter *center = CDataCenter::GetInstance();
    center->GetBackupManager()->AddChannel(kDevice, 0, "cam", 0);
    if (center->GetBackupManager()->Save() < 0)
        return false;
    {
        XMLMonitorScheme *scheme = center->GetMonitorScheme();
        const auto lock = scheme->Lock();
        auto *task = new XMLTask(0, "gate", 4, 10);
        auto *window = new XMLWindow(0);
        window->AddChannel(kDevice, 0, 0, 10, -1);
        task->SetWindow(window);
        scheme->AddPlan("rounds")->AddTask(task);
    }
    if (center->GetMonitorScheme()->Save() != XMLMonitorScheme::OK)
        return false;
    center->LockAlarmLinks();
    center->GetAlarmLinkConfig()->AddDevice(kDevice, 0, 0)->AddEvent(1);
    center->UnlockAlarmLinks();
    if (center->SaveAlarmLinks() != CAlarmLinkConfig::OK)
        return false;
    const QMap<QString, QString> channels{{Key(), QStringLiteral("31")}};
    RoleInfoRecord role;
    role.name = kRole;
    role.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, role.name);
    role.channelRights = channels;
    UserInfoRecord user;
    user.name = kUser;
    user.pwd = UserRights::Encipher(QStringLiteral("Pass#1234"), kUser);
    user.right = UserRights::StoredMenuMask(UserRights::kAllMenuRights, kUser);
    user.channelRights = channels;
    if (XMLRoleInfo::AddRole(role) != 0 || (user.roleID = XMLRoleInfo::GetRoleId(kRole).toInt()) <= 0
        || XMLUserInfo::AddUser(user) != 0 || XMLViewInfo::AddGroup(QStringLiteral("views")) != 0)
        return false;
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroupList(groups);
    ViewRecord view;
    view.Groudid = groups.key(QStringLiteral("views"));
    view.ScreenNumber = QStringLiteral("4");
    view.Name = QStringLiteral("gate");
    view.wnds << ViewWndRecord{QStringLiteral("0"), QStringLiteral("1"), QString::number(kDevice), QStringLiteral("0"),
                               QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
    return XMLViewInfo::AddView(view) == 0;
}

int RunRemoval()
{
    if (!StartDemoProgram())
        return 3;
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::OpenMainWindow();
    s_logWriter = window->findChild<CEventLogWriter *>();
    CDevicesWidget *page = ShowDeviceList(*window);
    if (!s_logWriter || !page || !NameTheDevice())
        return 4;
    CDeviceTableView *table = page->tableAll();
    if (!QTest::qWaitFor([table] { return table->rowCount() == 1; }, ProgramFixture::kWait))
        return 4;
    XmlFileWriter::SetWriteProbe(&BeforeWrite, nullptr);
    s_removing.store(true);
    CDialogSeam::Scope seam;
    DeleteRow(table, 0);
    if (s_moment == "after every store")
        KilledChild::WaitToBeKilled(s_logWriter);
    // A write the store's writer makes later may still be the moment.
    QTest::qWait(2 * ProgramFixture::kWait);
    std::printf("ENDED\n");
    return 5;
}

// The program's start after the kill: whether the device list holds the device, and each store
// names it, one line each.
int RunStart()
{
    if (!StartDemoProgram())
        return 3;
    auto window = std::make_unique<FatherTabWidget>(nullptr, &StartRegistry());
    CDataCenter *center = CDataCenter::GetInstance();
    bool tours = false;
    {
        const auto lock = center->GetMonitorScheme()->Lock();
        for (XMLPlan *plan : center->GetMonitorScheme()->Plans())
            for (XMLTask *task : plan->Tasks())
                for (int w = 0; w < XMLTask::kMaxWindows; ++w)
                    if (XMLWindow *shown = task->GetWindow(w))
                        for (const XMLChannel *channel : shown->Channels())
                            tours = tours || channel->id == kDevice;
    }
    bool groupChannel = false;
    int group = 0;
    QList<GroupChannelEntry> entries;
    for (int r = center->GetFirstGroupChannels(&group, &entries); r == 0;
         r = center->GetNextGroupChannels(&group, &entries))
        for (const GroupChannelEntry &entry : entries)
            groupChannel = groupChannel || entry.nDeviceId == kDevice;
    QMap<QString, QString> userRights, roleRights;
    XMLUserInfo::GetUserChannelRights(userRights, kUser);
    XMLRoleInfo::GetRoleChannelRights(roleRights, kRole);
    QFile views(XMLViewInfo::FilePath());
    const bool view =
        views.open(QIODevice::ReadOnly) && views.readAll().contains("DevID=\"" + QByteArray::number(kDevice) + '"');
    DEVICE_INFO *device = center->FindDevice(kDevice);
    if (device)
        device->Release();
    const QList<QPair<const char *, bool>> found{{"device list", device != nullptr},
                                                 {"tours", tours},
                                                 {"record plan", center->GetBackupManager()->HasChannel(kDevice, 0)},
                                                 {"alarm links", center->HasAlarmLinkDevice(kDevice, 0, 0)},
                                                 {"users' rights", userRights.contains(Key())},
                                                 {"roles' rights", roleRights.contains(Key())},
                                                 {"saved views", view},
                                                 {"channel groups", groupChannel}};
    for (const auto &store : found)
        std::printf("%s=%d\n", store.first, store.second ? 1 : 0);
    std::fflush(stdout);
    window.reset();
    return 0;
}
} // namespace

class TestDeviceRemovalKilled : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    void aKilledRemovalLeavesTheDeviceWithWhatNamesItOrNeither_data()
    {
        QTest::addColumn<QByteArray>("moment");
        QTest::addColumn<bool>("deviceStays");
        QTest::newRow("before the device list is written") << QByteArray("before the list") << true;
        QTest::newRow("after the device list, before the other stores") << QByteArray("after the list") << false;
        QTest::newRow("after some of the other stores") << QByteArray("after some stores") << false;
        QTest::newRow("after every store") << QByteArray("after every store") << false;
    }
    void aKilledRemovalLeavesTheDeviceWithWhatNamesItOrNeither()
    {
        QFETCH(QByteArray, moment);
        QFETCH(bool, deviceStays);
        // A fresh installation with one device (of an adapter the program lacks: no login) in a
        // channel group of the root group.
        const QString catalogue = m_files.filePath(QStringLiteral("catalogue.xml"));
        {
            QFile file(catalogue);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<devsim>\n</devsim>\n") > 0);
        }
        QVERIFY(ReadyDemoInstallation(catalogue));
        QVERIFY(WriteDeviceList("<Device ID=\"40\" bIp=\"0\" DevName=\"gate\" Adress=\"127.0.9.1\" Port=\"9\" "
                                "UserName=\"admin\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                                "DevFac=\"99\" DevType=\"2\" OrgID=\"0\" />",
                                41));
        {
            QFile list(WindowDataDir() + QStringLiteral("/data.xml"));
            QVERIFY(
                list.open(QIODevice::Append)
                && list.write("<VideoChannelInfo><Video ID=\"40\" ChannelNo=\"0\" OrgID=\"0\" /></VideoChannelInfo>\n")
                    > 0);
        }

        const QByteArray failure = KilledChild::RunAndKill(kMoment, moment);
        QVERIFY2(failure.isEmpty(), failure.constData());

        const QByteArray said = KilledChild::RunToEnd(kMoment, "start");
        QVERIFY2(said.count('=') == 8, said.constData());
        const bool device = said.contains("device list=1");
        QCOMPARE(device, deviceStays);
        for (const QByteArray &line : said.split('\n'))
            if (line.contains('='))
                QVERIFY2(line.endsWith(device ? "=1" : "=0"), line.constData());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    s_moment = qgetenv(kMoment);
    if (s_moment == "start")
        return RunStart();
    if (!s_moment.isEmpty())
        return RunRemoval();
    TestDeviceRemovalKilled test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestDeviceRemovalKilled.moc"
