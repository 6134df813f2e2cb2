// Cloud sign-ins of 10,000 cameras on the program as main() builds it, on the device simulator's
// Vennel accounts: at one start the operator signs in on the device list's Vennel tab; at the next
// (a process of its own, reading the data folder the first left) with another account of 10,000
// others. The cameras come and go on the window's thread in slices between its events: between
// two ticks of a timer of the window's thread no more than one slice's devices changed, and the
// ticks kept coming while they did. At the second start the operator deletes one of the new
// account's cameras while the first account's go: the camera asked for is the one that goes. How
// long the window waits is measured by bench_cloud_sign_in, not here.
#include <QtTest>

#include "engine/CCloudAccountChanges.h"
#include "mainwindow/CloseByButton.h"
#include "mainwindow/CloudSignIn.h"
#include "mainwindow/ProgramFixture.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "pages/devices/CLoginvennel.h"
#include "widgets/CDialogSeam.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace ProgramFixture;

namespace {

const int kCameras = 10000;

// What the start in a process of its own does: the account to sign in with, the prefix of the ids
// of its cameras, and that of the cameras that go (empty for none).
QString StartUser()
{
    return qEnvironmentVariable("KORVEL_CLOUD_USER");
}

// The row of the Vennel tab that shows the device of that cloud id; -1 when none does.
int VennRow(CDevicesWidget *page, const QByteArray &cloudId)
{
    CDeviceTableView *table = page->tableVenn();
    const int id = CDataCenter::GetInstance()->GetDeviceIdByAddress(cloudId.constData());
    for (int row = 0; id > 0 && row < table->rowCount(); ++row)
        if (table->model()->index(row, CDevicesWidget::COL_NAME).data(CDevicesWidget::ROLE_ID).toInt() == id)
            return row;
    return -1;
}

} // namespace

// One start of the program, in a process of its own.
class CloudSignInStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<FatherTabWidget> m_window;

