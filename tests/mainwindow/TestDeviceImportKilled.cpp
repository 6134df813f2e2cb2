// The device list import killed (SIGKILL), as a crash or a power switch ends the program, at two
// moments reached as conditions, not times: while its devices are being added, and while the
// store's file is being saved with all of them. The program runs in a child process (this test
// program started again, up to its main window, the import driven through the page's Import
// button); at the moment it makes sure the log has written every row put in before (a mark put in
// last is in the log), tells the test and waits to be killed. After each kill the store's file is
// whole and holds none of the file's devices, and the log names none of them as added.
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstdio>

#include "DeviceImportRoad.h"
#include "KilledChild.h"
#include "ProgramFixture.h"
#include "mainwindow/TabTypes.h"
#include "model/CDataCenter.h"
#include "model/DeviceFileAddresses.h"
#include "model/XMLDeviceInfo.h"
#include "model/XmlFileReader.h"
#include "pages/devices/CDeviceImportProgress.h"
#include "video/CEventLogWriter.h"

namespace {
const char *const kMoment = "KORVEL_IMPORT_KILL_AT"; // the child's moment: "adding" or "saving"
const int kDevices = 600;

QString ListPath()
{
    return WindowTree() + QStringLiteral("/import.xml");
}

// `kDevices` devices on loopback with an adapter the program does not have: no login leaves the machine.
QByteArray List()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n";
    for (int i = 0; i < kDevices; ++i)
        xml += "    <Device Model=\"0\" devcFac=\"99\" devcType=\"2\" szDevName=\"cam " + QByteArray::number(i)
            + "\" szDevIP=\"127.0." + QByteArray::number(4 + i / 256) + "." + QByteArray::number(i % 256)
            + "\" dwPort=\"9\" szUserName=\"admin\"/>\n";
    return xml + "</DeviceList>\n";
}

// The store's file: the addresses it holds, or a note that it is not whole.
QStringList FileAddresses()
{
    return DeviceFileAddresses(WindowDataDir() + QStringLiteral("/data.xml"));
}

// The operation log's rows that begin with `text`, read through a connection of the calling
// thread's own; -1 when they cannot be read.
int LogRows(const QString &text)
{
    const QString name = QStringLiteral("killed-%1").arg(quintptr(QThread::currentThreadId()));
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(WindowDataDir() + QStringLiteral("/ProcessInfo.db"));
        if (db.isOpen() || db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT count(*) FROM operaterqirnu WHERE description LIKE ?"));
            query.addBindValue(text + QLatin1Char('%'));
            if (query.exec() && query.next())
                rows = query.value(0).toInt();
        }
    }
    return rows;
}

// The program's log writer, which tells of each row once it is written.
CEventLogWriter *s_logWriter = nullptr;

[[noreturn]] void WaitToBeKilled()
{
    KilledChild::WaitToBeKilled(s_logWriter);
}

std::atomic<int> s_devicesWanted{0};

void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The child: the program up to its main window, the device list page, the operator's import.
int RunChild(const QByteArray &moment)
{
    if (!StartDemoProgram())
        return 3;
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::OpenMainWindow();
    s_logWriter = window->findChild<CEventLogWriter *>();
    if (!s_logWriter)
        return 4;
    auto *page = qobject_cast<CDevicesWidget *>(ProgramFixture::PageOf(*window, TAB_DEVICES, QStringLiteral("Device")));
    if (!page)
        return 4;
    window->setCurrentWidget(page);
    CDataCenter *center = CDataCenter::GetInstance();
    const int before = center->DeviceIds().size();
    s_devicesWanted.store(before + kDevices);
    // The first save of the store with every device of the file in it.
    if (moment == "saving")
        XMLDeviceInfo::SetSaveRenderProbe(
            [](void *) {
                if (CDataCenter::GetInstance()->DeviceIds().size() >= s_devicesWanted.load())
                    WaitToBeKilled();
            },
            nullptr);
    // Between the import's slices, half of the file's devices in the store: slices of a few
    // devices each, so that this comes while the others are still to be added.
    CDeviceImportProgress::SetSliceMs(0);
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (moment == "adding" && center->DeviceIds().size() >= before + kDevices / 2)
            WaitToBeKilled();
    });
    hand.start(0);
    CDialogSeam::Scope seam;
    ClickImport(page, ListPath());
    // A save may still come after the import's end.
    RunEventLoopFor(ProgramFixture::kWait);
    // The moment never came.
    std::printf("ENDED %d rows\n", LogRows(QStringLiteral("Add device")));
    return 5;
}
} // namespace

class TestDeviceImportKilled : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QFile list(ListPath());
        const QByteArray xml = List();
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write(xml) == xml.size());
    }

    void killedImportLeavesStoreAndLogAsTheyWere_data()
    {
        QTest::addColumn<QByteArray>("moment");
        QTest::newRow("while adding") << QByteArray("adding");
        QTest::newRow("while saving") << QByteArray("saving");
    }
    void killedImportLeavesStoreAndLogAsTheyWere()
    {
        QFETCH(QByteArray, moment);
        // A fresh installation without devices.
        const QString catalogue = m_files.filePath(QStringLiteral("catalogue.xml"));
        {
            QFile file(catalogue);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<devsim>\n</devsim>\n") > 0);
        }
        QVERIFY(ReadyDemoInstallation(catalogue));
        const QStringList before = FileAddresses();
        QVERIFY(!before.contains(QStringLiteral("(not read whole)")));

        const QByteArray failure = KilledChild::RunAndKill(kMoment, moment);
        QVERIFY2(failure.isEmpty(), failure.constData());

        QCOMPARE(FileAddresses(), before);
        QCOMPARE(LogRows(QString::fromLatin1(KilledChild::Mark())), 1);
        QCOMPARE(LogRows(QStringLiteral("Add device")), 0);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray moment = qgetenv(kMoment);
    if (!moment.isEmpty())
        return RunChild(moment);
    TestDeviceImportKilled test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestDeviceImportKilled.moc"
