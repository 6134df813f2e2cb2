// The device list import in the program as its start builds it, on the device simulator: the
// operator's Import button, the file from the path field's button. The operation log the log page
// reads names only devices the store's file holds: none when the store could not be saved (the
// import is taken back), each device added once its save has landed. A file nested deeper than the
// guarded reader reads is refused with the reason, and nothing changes; an import ended during its
// parse (cancelled, or out of memory) leaves no thread or memory behind, and one whose memory ran out
// while its devices were announced leaves nothing of them.
#include <QtTest>

#include "ChooserListing.h"
#include "DeviceImportRoad.h"
#include "LogRows.h"
#include "ProgramFixture.h"
#include "app/OperationLogMessage.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/TabTypes.h"
#include "model/CDataCenter.h"
#include "model/DeviceFileAddresses.h"
#include "model/LoweredSizeBound.h"
#include "model/XmlFileReader.h"
#include "pages/devices/CDeviceListImport.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesPageHost.h"
#include "pages/devices/ImportWatch.h"

#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <new>
#include <thread>

using namespace ProgramFixture;

namespace {
const QString kAdded = QStringLiteral("Add device, cloud ID:");
// The longest wait for a condition that holds at once unless the import is at fault.
const int kAtOnce = 10000;

// `count` devices numbered from `first` on addresses "<prefix><number>", with an adapter the
// program does not have: no login leaves the machine. Each is named "gate <number>" after
// `apostrophes` apostrophes (six bytes each in the device list's file).
QByteArray NamedList(const QByteArray &prefix, int first, int count, int apostrophes)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n";
    for (int i = first; i < first + count; ++i)
        xml += "    <Device Model=\"0\" devcFac=\"99\" devcType=\"2\" szDevName=\"" + QByteArray(apostrophes, '\'')
            + "gate " + QByteArray::number(i) + "\" szDevIP=\"" + prefix + QByteArray::number(i)
            + "\" dwPort=\"9\" szUserName=\"admin\"/>\n";
    return xml + "</DeviceList>\n";
}

// `count` devices on loopback.
QByteArray List(int first, int count)
{
    return NamedList("127.0.3.", first, count, 0);
}

