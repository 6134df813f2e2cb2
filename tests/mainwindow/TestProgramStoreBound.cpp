// The size bound of the data folder's stores met in the program as main() builds it on the device
// simulator: a device list import whose texts "data.xml" holds six times over (apostrophes,
// "&apos;" there) would push the file past what the start reads. The import is taken back and says
// why, the toast of the device list's failed saves tells it too, "data.xml" keeps its devices, and
// a real second start of the program (this program run again, under the same bound) reads every
// device it holds and has no kept file to tell of. The bound is lowered to 1 MiB, so that a few
// hundred devices pass it; the real bound is met by the device store's own test
// (test_model_store_writes).
#include <QtTest>

#include "DeviceImportRoad.h"
#include "mainwindow/ProgramFixture.h"
#include "mainwindow/SaveTroubleText.h"
#include "model/CDataCenter.h"
#include "model/DeviceFileAddresses.h"
#include "model/LoweredSizeBound.h"
#include "model/SaveTroubleNotice.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/settings/SettingsFixture.h"
#include "pages/users/StartupLogin.h"

#include <QProcess>
#include <QRegularExpression>

using namespace ProgramFixture;

namespace {
const qint64 kBound = 1 << 20;
// Enough devices of the longest texts the import takes to pass the bound: about 2.4 KB each in
// "data.xml", about 0.5 KB in the list.
const int kDevices = 500;

QString DataPath()
{
    return WindowDataDir() + QStringLiteral("/data.xml");
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "data.xml" without its id counter, which only moves on.
QByteArray StoredDevices()
{
    return QString::fromUtf8(Read(DataPath())).remove(QRegularExpression(QStringLiteral("<GlobalID [^>]*>"))).toUtf8();
}

// Devices on loopback with an adapter the program does not have, their name, address and user
// apostrophes up to the fields' lengths, each told apart by its number.
QByteArray ApostropheList(int count)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n";
    const QByteArray user(DEVICE_INFO::USER_LEN - 1, '\'');
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(7, '0');
        xml += "<Device Model=\"0\" devcFac=\"99\" devcType=\"2\" szDevName=\""
            + QByteArray(DEVICE_INFO::NAME_LEN - 1 - number.size(), '\'') + number + "\" szDevIP=\""
            + QByteArray(DEVICE_INFO::ADDRESS_LEN - 1 - number.size(), '\'') + number + "\" dwPort=\"9\" szUserName=\""
            + user + "\"/>\n";
    }
    return xml + "</DeviceList>\n";
}

// Which start a process is: empty for the first, "second" for the one the first runs.
QByteArray StartKind()
{
    return qgetenv("KORVEL_BOUND_START");
}
} // namespace

// The second start, in a process of its own: the devices "data.xml" holds are read, and no file
// was kept aside.
class SecondStart : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryDevice()
    {
        LoweredSizeBound bound(kBound); // the bound the first start wrote under
        QVERIFY(StartDemoProgram());
        std::unique_ptr<FatherTabWidget> window = std::make_unique<FatherTabWidget>(nullptr, &StartRegistry());
        window->RestoreLastPage();
        {
            CDialogSeam::Scope seam;
            StartupLogin::TellKeptFiles(&StartRegistry());
            QVERIFY(CDialogSeam::shown().isEmpty());
        }
        const QStringList stored = DeviceFileAddresses(DataPath());
        QCOMPARE(stored.size(), qEnvironmentVariableIntValue("KORVEL_BOUND_DEVICES"));
        QCOMPARE(CDataCenter::GetInstance()->DeviceIds().size(), stored.size());
        for (const QString &address : stored)
            QVERIFY2(CDataCenter::GetInstance()->GetDeviceIdByAddress(address.toUtf8().constData()) > 0,
                     qPrintable(address));
        window.reset();
    }
};

class TestProgramStoreBound : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    QTemporaryDir m_files;

    // This program run again as the program's next start; true when it passed.
    static bool RunSecondStart(int devices)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_BOUND_START"), QStringLiteral("second"));
        env.insert(QStringLiteral("KORVEL_BOUND_DEVICES"), QString::number(devices));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("readsEveryDevice")});
        return process.waitForFinished(6 * kWait) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        CHintDialog::Times times;
        times.stayMs = times.closeMs = 10 * kWait; // toasts stay until the test has read them
        CHintDialog::SetTimes(times);
        m_window = Start(m_sim, {Device(QStringLiteral("porch"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)});
        QVERIFY(m_window);
        QVERIFY(ShowDeviceList(*m_window));
    }

    void cleanupTestCase()
    {
        if (m_window)
            Finish(m_window);
    }

    void anImportTooLargeForTheListIsTakenBack()
    {
        LoweredSizeBound bound(kBound);
        const QByteArray before = StoredDevices();
        const QStringList devices = DeviceFileAddresses(DataPath());
        QVERIFY(!devices.isEmpty());
        const int rows = ShowDeviceList(*m_window)->tableAll()->rowCount();
        const QString list = m_files.filePath(QStringLiteral("apostrophes.xml"));
        {
            QFile out(list);
            const QByteArray content = ApostropheList(kDevices);
            QVERIFY(content.size() < kBound); // the list itself is within it
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        }
        SettingsFixture::TakeToasts();
        QString told;
        {
            CDialogSeam::Scope seam;
            ClickImport(ShowDeviceList(*m_window), list);
            const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
            QCOMPARE(shown.size(), 3);
            told = shown[2].text;
        }
        QCOMPARE(told,
                 QStringLiteral("Failed to import the device configuration file!\nThe devices are too large "
                                "for the device list: its file would grow beyond 1 MB, which the program "
                                "does not read back. Nothing was imported."));
        QTRY_COMPARE_WITH_TIMEOUT(ShowDeviceList(*m_window)->tableAll()->rowCount(), rows, kWait);
        QCOMPARE(CDataCenter::GetInstance()->DeviceIds().size(), devices.size());
        // The device list's toast of failed saves says why as well.
        const QString tooLarge =
            SaveTroubleText::Text(SaveTroubleNotice::TOO_LARGE_KEPT, CDataCenter::GetInstance()->DataFilePath());
        QStringList toasts;
        QTRY_VERIFY_WITH_TIMEOUT((toasts << SettingsFixture::TakeToasts()).contains(tooLarge), kWait);
        // The file is as it was, within the bound.
        QVERIFY(QFileInfo(DataPath()).size() <= kBound);
        QCOMPARE(StoredDevices(), before);
        // Taken back, the list is saved as it was.
        QTRY_VERIFY_WITH_TIMEOUT(!CDataCenter::GetInstance()->GetDeviceStore()->IsChanged(), kWait);
        QCOMPARE(StoredDevices(), before);
        Finish(m_window);
        QCOMPARE(StoredDevices(), before);
        QVERIFY(RunSecondStart(devices.size()));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (StartKind() == "second") {
        SecondStart start;
        return QTest::qExec(&start, argc, argv);
    }
    TestProgramStoreBound test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgramStoreBound.moc"