private slots:
    void initTestCase()
    {
        QVERIFY(StartDemoProgram());
        m_window = OpenMainWindow();
    }

    void cleanupTestCase()
    {
        if (m_window)
            Finish(m_window);
    }

    // The operator signs in with real keys and clicks; until the account's cameras were added and
    // the others removed, a timer of the window's thread ticks, counting the devices added or
    // removed since its last tick. Then the operator closes the program, which saves the list.
    void theWindowAnswersWhileTheCamerasComeAndGo()
    {
        const int removals = qEnvironmentVariableIntValue("KORVEL_CLOUD_REMOVALS");
        CLoginvennel *login = CloudSignIn::OpenVennLogin(*m_window);
        QVERIFY(login);
        for (QLineEdit *edit : {login->userEdit(), login->passwordEdit()}) {
            edit->clear();
            QTest::mouseClick(edit, Qt::LeftButton);
        }
        QTest::keyClicks(login->userEdit(), StartUser());
        QTest::keyClicks(login->passwordEdit(), CloudSignIn::Password(StartUser()));
        int added = 0, removed = 0, last = 0, ticks = 0, largestStep = 0;
        auto *page = qobject_cast<CDevicesWidget *>(PageOf(*m_window, TAB_DEVICES, QStringLiteral("Device")));
        QVERIFY(page);
        // At the other account's start the operator deletes its first camera on the Vennel tab
        // while the first account's cameras above its row still go: the row moves up under the
        // question, and what goes after it is the camera that was asked.
        QByteArray asked;
        bool confirmed = false;
        auto deleteAsked = [&] {
            const int row = VennRow(page, asked);
            CDeviceTableView *table = page->tableVenn();
            table->scrollTo(table->model()->index(row, 0));
            QPushButton *remove = nullptr;
            if (!QTest::qWaitFor([&] {
                    QWidget *cell = table->cellWidget(VennRow(page, asked), CDevicesWidget::COL_OPERATION);
                    remove = cell ? cell->findChild<QPushButton *>(QStringLiteral("btndelete")) : nullptr;
                    return remove != nullptr;
                }))
                return;
            CDialogSeam::answerWith([&](QDialog *) {
                confirmed = QTest::qWaitFor([&] { return removed > 0 && VennRow(page, asked) < row; }, 20 * kWait);
                return 1;
            });
            QTest::mouseClick(remove, Qt::LeftButton);
        };
        connect(m_window.get(), &FatherTabWidget::sig_AddDevice, this, [&](long id) {
            ++added;
            if (removals > 0 && asked.isEmpty()) {
                asked = CDataCenter::GetInstance()->GetDeviceAddress(int(id));
                QMetaObject::invokeMethod(this, deleteAsked, Qt::QueuedConnection);
            }
        });
        connect(m_window.get(), &FatherTabWidget::sig_DelDevice, this, [&] { ++removed; });
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, [&] {
            largestStep = qMax(largestStep, added + removed - last);
            last = added + removed;
            ++ticks;
        });
        {
            CDialogSeam::Scope seam;
            ticker.start();
            QTest::mouseClick(login->loginButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(added >= kCameras && removed >= removals, 20 * kWait);
            ticker.stop();
        }
        QVERIFY2(largestStep <= CCloudAccountChanges::STEP_CHANGES,
                 qPrintable(QStringLiteral("%1 devices changed between two ticks").arg(largestStep)));
        const int slices = (kCameras + removals) / CCloudAccountChanges::STEP_CHANGES;
        QVERIFY2(ticks >= slices, qPrintable(QStringLiteral("%1 ticks for %2 slices").arg(ticks).arg(slices)));
        if (removals > 0) {
            // The account let go of the asked camera; the list then removed it, and only it.
            QVERIFY(confirmed);
            QTRY_VERIFY_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceIdByAddress(asked.constData()) == 0, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(page->tableVenn()->rowCount(), kCameras - 1, kWait);
            QCOMPARE(CloudSignIn::Stored("SB"), kCameras - 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(page->tableVenn()->rowCount(), kCameras, kWait);
        }

        CDialogSeam::Scope seam;
        QCOMPARE(QuitByCloseButton(*m_window, kWait), int(FatherTabWidget::EXIT_CODE_USER));
        m_window.reset();
    }
};

// The starts one after the other, and what they left in the data folder.
class TestProgramCloudSignIn : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;

    // This program run again as one start of the program; true when it passed.
    static bool RunStart(const QString &user, int removals)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_CLOUD_USER"), user);
        env.insert(QStringLiteral("KORVEL_CLOUD_REMOVALS"), QString::number(removals));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {});
        return process.waitForFinished(25 * kWait) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The devices "data.xml" lists whose ids begin so.
    static int Listed(const char *prefix)
    {
        QFile file(WindowDataDir() + QStringLiteral("/data.xml"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(QByteArray("Adress=\"") + prefix)) : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({Device(QStringLiteral("cam"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)},
                            CloudSignIn::VennAccount("first", "FA", kCameras)
                                + CloudSignIn::VennAccount("second", "SB", kCameras)));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
    }

    // The first account's sign-in adds its cameras; at the next start, the other account's adds
    // its own and removes the first's, each removal the operator's delete.
    void theWindowAnswersWhileTheCamerasComeAndGo_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("first");  // the first account's cameras in the list after
        QTest::addColumn<int>("second"); // the other's
        QTest::newRow("the first account") << QStringLiteral("first") << kCameras << 0;
        // The operator deletes one of its cameras while the sign-in goes on.
        QTest::newRow("another account") << QStringLiteral("second") << 0 << kCameras - 1;
    }

    void theWindowAnswersWhileTheCamerasComeAndGo()
    {
        QFETCH(QString, user);
        QFETCH(int, first);
        QFETCH(int, second);
        QVERIFY(RunStart(user, Listed("FA")));
        QCOMPARE(Listed("FA"), first);
        QCOMPARE(Listed("SB"), second);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (!StartUser().isEmpty()) {
        CloudSignInStart start;
        return QTest::qExec(&start, argc, argv);
    }
    TestProgramCloudSignIn test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgramCloudSignIn.moc"