// The store's file as it is on the disk now.
QByteArray DataFile()
{
    QFile file(WindowDataDir() + QStringLiteral("/data.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The addresses of the devices the store's file holds now.
QStringList FileAddresses()
{
    return DeviceFileAddresses(WindowDataDir() + QStringLiteral("/data.xml"));
}

// The operation log's rows once all put in before now are written: a mark put in last is there.
QStringList LoggedRows()
{
    static int marks = 0;
    const QString mark = QStringLiteral("mark %1").arg(++marks);
    PushOperationLog(mark);
    QStringList rows;
    if (!QTest::qWaitFor(
            [&] {
                rows = OperationLogTexts();
                return rows.contains(mark);
            },
            kWait))
        return {QStringLiteral("(the log did not take the mark)")};
    return rows;
}
} // namespace

class TestProgramDeviceImport : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    std::unique_ptr<FatherTabWidget> m_window;
    QTemporaryDir m_files;

    CDevicesWidget *DeviceList() { return ShowDeviceList(*m_window); }
    // The operator's import of a file holding `content`: Import, the path button, Import in the
    // dialog; the closing message's text (empty when none came: a cancelled import).
    QString Import(const QByteArray &content)
    {
        const QString file = m_files.filePath(QStringLiteral("devices.xml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return QStringLiteral("(not written)");
        out.close();
        CDialogSeam::Scope seam;
        ClickImport(DeviceList(), file);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        if (shown.size() == 2)
            return QString();
        return shown.size() == 3 ? shown[2].text : QStringLiteral("(%1 dialogs)").arg(shown.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        m_window = Start(m_sim, {Device(QStringLiteral("porch"), QStringLiteral("Pelmark"), QStringLiteral("IPC"), 1)});
        QVERIFY(m_window);
        QVERIFY(DeviceList());
    }

    void cleanupTestCase() { Finish(m_window); }

    // A device list exported under the proposed name "device" is a file the import's chooser lists.
    void anExportUnderTheProposedNameIsListedByImport()
    {
        const QString folder = m_files.filePath(QStringLiteral("exports"));
        QVERIFY(QDir().mkpath(folder));
        CDialogSeam::Scope seam;
        CDialogSeam::answerPath(folder + QStringLiteral("/device"));
        CDialogSeam::answerWith([](QDialog *dialog) {
            dialog->show();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("butFile")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnBackup")), Qt::LeftButton);
            return dialog->result();
        });
        CDialogSeam::answerResult(1); // told it is written
        QTest::mouseClick(DeviceList()->findChild<QPushButton *>(QStringLiteral("btnBackup")), Qt::LeftButton);
        // The import's chooser, cancelled once read, and then its dialog.
        CDialogSeam::answerPath(QString());
        CDialogSeam::answerWith([](QDialog *dialog) {
            dialog->show();
            QTest::mouseClick(dialog->findChild<CFileLineEdit *>(QStringLiteral("lineLocalPath"))->browseButton(),
                              Qt::LeftButton);
            return 0;
        });
        QTest::mouseClick(DeviceList()->findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
        QCOMPARE(CDialogSeam::pendingAnswers(), 0);
        QString proposed, chooser;
        for (const CDialogSeam::Shown &shown : CDialogSeam::shown()) {
            if (shown.kind == CDialogSeam::SaveFile)
                proposed = shown.directory;
            else if (shown.kind == CDialogSeam::OpenFile)
                chooser = shown.filter;
        }
        QCOMPARE(proposed, QStringLiteral("device"));
        QCOMPARE(ChooserLists(folder, chooser), QStringList{QStringLiteral("device.xml")});
        QVERIFY(QFileInfo(folder + QStringLiteral("/device.xml")).size() > 0);
    }

    // The store's file cannot be written (a folder where it belongs): the import is taken back, the
    // operator is told so, and the log holds no addition.
    void aFailedSaveLogsNoAddition()
    {
        const QString data = WindowDataDir() + QStringLiteral("/data.xml");
        const QStringList before = FileAddresses();
        const int rows = DeviceList()->tableAll()->rowCount();
        QVERIFY(QFile::remove(data) && QDir().mkdir(data));
        const QString told = Import(List(1, 20));
        // The file back, written from the store as it is now.
        QVERIFY(QDir().rmdir(data));
        QCOMPARE(CDataCenter::GetInstance()->SaveDevicesNow(), 0);
        QCOMPARE(told,
                 QStringLiteral("Failed to import the device configuration file!\n"
                                "The device list could not be saved: nothing was imported."));
        QCOMPARE(LoggedRows().filter(kAdded), QStringList());
        QCOMPARE(FileAddresses(), before);
        QTRY_COMPARE(DeviceList()->tableAll()->rowCount(), rows);
    }

    // Once the import has ended, the log names each device it added, and the store's file holds
    // each of them.
    void theLogNamesWhatTheFileHolds()
    {
        const QStringList before = FileAddresses();
        QCOMPARE(Import(List(31, 20)), QStringLiteral("The device configuration file was imported successfully!"));
        const QStringList inFile = FileAddresses();
        QCOMPARE(inFile.mid(0, before.size()), before);
        const QStringList added = inFile.mid(before.size());
        QCOMPARE(added.size(), 20);
        QStringList rows;
        for (const QString &address : added)
            rows << kAdded + address;
        QCOMPARE(LoggedRows().filter(kAdded), rows);
    }

    // An import ended by the operator's Cancel in the progress during its parse of a long file
    // (4,000,000 elements), or by the memory running out: while the file is read (the probe throws
    // where the reading allocates, as a failing allocation does), or while the devices added are
    // announced to the pages (a page's slot throws as one of its allocations would), at the first
    // device or in a later pass of additions. The operator is told why (of a cancel, nothing), and
    // once the import has ended its thread is gone and its memory given back, the second time as
    // the first; the store, its file, the list's rows and the log are as they were.
    void anImportEndedByCancelOrMemoryLeavesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("announced"); // -1: the memory runs out while the file is read
        QTest::addColumn<QString>("told");
        QTest::newRow("cancelled") << true << -1 << QString();
        QTest::newRow("out of memory while read")
            << false << -1
            << QStringLiteral("Failed to import the device configuration file!\nThe device list is too large to "
                              "import: the memory ran out while it was read, and nothing was imported.");
        const QString whileAdded = QStringLiteral("Failed to import the device configuration file!\nThe memory ran "
                                                  "out while the devices were added: nothing was imported.");
        QTest::newRow("out of memory announcing the first") << false << 0 << whileAdded;
        QTest::newRow("out of memory announcing the 151st") << false << 150 << whileAdded;
    }
    void anImportEndedByCancelOrMemoryLeavesNothing()
    {
        QFETCH(bool, cancel);
        QFETCH(int, announced);
        QFETCH(QString, told);
        const QByteArray content =
            announced < 0 ? "<DeviceList>" + QByteArray("<a/>").repeated(4000000) + "</DeviceList>" : List(1000, 200);
        const QStringList before = FileAddresses();
        const int devices = CDataCenter::GetInstance()->DeviceIds().size();
        const int rows = DeviceList()->tableAll()->rowCount();
        const int logged = LoggedRows().filter(kAdded).size();
        // The operator's Cancel as soon as the progress shows, while the file is parsed.
        bool cancelled = false;
        QTimer hand;
        connect(&hand, &QTimer::timeout, [&] {
            CDeviceImportProgress *progress = ImportWatch::ShownProgress();
            if (!cancel || cancelled || !progress || progress->bar()->value() >= 200)
                return;
            cancelled = true;
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        });
        struct Probe
        {
            static void Read(void *context)
            {
                if (--*static_cast<int *>(context) == 0)
                    throw std::bad_alloc();
            }
        };
        int left = 0;
        if (!cancel && announced < 0)
            CDeviceListImport::SetReadProbe(&Probe::Read, &left);
        QMetaObject::Connection announcing;
        if (announced >= 0)
            announcing = connect(m_window.get(), &FatherTabWidget::sig_AddDevice, this, [&left] {
                if (--left == 0)
                    throw std::bad_alloc();
            });
        hand.start(0);
        int threads = 0;
        qint64 heap = 0;
        // The first import makes what lasts after it (the dialogs' resources, the texts).
        for (int run = 0; run < 2; ++run) {
            cancelled = false;
            left = announced < 0 ? 1000 : announced + 1;
            const QString got = Import(content);
            QVERIFY(cancelled == cancel);
            QCOMPARE(got, told);
            QCOMPARE(CDataCenter::GetInstance()->DeviceIds().size(), devices);
            QCOMPARE(DeviceList()->tableAll()->rowCount(), rows);
            if (run == 0) {
                threads = ImportWatch::Threads();
                heap = ImportWatch::HeapInUse();
            }
        }
        CDeviceListImport::SetReadProbe(nullptr, nullptr);
        disconnect(announcing);
        // (A thread of another part may end meanwhile, never one of the import's run on.)
        QTRY_VERIFY2_WITH_TIMEOUT(ImportWatch::Threads() <= threads,
                                  qPrintable(QStringLiteral("%1 threads more").arg(ImportWatch::Threads() - threads)),
                                  kAtOnce);
        QTRY_VERIFY2_WITH_TIMEOUT(ImportWatch::HeapInUse() < heap + (32 << 20),
                                  qPrintable(QStringLiteral("%1 bytes more").arg(ImportWatch::HeapInUse() - heap)),
                                  kAtOnce);
        QCOMPARE(CDataCenter::GetInstance()->SaveDevicesNow(), 0);
        QCOMPARE(FileAddresses(), before);
        QCOMPARE(LoggedRows().filter(kAdded).size(), logged);
    }

    // A list of devices of one attribute each (an adapter and an address) larger than the device
    // list's file can take, the bound lowered to 1 MiB and the list just within it. Its parse counts
    // what each device adds to the file and stops at the first that would not fit: nothing is
    // imported, and the operator reads how many would have fit and which device would not (the
    // next in the file). The operator's Cancel while it is parsed (held at its thousandth element
    // until the click) ends it, with nothing told. Either way the store's file, the list and the
    // log are as they were, and no thread of the import is left.
    void aListTooLargeForTheDeviceListEndsInItsParse_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("refused at its first device that does not fit") << false;
        QTest::newRow("cancelled while it is read") << true;
    }
    void aListTooLargeForTheDeviceListEndsInItsParse()
    {
        QFETCH(bool, cancel);
        QByteArray content = "<DeviceList>";
        for (int i = 0; content.size() < (1 << 20) - 64; ++i)
            content += "<Device devcFac=\"99\" szDevIP=\"a" + QByteArray::number(i).rightJustified(6, '0') + "\"/>";
        content += "</DeviceList>";
        const LoweredSizeBound bound(1 << 20);
        QTRY_VERIFY_WITH_TIMEOUT(!CDataCenter::GetInstance()->GetDeviceStore()->IsChanged(), kWait);
        const QByteArray file = DataFile();
        const int rows = DeviceList()->tableAll()->rowCount();
        const int logged = LoggedRows().filter(kAdded).size();
        const int threads = ImportWatch::Threads();
        // Held at an element until the operator has clicked Cancel.
        struct Hold
        {
            std::atomic<int> left{1000};
            std::atomic<bool> reached{false}, clicked{false};
            static void Read(void *context)
            {
                auto *hold = static_cast<Hold *>(context);
                if (--hold->left != 0)
                    return;
                hold->reached = true;
                for (QDeadlineTimer bound(kWait); !hold->clicked && !bound.hasExpired();)
                    std::this_thread::yield();
            }
        } hold;
        QTimer hand;
        connect(&hand, &QTimer::timeout, [&] {
            CDeviceImportProgress *progress = ImportWatch::ShownProgress();
            if (hold.reached && !hold.clicked && progress) {
                QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
                hold.clicked = true;
            }
        });
        if (cancel) {
            CDeviceListImport::SetReadProbe(&Hold::Read, &hold);
            hand.start(0);
        }
        const QString told = Import(content);
        CDeviceListImport::SetReadProbe(nullptr, nullptr);
        if (cancel) {
            QVERIFY(hold.clicked);
            QCOMPARE(told, QString());
        } else {
            const QRegularExpression said(QRegularExpression::anchoredPattern(
                QStringLiteral("Failed to import the device configuration file!\nThe device list has room for (\\d+) "
                               "more of the file's devices: the next one, a(\\d+), would take its file beyond 1 MB, "
                               "which the program does not read back. Nothing was imported.")));
            const QRegularExpressionMatch match = said.match(told);
            QVERIFY2(match.hasMatch(), qPrintable(told));
            // The next is the first that did not fit, none of the file's devices being in the list.
            QVERIFY(match.captured(1).toInt() > 1000);
            QCOMPARE(match.captured(2).toInt(), match.captured(1).toInt());
        }
        QCOMPARE(DataFile(), file);
        QCOMPARE(DeviceList()->tableAll()->rowCount(), rows);
        QCOMPARE(LoggedRows().filter(kAdded).size(), logged);
        QTRY_VERIFY_WITH_TIMEOUT(ImportWatch::Threads() <= threads, kAtOnce);
    }

    // Nested deeper than any file of the program: refused unread, with the reason.
    void aFileNestedTooDeepIsRefused()
    {
        const QStringList before = FileAddresses();
        const int logged = LoggedRows().filter(kAdded).size();
        QCOMPARE(Import("<DeviceList>" + QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000)
                        + "</DeviceList>"),
                 QStringLiteral("Failed to import the device configuration file!\nThe file nests its elements deeper "
                                "than 256 levels or gives an element more than 128 attributes, and was not read."));
        QCOMPARE(FileAddresses(), before);
        QCOMPARE(LoggedRows().filter(kAdded).size(), logged);
    }

    // The import counts what the file's devices add to the device list's file as the store then
    // charges them: the ids they will get, the counter's digits. A list is imported and measured in
    // the file, then deleted with the counter set back. With room for exactly it, one device more is
    // refused: nothing is imported, and the operator reads that the list has room for the list's
    // devices and which would not fit; the list itself is then imported whole, the file as measured.
    // (Last: its log rows pass the hundred that LoggedRows reads.)
    void aListThatFillsTheRoomIsImportedWhole_data()
    {
        QTest::addColumn<int>("counter"); // the id the first device gets
        QTest::addColumn<int>("apostrophes");
        QTest::newRow("ids of five digits") << 20000 << 0;
        QTest::newRow("ids from five digits to six") << 99995 << 0;
        QTest::newRow("long names") << 200000 << 56;
        QTest::newRow("ids from nine digits to ten") << 999999995 << 0;
    }
    void aListThatFillsTheRoomIsImportedWhole()
    {
        QFETCH(int, counter);
        QFETCH(int, apostrophes);
        const int devices = 12;
        CDataCenter *center = CDataCenter::GetInstance();
        XMLDeviceInfo *store = center->GetDeviceStore();
        const QByteArray prefix = "fill-" + QByteArray::number(counter) + "-";
        const auto setCounterBack = [&] {
            store->SetGlobalId(counter);
            store->ReadGlobalId(nullptr);
            return center->SaveDevicesNow() == 0;
        };
        QVERIFY(setCounterBack());
        const QByteArray before = DataFile();
        QCOMPARE(Import(NamedList(prefix, 0, devices, apostrophes)),
                 QStringLiteral("The device configuration file was imported successfully!"));
        const QByteArray measured = DataFile();
        QList<int> added;
        for (int i = 0; i < devices; ++i)
            added << center->GetDeviceIdByAddress((prefix + QByteArray::number(i)).constData());
        QVERIFY(!added.contains(0));
        QCOMPARE(CDevicesPageHost::Get()->DeleteDevices(added), devices);
        QVERIFY(setCounterBack());
        QCOMPARE(DataFile(), before);

        const LoweredSizeBound bound(measured.size());
        QCOMPARE(Import(NamedList(prefix, 0, devices + 1, apostrophes)),
                 QStringLiteral("Failed to import the device configuration file!\nThe device list has room for %1 more "
                                "of the file's devices: the next one, %2, would take its file beyond %3 MB, which "
                                "the program does not read back. Nothing was imported.")
                     .arg(devices)
                     .arg(QString::fromUtf8(prefix) + QString::number(devices))
                     .arg(measured.size() >> 20));
        QCOMPARE(DataFile(), before);
        QCOMPARE(Import(NamedList(prefix, 0, devices, apostrophes)),
                 QStringLiteral("The device configuration file was imported successfully!"));
        QCOMPARE(DataFile(), measured);
    }
};

QTEST_MAIN(TestProgramDeviceImport)
#include "TestProgramDeviceImport.moc"
