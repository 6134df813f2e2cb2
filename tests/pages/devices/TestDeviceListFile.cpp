#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include "DevicesFixture.h"
#include "ImportWatch.h"
#include "model/DeviceFileAddresses.h"
#include "model/LoweredSizeBound.h"
#include "model/XMLDeviceInfo.h"
#include "model/XmlFileReader.h"
#include "pages/devices/CDeviceImportProgress.h"
#include "pages/devices/CDeviceListFile.h"
#include "pages/devices/CDeviceListImport.h"
#include "pages/devices/CDeviceTableView.h"
#include "pages/devices/CDevicesWidget.h"
#include "widgets/CDialogSeam.h"

#include <QApplication>
#include <QProgressBar>
#include <QRegularExpression>
#include <atomic>
#include <new>

using namespace DevicesFixture;
using ImportWatch::ShownProgress;

namespace {
// What an import of a hostile file may take above the memory resident before it, at its peak: a
// few times the file (16 MB at most here; about 35-55 MiB measured under the address sanitizer), and
// what a sanitizer holds back of the memory freed.
// (Read into a whole document, 4,000,000 empty elements took over 60 times the file.)
const double kImportPeakMiB = 256;
// The longest wait for a condition that holds at once unless the import is at fault.
const int kGenerousMs = 10000;

// A list of `count` copies of `element`, within the root `DeviceList`, or within `within` in it.
QByteArray ListOf(const QByteArray &element, int count, const QByteArray &within = QByteArray())
{
    const QByteArray name = within.mid(1, within.indexOf(' ') - 1);
    return "<DeviceList>" + within + element.repeated(count) + (within.isEmpty() ? "" : "</" + name + ">")
        + "</DeviceList>";
}

// A file long to parse: 4,000,000 empty elements, 16 MB.
QByteArray LongToParse()
{
    return ListOf("<a/>", 4000000);
}

// The stored devices as the file is to carry them, in id order.
QStringList Listed()
{
    QStringList out;
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(QString::fromUtf8(d->DevName), QString::fromUtf8(d->Adress))
                   .arg(d->Port)
                   .arg(QString::fromUtf8(d->MAC), QString::fromUtf8(d->UserName), QString::fromUtf8(d->PassWord))
                   .arg(d->DevFac)
                   .arg(d->DevType)
                   .arg(d->bIp);
        d->Release();
    }
    return out;
}

QList<int> Groups()
{
    QList<int> out;
    CDataCenter *center = CDataCenter::GetInstance();
    for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
        out << d->OrgID;
        d->Release();
    }
    return out;
}

QByteArray EmptyModel()
{
    QByteArray xml = ModelXml();
    const int from = xml.indexOf("<DeviceInfo>") + int(qstrlen("<DeviceInfo>"));
    return xml.left(from) + "</DeviceInfo>";
}

bool Write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A list of `count` devices of adapter 3 on addresses of their own.
QByteArray ManyDevices(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<DeviceList>\n";
    for (int i = 0; i < count; ++i)
        xml += "<Device Model=\"0\" devcFac=\"3\" devcType=\"2\" szDevName=\"cam " + QByteArray::number(i)
            + "\" szDevIP=\"172.16." + QByteArray::number(i / 256) + "." + QByteArray::number(i % 256)
            + "\" dwPort=\"80\" szUserName=\"admin\"/>\n";
    return xml + "</DeviceList>\n";
}

// "data.xml" as the store writes it now, without its id counter, which only ever moves on.
QByteArray StoredFile(const QTemporaryDir &dir)
{
    if (CDataCenter::GetInstance()->SaveDevicesNow() != 0)
        return QByteArray();
    QFile file(dir.filePath(QStringLiteral("data.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QString::fromUtf8(file.readAll()).remove(QRegularExpression(QStringLiteral("<GlobalID [^>]*>"))).toUtf8();
}

// The addresses of the devices "data.xml" holds on the disk now, in the file's order.
QStringList FileAddresses(const QTemporaryDir &dir)
{
    return DeviceFileAddresses(dir.filePath(QStringLiteral("data.xml")));
}

// A list of one device that holds `attributes` besides its address and adapter, and one plain one.
QByteArray OneDeviceAndAPlainOne(const QByteArray &attributes)
{
    return "<?xml version=\"1.0\"?>\n<DeviceList><Device szDevIP=\"9.9.9.9\" devcFac=\"3\" szUserName=\"u\" "
        + attributes + "/><Device szDevIP=\"8.8.8.8\" devcFac=\"3\" dwPort=\"80\"/></DeviceList>";
}

// Holds the first save of the store that comes (in its thread) until released; the probe is
// taken away at the end.
struct SaveHold
{
    SaveHold() { XMLDeviceInfo::SetSaveRenderProbe(&SaveHold::Render, this); }
    ~SaveHold() { Stop(); }
    // Lets a held save go on, and one not reached yet pass.
    void Stop()
    {
        release.release();
        XMLDeviceInfo::SetSaveRenderProbe(nullptr, nullptr);
    }
    static void Render(void *context)
    {
        auto *hold = static_cast<SaveHold *>(context);
        if (!hold->reached.exchange(true))
            hold->release.acquire();
    }
    QSemaphore release;
    std::atomic<bool> reached{false};
};

} // namespace

// Export and import of the device list through the page's Backup and Import buttons.
class TestDeviceListFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_files;
    FakeWindow m_window;

    // Runs the page's command with its dialog answered: the path typed, the accepting button.
    static QString RunFileCommand(CDevicesWidget &page, const char *command, const char *accept, const QString &path)
    {
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([path, accept](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("lineLocalPath"))->setText(path);
            d->findChild<QPushButton *>(QString::fromLatin1(accept))->click();
            return d->result();
        });
        CDialogSeam::answerResult(1);
        page.findChild<QPushButton *>(QString::fromLatin1(command))->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        return shown.size() > 1 ? shown[1].text : QString();
    }

    // The picture of the box the seam ran last: the warning or the tick of a thing done.
    static QString PictureOfBox(QDialog *box)
    {
        const QLabel *label = box->findChild<QLabel *>(QStringLiteral("labpix"));
        const QImage shown = label ? label->pixmap(Qt::ReturnByValue).toImage() : QImage();
        const QString dir = CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Common/");
        for (const char *name : {"Warning_tip.png", "Done_tip.png"})
            if (!shown.isNull() && shown == QImage(dir + QLatin1String(name)).convertToFormat(shown.format()))
                return QLatin1String(name);
        return QString();
    }
    // Answers the next box with OK and keeps its picture in `picture`.
    static void AnswerBoxKeepingPicture(QString *picture)
    {
        CDialogSeam::answerWith([picture](QDialog *box) {
            *picture = PictureOfBox(box);
            return 1;
        });
    }

    // Runs Import on the file, the box answered with OK: the box's text (null unless the import
    // dialog and one box were shown), its picture in `picture`.
    static QString RunImportKeepingPicture(CDevicesWidget &page, const QString &path, QString *picture)
    {
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([path](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("lineLocalPath"))->setText(path);
            d->findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
            return d->result();
        });
        AnswerBoxKeepingPicture(picture);
        page.findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        return shown.size() == 2 ? shown[1].text : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        CDevicesPageHost::Set(&m_window);
    }
    void cleanupTestCase() { CDevicesPageHost::Set(nullptr); }
    void init()
    {
        m_dir = Start();
        QVERIFY(m_dir);
        m_window.posted.clear();
        // Every import takes many slices, so that the operator can act between them.
        CDeviceImportProgress::SetSliceMs(0);
    }

    // The file is written while the window answers: a timer of the GUI thread fires before the
    // command has told its outcome, and meanwhile Back up is not offered again.
    void backupLetsTheWindowAnswerWhileWriting()
    {
        const QString path = m_files.filePath(QStringLiteral("answering.xml"));
        CDevicesWidget page;
        auto *backup = page.findChild<QPushButton *>(QStringLiteral("btnBackup"));
        bool answered = false, offered = true;
        QTimer::singleShot(0, &page, [&] {
            answered = true;
            offered = backup->isEnabled();
        });
        QCOMPARE(RunFileCommand(page, "btnBackup", "btnBackup", path),
                 QStringLiteral("The device configuration file was exported successfully!"));
        QVERIFY(answered);
        QVERIFY(!offered);
        QVERIFY(backup->isEnabled());
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // The file holds the list as it was when Back up was pressed: a device renamed and one deleted
    // before the writer's thread starts (held back until then) are written as they were.
    void backupWritesTheListAsItWasWhenPressed()
    {
        const QString before = m_files.filePath(QStringLiteral("before.xml"));
        const QString path = m_files.filePath(QStringLiteral("pressed.xml"));
        QVERIFY(CDeviceListFile::Export(before));
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore held;
        pool->start([&held] { held.acquire(); });
        CDevicesWidget page;
        QTimer::singleShot(0, &page, [&] {
            EditDevice(Camera, [](DEVICE_INFO &d) { qstrcpy(d.DevName, "renamed"); });
            CDataCenter::GetInstance()->DeleteDevice(Recorder);
            held.release();
        });
        const QString told = RunFileCommand(page, "btnBackup", "btnBackup", path);
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
        QCOMPARE(told, QStringLiteral("The device configuration file was exported successfully!"));
        const QString now = Listed().join(QLatin1Char('\n'));
        QVERIFY(now.contains(QStringLiteral("renamed")) && !now.contains(QStringLiteral("192.168.1.20")));
        QFile written(path), expected(before);
        QVERIFY(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected.readAll());
    }

    // Export, then import into an installation without devices: the same list, passwords and
    // marked-up names included, every device in the root group.
    void exportImportedIntoAnEmptyInstallation()
    {
        EditDevice(Camera, [](DEVICE_INFO &d) {
            qstrcpy(d.DevName, "A&B <gate> \"x\"");
            qstrcpy(d.PassWord, "p\xc3\xa4ss w<rd>");
        });
        const QString path = m_files.filePath(QStringLiteral("list.xml"));
        const QStringList before = Listed();
        {
            CDevicesWidget page;
            QCOMPARE(RunFileCommand(page, "btnBackup", "btnBackup", path),
                     QStringLiteral("The device configuration file was exported successfully!"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n    <Device Model="));
        QVERIFY(!text.contains("secret"));

        m_dir = Start(EmptyModel());
        CDevicesWidget page;
        QCOMPARE(page.tableAll()->rowCount(), 0);
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path),
                 QStringLiteral("The device configuration file was imported successfully!"));
        QCOMPARE(Listed(), before);
        QCOMPARE(Groups(), QVector<int>(before.size(), 0).toList());
        QCOMPARE(page.tableAll()->rowCount(), 4); // the cloud devices have their own tables
        QCOMPARE(TakeLogTexts().size(), before.size());

        // The same file again adds nothing: every device is there already, and that is no fault.
        QString picture;
        QCOMPARE(RunImportKeepingPicture(page, path, &picture),
                 QStringLiteral("Every device of the file is in the list already: nothing was imported."));
        QCOMPARE(picture, QStringLiteral("Done_tip.png"));
        QCOMPARE(Listed(), before);
    }

    // Success tells with a tick, failure warns; a part of the file already in the list is named.
    void importAndExportBoxesSayWhatHappened()
    {
        const QString path = m_files.filePath(QStringLiteral("list.xml"));
        const QString bad = m_files.filePath(QStringLiteral("bad.xml"));
        QVERIFY(Write(bad, "<DeviceList/>"));
        CDevicesWidget page;
        auto run = [&page](const char *command, const char *accept, const QString &file, QString *picture) {
            CDialogSeam::Scope seam;
            CDialogSeam::answerWith([file, accept](QDialog *d) {
                d->findChild<QLineEdit *>(QStringLiteral("lineLocalPath"))->setText(file);
                d->findChild<QPushButton *>(QString::fromLatin1(accept))->click();
                return d->result();
            });
            AnswerBoxKeepingPicture(picture);
            page.findChild<QPushButton *>(QString::fromLatin1(command))->click();
            const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
            return shown.size() > 1 ? shown[1].text : QString();
        };
        QString picture;
        QCOMPARE(run("btnBackup", "btnBackup", path, &picture),
                 QStringLiteral("The device configuration file was exported successfully!"));
        QCOMPARE(picture, QStringLiteral("Done_tip.png"));
        QCOMPARE(run("btnImport", "btnImport", bad, &picture),
                 QStringLiteral("Failed to import the device configuration file!\n"
                                "Choose a device list written with Back up."));
        QCOMPARE(picture, QStringLiteral("Warning_tip.png"));

        // One device gone: it comes back, the others are said to be there already.
        const QStringList before = Listed();
        DEVICE_INFO *first = CDataCenter::GetInstance()->GetFirstDevice();
        QVERIFY(first);
        const int id = first->ID;
        first->Release();
        CDataCenter::GetInstance()->DeleteDevice(id);
        QCOMPARE(run("btnImport", "btnImport", path, &picture),
                 QStringLiteral("The device configuration file was imported successfully!\n"
                                "Devices already in the list were left as they are: %1")
                     .arg(before.size() - 1));
        QCOMPARE(picture, QStringLiteral("Done_tip.png"));
        QCOMPARE(Listed().size(), before.size());
        TakeLogTexts();
    }

    // Devices the list does not take, though it lacks them, are a failure, named as such.
    void devicesTheListCannotTakeAreNoSuccess()
    {
        const QString path = m_files.filePath(QStringLiteral("list.xml"));
        {
            CDevicesWidget page;
            QCOMPARE(RunFileCommand(page, "btnBackup", "btnBackup", path),
                     QStringLiteral("The device configuration file was exported successfully!"));
        }
        const int count = Listed().size();
        m_dir = Start(EmptyModel());
        m_window.refuseAdds = true;
        CDevicesWidget page;
        QString picture;
        const QString told = RunImportKeepingPicture(page, path, &picture);
        m_window.refuseAdds = false;
        QCOMPARE(told,
                 QStringLiteral("Failed to import the device configuration file!\n"
                                "Devices that could not be added to the list: %1")
                     .arg(count));
        QCOMPARE(picture, QStringLiteral("Warning_tip.png"));
        QVERIFY(Listed().isEmpty());
    }

    void damagedOrForeignFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray(
            "<?xml version=\"1.0\"?>\n<DeviceList>\n<Device szDevIP=\"1.2.3.4\" dwPort=\"80\"/>\n<Dev");
        QTest::newRow("not XML") << QByteArray("[Login]\nFirst=true\n");
        QTest::newRow("other root") << QByteArray("<Config><Device szDevIP=\"1.2.3.4\" dwPort=\"80\"/></Config>");
        QTest::newRow("no device") << QByteArray("<DeviceList/>");
        // What decides lies past the first block of the file the reader is given.
        const QByteArray padding(100 * 1024, ' ');
        QTest::newRow("cut short far in")
            << "<DeviceList><Device szDevIP=\"1.2.3.4\" devcFac=\"3\"/>" + padding + "<Dev";
        QTest::newRow("content after the list far in")
            << "<DeviceList><Device szDevIP=\"1.2.3.4\" devcFac=\"3\"/></DeviceList>" + padding + "<More/>";
    }

    void damagedOrForeignFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        const QString path = m_files.filePath(QStringLiteral("bad.xml"));
        QVERIFY(Write(path, content));
        const QStringList before = Listed();
        CDevicesWidget page;
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path),
                 QStringLiteral("Failed to import the device configuration file!\n"
                                "Choose a device list written with Back up."));
        QCOMPARE(Listed(), before);
        QVERIFY(TakeLogTexts().isEmpty());
    }

    void fieldsReadAsTheFileGivesThem_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("digits then letters") << QByteArray("dwPort=\"8000ab\"") << 8000 << QByteArray();
        QTest::newRow("blank and sign") << QByteArray("dwPort=\"  +81\"") << 81 << QByteArray();
        QTest::newRow("no port") << QByteArray("") << -1 << QByteArray();
        QTest::newRow("odd digits") << QByteArray("dwPort=\"1\" szPassWord=\"ABC\"") << 1 << QByteArray();
        QTest::newRow("lower case") << QByteArray("dwPort=\"1\" szPassWord=\"abcdef0123456789\"") << 1 << QByteArray();
        QTest::newRow("not ours") << QByteArray("dwPort=\"1\" szPassWord=\"0123456789ABCDEF\"") << 1 << QByteArray();
        QTest::newRow("too long") << QByteArray("dwPort=\"1\" szPassWord=\"" + QByteArray(512, 'A') + "\"") << 1
                                  << QByteArray();
    }

    void fieldsReadAsTheFileGivesThem()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, port);
        QFETCH(QByteArray, password);
        m_dir = Start(EmptyModel());
        const QString path = m_files.filePath(QStringLiteral("one.xml"));
        QVERIFY(Write(path,
                      "<DeviceList><Other/><Device szDevIP=\"9.9.9.9\" devcFac=\"3\" szUserName=\"u\" " + attributes
                          + "/></DeviceList>"));
        QCOMPARE(CDeviceListFile::Import(path), 1);
        DEVICE_INFO copy;
        copy.Clear();
        DEVICE_INFO *d = CDataCenter::GetInstance()->GetFirstDevice();
        QVERIFY(d);
        copy.Assign(*d);
        d->Release();
        QCOMPARE(copy.Port, port);
        QCOMPARE(QByteArray(copy.PassWord), password);
        QCOMPARE(copy.DevFac, 3);
        QCOMPARE(copy.bIp, -1);
        QCOMPARE(TakeLogTexts(), QStringList{"Add device, cloud ID:9.9.9.9"});
    }

    // A list of many blocks, texts of several bytes a character across their edges, and what
    // follows it after the last: every device added with its fields, each logged, in the file's order.
    void longListIsReadWholeAndLoggedInOrder()
    {
        m_dir = Start(EmptyModel());
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceList>\n";
        QStringList names, logged;
        for (int i = 0; i < 1500; ++i) {
            const QString address = QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
            names << QStringLiteral("c\u00e4m \u20ac%1").arg(i);
            logged << QStringLiteral("Add device, cloud ID:") + address;
            xml += "<Device devcFac=\"3\" dwPort=\"80\" szDevName=\"" + names.last().toUtf8() + "\" szDevIP=\""
                + address.toUtf8() + "\"/>\n";
        }
        xml += "</DeviceList>\n<!--" + QByteArray(100 * 1024, '-').replace("--", "- ") + "-->\n";
        const QString path = m_files.filePath(QStringLiteral("long.xml"));
        QVERIFY(Write(path, xml));
        QCOMPARE(CDeviceListFile::Import(path), names.size());
        QStringList stored;
        CDataCenter *center = CDataCenter::GetInstance();
        for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
            stored << QString::fromUtf8(d->DevName);
            d->Release();
        }
        stored.sort();
        names.sort();
        QCOMPARE(stored, names);
        QCOMPARE(TakeLogTexts(), logged);
    }

    // A record without an address or an adapter names no device: it is not added (nor put on the
    // automatic login list), the others are, and the operator is told how many were refused.
    void recordsWithoutAddressOrAdapterAreRefused_data()
    {
        QTest::addColumn<QByteArray>("devices");
        QTest::addColumn<QStringList>("added"); // addresses, in file order
        QTest::addColumn<int>("refused");
        const QByteArray good = "<Device szDevIP=\"9.9.9.9\" devcFac=\"3\" dwPort=\"80\" szDevName=\"kept\"/>";
        QTest::newRow("none of the attributes") << QByteArray("<Device/>") + good << QStringList{"9.9.9.9"} << 1;
        QTest::newRow("foreign attributes only")
            << QByteArray("<Device ip=\"1.2.3.4\" fac=\"3\"/>") + good << QStringList{"9.9.9.9"} << 1;
        QTest::newRow("no adapter") << QByteArray("<Device szDevIP=\"1.2.3.4\" dwPort=\"80\"/>") + good
                                    << QStringList{"9.9.9.9"} << 1;
        QTest::newRow("adapter -1") << good + "<Device szDevIP=\"1.2.3.4\" devcFac=\"-1\"/>" << QStringList{"9.9.9.9"}
                                    << 1;
        QTest::newRow("no address") << QByteArray("<Device devcFac=\"3\" dwPort=\"80\"/>") + good
                                    << QStringList{"9.9.9.9"} << 1;
        QTest::newRow("blank address") << QByteArray("<Device szDevIP=\"  \" devcFac=\"3\"/>") + good
                                       << QStringList{"9.9.9.9"} << 1;
        QTest::newRow("every one refused") << QByteArray("<Device/><Device szDevName=\"x\"/>") << QStringList() << 2;
        QTest::newRow("the cloud adapter 0")
            << QByteArray("<Device szDevIP=\"VN0002\" devcFac=\"0\"/>") << QStringList{"VN0002"} << 0;
    }
    void recordsWithoutAddressOrAdapterAreRefused()
    {
        QFETCH(QByteArray, devices);
        QFETCH(QStringList, added);
        QFETCH(int, refused);
        m_dir = Start(EmptyModel());
        m_window.adds = 0;
        const QString path = m_files.filePath(QStringLiteral("some.xml"));
        QVERIFY(Write(path, "<?xml version=\"1.0\"?>\n<DeviceList>" + devices + "</DeviceList>"));
        CDevicesWidget page;
        QString told = added.isEmpty() ? QStringLiteral("Failed to import the device configuration file!")
                                       : QStringLiteral("The device configuration file was imported successfully!");
        if (refused > 0)
            told += QStringLiteral("\nDevices without an address or adapter were not imported: %1").arg(refused);
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path), told);
        QCOMPARE(m_window.adds, added.size());
        QStringList addresses;
        CDataCenter *center = CDataCenter::GetInstance();
        for (DEVICE_INFO *d = center->GetFirstDevice(); d; d = center->GetNextDevice()) {
            addresses << QString::fromUtf8(d->Adress);
            QVERIFY(d->DevFac >= 0);
            d->Release();
        }
        QCOMPARE(addresses, added);
        QCOMPARE(TakeLogTexts().size(), added.size());
    }

    // A character XML 1.0 cannot hold in one device's texts leaves it out of that text; the rest
    // of the list is written, and read back, the password included.
    void charactersXmlCannotHoldAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("readName");
        QTest::addColumn<QByteArray>("readUser");
        QTest::newRow("control characters in the name")
            << QByteArray("Gate\x01 1\x1f") << QByteArray("admin") << QByteArray("Gate 1") << QByteArray("admin");
        QTest::newRow("U+FFFF in the name")
            << QByteArray("Gate\xef\xbf\xbf 2") << QByteArray("admin") << QByteArray("Gate 2") << QByteArray("admin");
        QTest::newRow("a control character in the user name")
            << QByteArray("Gate") << QByteArray("ad\x02min") << QByteArray("Gate") << QByteArray("admin");
        QTest::newRow("tab and line feed stay")
            << QByteArray("Gate\t3\n") << QByteArray("admin") << QByteArray("Gate\t3\n") << QByteArray("admin");
    }
    void charactersXmlCannotHoldAreLeftOut()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, readName);
        QFETCH(QByteArray, readUser);
        EditDevice(Camera, [&](DEVICE_INFO &d) {
            qstrcpy(d.DevName, name.constData());
            qstrcpy(d.UserName, user.constData());
            qstrcpy(d.PassWord, "pw");
        });
        const int devices = Listed().size();
        const QString path = m_files.filePath(QStringLiteral("names.xml"));
        {
            CDevicesWidget page;
            QCOMPARE(RunFileCommand(page, "btnBackup", "btnBackup", path),
                     QStringLiteral("The device configuration file was exported successfully!"));
        }
        m_dir = Start(EmptyModel());
        QCOMPARE(CDeviceListFile::Import(path), devices);
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDeviceByAddressPort("10.0.0.3:80");
        QVERIFY(d);
        const QByteArray gotName(d->DevName), gotUser(d->UserName), gotPassword(d->PassWord);
        d->Release();
        QCOMPARE(gotName, readName);
        QCOMPARE(gotUser, readUser);
        QCOMPARE(gotPassword, QByteArray("pw"));
        TakeLogTexts();
    }

    // A file that cannot be written is said so, with what to do.
    void failedExportSaysSo()
    {
        CDevicesWidget page;
        QCOMPARE(RunFileCommand(page, "btnBackup", "btnBackup", m_files.filePath(QStringLiteral("no/such/dir/x.xml"))),
                 QStringLiteral("Failed to export the device configuration file!\n"
                                "Choose a folder that can be written and back up again."));
    }

    // A list whose file would be larger than the import reads is not exported: the file already
    // there stays, and the operator reads why. Within the bound the same list is written.
    void exportLargerThanTheImportReadsIsRefused()
    {
        const QString path = m_files.filePath(QStringLiteral("large.xml"));
        QVERIFY(Write(path, "<DeviceList/>"));
        CDevicesWidget page;
        {
            const LoweredSizeBound bound(512);
            const QString told = RunFileCommand(page, "btnBackup", "btnBackup", path);
            QVERIFY2(told.startsWith(QStringLiteral("Failed to export the device configuration file!\n"))
                         && told.endsWith(QStringLiteral("which the import does not read: nothing was written.")),
                     qPrintable(told));
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("<DeviceList/>"));
        }
        QCOMPARE(RunFileCommand(page, "btnBackup", "btnBackup", path),
                 QStringLiteral("The device configuration file was exported successfully!"));
        QVERIFY(QFileInfo(path).size() > 512);
    }

    // "Back up" with an empty path asks for one and keeps the dialog; the path is typed into the
    // box the operator clicked, and the export then writes it.
    void backupWithoutAPathAsksForOne()
    {
        const QString path = m_files.filePath(QStringLiteral("typed.xml"));
        CDevicesWidget page;
        CDialogSeam::Scope seam;
        bool stayed = false;
        CDialogSeam::answerWith([path, &stayed](QDialog *d) {
            d->show();
            if (!QTest::qWaitForWindowActive(d))
                return 0;
            auto *line = d->findChild<QLineEdit *>(QStringLiteral("lineLocalPath"));
            auto *backup = d->findChild<QPushButton *>(QStringLiteral("btnBackup"));
            QTest::mouseClick(backup, Qt::LeftButton);
            stayed = d->isVisible() && d->result() == 0;
            QTest::mouseClick(line, Qt::LeftButton);
            if (QApplication::focusWidget() != line)
                return 0;
            QTest::keyClicks(QApplication::focusWidget(), path);
            QTest::mouseClick(backup, Qt::LeftButton);
            return d->result();
        });
        CDialogSeam::answerResult(1);
        CDialogSeam::answerResult(1);
        page.findChild<QPushButton *>(QStringLiteral("btnBackup"))->click();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].text,
                 QStringLiteral("Choose the file to back up to: type its path or press the folder button."));
        QVERIFY(stayed);
        QCOMPARE(shown[1].className, QStringLiteral("CDeviceExport"));
        QCOMPARE(shown[1].result, 1);
        QCOMPARE(shown[2].text, QStringLiteral("The device configuration file was exported successfully!"));
        QVERIFY(QFile::exists(path));
    }

    // The operator's Cancel, in the progress dialog, before any device was added and after some
    // were: the store, its file, the page and the log as they were.
    void cancelLeavesTheStoreAsItWas_data()
    {
        QTest::addColumn<int>("addedFirst");
        QTest::newRow("while the file is read") << 0;
        QTest::newRow("after some additions") << 40;
    }
    void cancelLeavesTheStoreAsItWas()
    {
        QFETCH(int, addedFirst);
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(300)));
        CDevicesWidget page;
        page.show();
        const QStringList before = Listed();
        const QByteArray stored = StoredFile(*m_dir);
        QVERIFY(!stored.isEmpty());
        const int rows = page.tableAll()->rowCount();
        m_window.adds = 0;
        m_window.takenBack.clear();
        TakeLogTexts();

        bool cancelled = false;
        QTimer operatorHand;
        connect(&operatorHand, &QTimer::timeout, [&] {
            CDeviceImportProgress *progress = ShownProgress();
            if (cancelled || !progress || CDataCenter::GetInstance()->DeviceIds().size() < before.size() + addedFirst)
                return;
            cancelled = true;
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        });
        operatorHand.start(0);
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path), QString()); // no box: the operator knows
        QVERIFY(cancelled);
        QVERIFY(!ShownProgress());
        QCOMPARE(Listed(), before);
        QCOMPARE(StoredFile(*m_dir), stored);
        QCOMPARE(page.tableAll()->rowCount(), rows);
        QCOMPARE(page.allCount()->text(), QString::number(rows));
        QVERIFY(m_window.adds >= addedFirst);
        QCOMPARE(m_window.takenBack.size(), addedFirst == 0 ? 0 : m_window.adds);
        // Nothing was imported, so nothing is logged: neither the additions nor their undoing.
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    // A long import shows its progress and lets the window turn between its slices; the page
    // lists every device at the end.
    void progressIsShownWhileTheWindowAnswers()
    {
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(300)));
        CDevicesWidget page;
        page.show();
        const int rows = page.tableAll()->rowCount();
        QList<int> shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (CDeviceImportProgress *progress = ShownProgress())
                shown << progress->bar()->value();
        });
        watch.start(0);
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path),
                 QStringLiteral("The device configuration file was imported successfully!"));
        QVERIFY(!ShownProgress());
        QVERIFY2(shown.size() > 20, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.first() < 200);
        QVERIFY(*std::max_element(shown.begin(), shown.end()) > 500);
        QCOMPARE(page.tableAll()->rowCount(), rows + 300);
        QCOMPARE(page.allCount()->text(), QString::number(rows + 300));
        QCOMPARE(page.tableAll()->text(rows + 299, CDevicesWidget::COL_NAME), QStringLiteral("cam 299"));
        QCOMPARE(TakeLogTexts().size(), 300);
    }

    // Devices log in and out, and change state, while the page makes its new rows after an import:
    // the online count shown at the end is what a walk of every row finds, and it keeps following
    // the devices it counted and those it did not.
    void onlineCountFollowsLoginsDuringTheRefill()
    {
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(300)));
        EditDevice(Dome, [](DEVICE_INFO &d) {
            d.loginHandle = 3;
            d.loginState = 11;
        });
        CDevicesWidget page;
        page.show();
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("1"));
        const int rows = page.tableAll()->rowCount();
        const QList<int> before = CDataCenter::GetInstance()->DeviceIds();
        const auto login = [this](int id, bool in) {
            EditDevice(id, [in](DEVICE_INFO &d) {
                d.loginHandle = in ? 5 : 0;
                d.loginState = in ? 11 : 0;
            });
            if (in)
                emit m_window.broadcasts->sig_LoginDevice(id);
            else
                emit m_window.broadcasts->sig_LogoutDevice(id, Site);
        };
        const auto setState = [this](int id, int state) {
            EditDevice(id, [state](DEVICE_INFO &d) { d.loginState = state; });
            emit m_window.broadcasts->sig_UpdateDevice(id);
        };

        // The operator's hand acts once a tick while the new rows are being made (the import's bar
        // has gone back for the refill), before and after the rows of the devices it touches.
        QList<int> added;
        int step = 0, highest = 0;
        QTimer hand;
        connect(&hand, &QTimer::timeout, [&] {
            CDeviceImportProgress *progress = ShownProgress();
            if (!progress)
                return;
            const int value = progress->bar()->value();
            highest = std::max(highest, value);
            if (step >= 4 || value >= highest || CDataCenter::GetInstance()->DeviceIds().size() < before.size() + 300
                || page.tableAll()->rowCount() != rows)
                return;
            if (added.isEmpty())
                for (int id : CDataCenter::GetInstance()->DeviceIds())
                    if (!before.contains(id))
                        added << id;
            switch (step++) {
            case 0:
                login(added.first(), true);
                login(added.last(), true);
                login(added.at(150), true);
                break;
            case 1:
                login(Dome, false);
                setState(added.at(10), 12); // online without a login
                break;
            case 2:
                login(added.at(150), false);
                setState(added.at(20), 3); // a failed login: not online
                break;
            default: login(added.at(290), true); break;
            }
        });
        hand.start(0);
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path),
                 QStringLiteral("The device configuration file was imported successfully!"));
        hand.stop();
        QCOMPARE(step, 4);
        QCOMPARE(page.tableAll()->rowCount(), rows + 300);
        // The first, the last, the 11th and the 291st added; the dome went out, the 151st in and out.
        QCOMPARE(page.GetOnlineCount(), 4);
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("4"));

        // Changes told after the refill move the count from what it counted.
        setState(added.at(10), 0);
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("3"));
        login(added.last(), false);
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("2"));
        setState(added.at(20), 12);
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("3"));
        setState(added.at(290), 12);
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("3"));
        setState(added.at(290), 2);
        QCOMPARE(page.onlineCount()->text(), QStringLiteral("2"));
        QCOMPARE(page.GetOnlineCount(), 2);
    }

    // A file larger than the guarded reader reads is refused unread, with the reason.
    void oversizeFileIsRefusedUnread()
    {
        const QString path = m_files.filePath(QStringLiteral("huge.xml"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(ManyDevices(2)) > 0);
            QVERIFY(file.resize(XmlFileReader::MAX_FILE_SIZE + 1));
        }
        const QStringList before = Listed();
        CDevicesWidget page;
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path),
                 QStringLiteral("Failed to import the device configuration file!\n"
                                "The file is larger than 64 MB and was not read."));
        QCOMPARE(Listed(), before);
        QVERIFY(TakeLogTexts().isEmpty());
        QCOMPARE(CDeviceListFile::Import(path), int(CDeviceListFile::IMPORT_TOO_LARGE));
    }

    // A port is taken as the file gives it only when a device can be reached on it: from 1 to 65535,
    // and 0 for a device reached by its cloud id. Any other value refuses that device, named, and
    // is never wrapped into a port; the rest of the file comes in.
    void portsOutsideTheirRangeRefuseTheirDevice_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("port"); // -2: refused
        QTest::newRow("1") << QByteArray("Model=\"0\" dwPort=\"1\"") << 1;
        QTest::newRow("65535") << QByteArray("Model=\"1\" dwPort=\"65535\"") << 65535;
        QTest::newRow("65536") << QByteArray("Model=\"0\" dwPort=\"65536\"") << -2;
        QTest::newRow("eleven digits") << QByteArray("Model=\"0\" dwPort=\"99999999999\"") << -2;
        QTest::newRow("2^32 + 80") << QByteArray("Model=\"0\" dwPort=\"4294967376\"") << -2;
        QTest::newRow("twenty digits") << QByteArray("dwPort=\"99999999999999999999\"") << -2;
        QTest::newRow("negative") << QByteArray("Model=\"0\" dwPort=\"-5\"") << -2;
        QTest::newRow("0 at an address") << QByteArray("Model=\"0\" dwPort=\"0\"") << -2;
        QTest::newRow("0 of a cloud id") << QByteArray("Model=\"9\" dwPort=\"0\"") << 0;
        QTest::newRow("above 65535 of a cloud id") << QByteArray("Model=\"9\" dwPort=\"70000\"") << -2;
        QTest::newRow("letters only") << QByteArray("dwPort=\"ab\"") << -2;
        QTest::newRow("empty") << QByteArray("dwPort=\"\"") << -2;
    }
    void portsOutsideTheirRangeRefuseTheirDevice()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, port);
        m_dir = Start(EmptyModel());
        const QString path = m_files.filePath(QStringLiteral("port.xml"));
        QVERIFY(Write(path, OneDeviceAndAPlainOne(attributes)));
        CDevicesWidget page;
        QString told = QStringLiteral("The device configuration file was imported successfully!");
        if (port == -2)
            told += QStringLiteral("\nDevices whose port is not from 1 to 65535 were not imported: 1 (9.9.9.9)");
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path), told);
        QStringList expected{QStringLiteral("8.8.8.8|80")};
        if (port != -2)
            expected.prepend(QStringLiteral("9.9.9.9|%1").arg(port));
        QStringList stored;
        for (const QString &device : Listed())
            stored << device.section(QLatin1Char('|'), 1, 2);
        QCOMPARE(stored, expected);
        QCOMPARE(TakeLogTexts().size(), expected.size());
    }

    // A refusal names the first devices it refused by their addresses (a long one cut) and counts
    // them all; a text that does not fit its field refuses its device rather than being cut.
    void refusalsNameTheirDevices()
    {
        m_dir = Start(EmptyModel());
        QByteArray xml = "<?xml version=\"1.0\"?>\n<DeviceList>";
        for (int i = 1; i <= 7; ++i)
            xml += "<Device szDevIP=\"10.0.0." + QByteArray::number(i) + "\" devcFac=\"3\" dwPort=\"-"
                + QByteArray::number(i) + "\"/>";
        const QByteArray longAddress(300, 'a');
        xml += "<Device szDevIP=\"10.1.0.1\" devcFac=\"3\" dwPort=\"80\" szDevName=\"" + QByteArray(64, 'n') + "\"/>"
            + "<Device szDevIP=\"10.1.0.2\" devcFac=\"3\" dwPort=\"80\" szMac=\"" + QByteArray(40, 'm') + "\"/>"
            + "<Device szDevIP=\"10.1.0.3\" devcFac=\"3\" dwPort=\"80\" szUserName=\"" + QByteArray(64, 'u') + "\"/>"
            + "<Device szDevIP=\"" + longAddress
            + "\" devcFac=\"3\" dwPort=\"80\"/>"
            // The longest texts that fit.
            + "<Device szDevIP=\"10.2.0.1\" devcFac=\"3\" dwPort=\"80\" szDevName=\"" + QByteArray(63, 'n')
            + "\" szMac=\"" + QByteArray(39, 'm') + "\" szUserName=\"" + QByteArray(63, 'u') + "\"/></DeviceList>";
        const QString path = m_files.filePath(QStringLiteral("refused.xml"));
        QVERIFY(Write(path, xml));
        CDevicesWidget page;
        QString picture;
        QCOMPARE(RunImportKeepingPicture(page, path, &picture),
                 QStringLiteral("The device configuration file was imported successfully!\n"
                                "Devices whose port is not from 1 to 65535 were not imported: 7 (10.0.0.1, "
                                "10.0.0.2, 10.0.0.3, 10.0.0.4, 10.0.0.5, \u2026)\n"
                                "Devices whose name, address, P2P ID or user name is too long were not imported: "
                                "4 (10.1.0.1, 10.1.0.2, 10.1.0.3, ")
                     + QString(40, QLatin1Char('a')) + QStringLiteral("\u2026)"));
        QCOMPARE(picture, QStringLiteral("Warning_tip.png"));
        QCOMPARE(Listed(),
                 QStringList{QStringLiteral("%1|10.2.0.1|80|%2|%3||3|-1|-1")
                                 .arg(QString(63, QLatin1Char('n')), QString(39, QLatin1Char('m')),
                                      QString(63, QLatin1Char('u')))});
        QCOMPARE(TakeLogTexts(), QStringList{QStringLiteral("Add device, cloud ID:10.2.0.1")});
    }

    // Files built to hold the reader: each is refused with the reason, or read, and the store and
    // the log stay as they were; the memory the import takes at its peak stays within a few times
    // the file, however many elements it holds. (How long the window waits for each is measured by
    // the import's benchmark.)
    void hostileFilesAreRefusedOrRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        const QString beyond = QStringLiteral("Failed to import the device configuration file!\nThe file nests its "
                                              "elements deeper than 256 levels or gives an element more than 128 "
                                              "attributes, and was not read.");
        QByteArray attributes = "<DeviceList><Device szDevIP=\"7.7.7.7\" devcFac=\"3\" dwPort=\"80\"";
        for (int i = 0; i < 100000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("100,000 attributes on one device") << attributes + "/></DeviceList>" << beyond;
        QTest::newRow("200,000 nested elements") << "<DeviceList>" + QByteArray("<a>").repeated(200000)
                + QByteArray("</a>").repeated(200000)
                + "</DeviceList>" << beyond;
        // Read whole: the device behind the comment is found, and it is in the list already.
        QTest::newRow("an 8 MB comment")
            << "<DeviceList><!--" + QByteArray(8 << 20, '.')
                + "--><Device szDevIP=\"10.0.0.3\" devcFac=\"9\" dwPort=\"80\"/></DeviceList>"
            << QStringLiteral("Every device of the file is in the list already: nothing was imported.");
        QTest::newRow("an 8 MB attribute value")
            << "<DeviceList><Device szDevIP=\"7.7.7.7\" devcFac=\"3\" dwPort=\"80\" szDevName=\""
                + QByteArray(8 << 20, 'n') + "\"/></DeviceList>"
            << QStringLiteral("Failed to import the device configuration file!\nDevices whose name, address, P2P ID "
                              "or user name is too long were not imported: 1 (7.7.7.7)");
        QTest::newRow("4,000,000 empty elements")
            << LongToParse()
            << QStringLiteral("Failed to import the device configuration "
                              "file!\nChoose a device list written with Back up.");
        QTest::newRow("1,800,000 devices without an address")
            << ListOf("<Device/>", 1800000)
            << QStringLiteral("Failed to import the device configuration file!\nDevices without an address or "
                              "adapter were not imported: 1800000");
        QTest::newRow("4,000,000 elements in a device of the list")
            << ListOf("<a/>", 4000000, "<Device szDevIP=\"10.0.0.3\" devcFac=\"9\" dwPort=\"80\">")
            << QStringLiteral("Every device of the file is in the list already: nothing was imported.");
    }
    void hostileFilesAreRefusedOrRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        const QString path = m_files.filePath(QStringLiteral("hostile.xml"));
        QVERIFY(Write(path, content));
        const QStringList before = Listed();
        const QByteArray stored = StoredFile(*m_dir);
        CDevicesWidget page;
        QVERIFY(ImportWatch::ResetPeak());
        const double resident = ImportWatch::StatusMiB("VmRSS");
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path), told);
        const double peak = ImportWatch::StatusMiB("VmHWM") - resident;
        QVERIFY2(peak < kImportPeakMiB, qPrintable(QStringLiteral("%1 MiB").arg(peak)));
        QCOMPARE(Listed(), before);
        QCOMPARE(StoredFile(*m_dir), stored);
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    // Cancel while a long file is parsed, once and several times in a row: each import ends with
    // its parse stopped and its thread joined, so that the process's threads and the memory in use
    // are back where they were (at once; a wait is given for nothing else), and nothing was added,
    // logged or told.
    void cancelWhileParsingStopsTheParse_data()
    {
        QTest::addColumn<int>("cancels");
        QTest::newRow("once") << 1;
        QTest::newRow("three times in a row") << 3;
    }
    void cancelWhileParsingStopsTheParse()
    {
        QFETCH(int, cancels);
        const QString path = m_files.filePath(QStringLiteral("long.xml"));
        QVERIFY(Write(path, LongToParse()));
        const QStringList before = Listed();
        CDevicesWidget page;
        page.show();
        // The operator's Cancel as soon as the progress shows, while the file is parsed.
        const auto cancelOne = [&page, &path] {
            bool cancelled = false;
            int shown = -1;
            QTimer hand;
            connect(&hand, &QTimer::timeout, [&] {
                CDeviceImportProgress *progress = ShownProgress();
                if (cancelled || !progress)
                    return;
                cancelled = true;
                shown = progress->bar()->value();
                QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            });
            hand.start(0);
            const QString told = RunFileCommand(page, "btnImport", "btnImport", path);
            return cancelled && told.isEmpty() && shown >= 0 && shown < 200; // the parse's share of the bar
        };
        // The first one makes what the dialog keeps for later.
        QVERIFY(cancelOne());
        const int threads = ImportWatch::Threads();
        const qint64 heap = ImportWatch::HeapInUse();
        for (int i = 0; i < cancels; ++i)
            QVERIFY(cancelOne());
        // (A thread of another part may end meanwhile, never one of the import's run on.)
        QTRY_VERIFY2_WITH_TIMEOUT(ImportWatch::Threads() <= threads,
                                  qPrintable(QStringLiteral("%1 threads more").arg(ImportWatch::Threads() - threads)),
                                  kGenerousMs);
        QTRY_VERIFY2_WITH_TIMEOUT(ImportWatch::HeapInUse() < heap + (8 << 20),
                                  qPrintable(QStringLiteral("%1 bytes more").arg(ImportWatch::HeapInUse() - heap)),
                                  kGenerousMs);
        QCOMPARE(Listed(), before);
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    // The memory running out while the file is read (the probe throws where the reading of an
    // element allocates, as an allocation that fails does): the operator is told that the list is
    // too large to import, nothing is added or logged, and the program goes on.
    void memoryRunningOutWhileReadingIsTold_data()
    {
        QTest::addColumn<int>("failingElement");
        QTest::newRow("at the list's element") << 1;
        QTest::newRow("after 200 devices") << 202;
    }
    void memoryRunningOutWhileReadingIsTold()
    {
        QFETCH(int, failingElement);
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(300)));
        const QStringList before = Listed();
        const int threads = ImportWatch::Threads();
        struct Probe
        {
            static void Read(void *context)
            {
                if (--*static_cast<int *>(context) == 0)
                    throw std::bad_alloc();
            }
        };
        int left = failingElement;
        CDeviceListImport::SetReadProbe(&Probe::Read, &left);
        CDevicesWidget page;
        QString picture;
        const QString told = RunImportKeepingPicture(page, path, &picture);
        left = failingElement;
        const int result = CDeviceListFile::Import(path);
        CDeviceListImport::SetReadProbe(nullptr, nullptr);
        QCOMPARE(told,
                 QStringLiteral("Failed to import the device configuration file!\nThe device list is too large "
                                "to import: the memory ran out while it was read, and nothing was imported."));
        QCOMPARE(picture, QStringLiteral("Warning_tip.png"));
        QCOMPARE(result, int(CDeviceListFile::IMPORT_NO_MEMORY));
        QVERIFY(ImportWatch::Threads() <= threads);
        QCOMPARE(Listed(), before);
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    // The memory running out while the devices are added (the window's operation throws as an
    // allocation that fails does), at the first addition or later: the operator is told, what was
    // added goes again, nothing is logged, and the program goes on.
    void memoryRunningOutWhileAddingIsTold_data()
    {
        QTest::addColumn<int>("failingAddition");
        QTest::newRow("at the first device") << 1;
        QTest::newRow("after 200 devices") << 201;
    }
    void memoryRunningOutWhileAddingIsTold()
    {
        QFETCH(int, failingAddition);
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(300)));
        const QStringList before = Listed();
        const QByteArray file = StoredFile(*m_dir);
        m_window.adds = 0;
        m_window.memoryRunsOutAt = failingAddition;
        CDevicesWidget page;
        QString picture;
        const QString told = RunImportKeepingPicture(page, path, &picture);
        m_window.memoryRunsOutAt = 0;
        QCOMPARE(told,
                 QStringLiteral("Failed to import the device configuration file!\nThe memory ran out while the "
                                "devices were added: nothing was imported."));
        QCOMPARE(picture, QStringLiteral("Warning_tip.png"));
        QCOMPARE(Listed(), before);
        QCOMPARE(StoredFile(*m_dir), file);
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    // The additions are logged only once the store's file holds them: while the import's save is
    // held, the file holds none of them and no row is logged; once it has landed, the log names
    // exactly the devices the file holds, in its order.
    void additionsAreLoggedOnlyOnceSaved()
    {
        m_dir = Start(EmptyModel());
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(40)));
        SaveHold hold;
        CDevicesWidget page;
        bool looked = false;
        QStringList loggedWhileHeld, fileWhileHeld;
        QTimer hand;
        connect(&hand, &QTimer::timeout, [&] {
            if (looked || !hold.reached.load())
                return;
            looked = true;
            loggedWhileHeld = TakeLogTexts();
            fileWhileHeld = FileAddresses(*m_dir);
            hold.release.release();
        });
        hand.start(0);
        const QString told = RunFileCommand(page, "btnImport", "btnImport", path);
        hold.Stop();
        QVERIFY(looked);
        QCOMPARE(loggedWhileHeld, QStringList());
        QCOMPARE(fileWhileHeld, QStringList());
        QCOMPARE(told, QStringLiteral("The device configuration file was imported successfully!"));
        const QStringList inFile = FileAddresses(*m_dir);
        QCOMPARE(inFile.size(), 40);
        QStringList rows;
        for (const QString &address : inFile)
            rows << QStringLiteral("Add device, cloud ID:") + address;
        QCOMPARE(TakeLogTexts(), rows);
    }

    // Cancel while the store is being saved with the additions: once the save has ended they are
    // taken back, nothing is logged, and no box is shown.
    void cancelWhileSavingTakesTheImportBack()
    {
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(40)));
        const QStringList before = Listed();
        CDevicesWidget page;
        const int rows = page.tableAll()->rowCount();
        SaveHold hold;
        bool cancelled = false;
        QTimer hand;
        connect(&hand, &QTimer::timeout, [&] {
            CDeviceImportProgress *progress = ShownProgress();
            if (cancelled || !progress || !hold.reached.load())
                return;
            cancelled = true;
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            hold.release.release();
        });
        hand.start(0);
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path), QString());
        hold.Stop();
        QVERIFY(cancelled);
        QCOMPARE(Listed(), before);
        QCOMPARE(page.tableAll()->rowCount(), rows);
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    // A save that fails takes the additions back: the operator is told that nothing was imported,
    // and the list, the page and the log stay as they were.
    void aFailedSaveTakesTheImportBack()
    {
        const QString path = m_files.filePath(QStringLiteral("many.xml"));
        QVERIFY(Write(path, ManyDevices(40)));
        const QStringList before = Listed();
        const QString file = m_dir->filePath(QStringLiteral("data.xml"));
        QVERIFY(QFile::remove(file) && QDir().mkdir(file)); // where the file is to be written, a folder
        CDevicesWidget page;
        const int rows = page.tableAll()->rowCount();
        QCOMPARE(RunFileCommand(page, "btnImport", "btnImport", path),
                 QStringLiteral("Failed to import the device configuration file!\n"
                                "The device list could not be saved: nothing was imported."));
        QCOMPARE(Listed(), before);
        QCOMPARE(page.tableAll()->rowCount(), rows);
        QCOMPARE(TakeLogTexts(), QStringList());
    }

    void cloudAccountImportIsPosted()
    {
        CDevicesWidget page;
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *d) {
            d->findChild<QTabWidget *>(QStringLiteral("tabDeviceImport"))->setCurrentIndex(1);
            d->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QStringLiteral("me"));
            d->findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
            return d->result();
        });
        page.findChild<QPushButton *>(QStringLiteral("btnImport"))->click();
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(m_window.posted.size(), 1);
        QCOMPARE(m_window.posted[0].msgId, 217);
        QCOMPARE(m_window.posted[0].kind, 2);
        QCOMPARE(QByteArray(m_window.posted[0].text[0]), QByteArray("me"));
        QCOMPARE(QByteArray(m_window.posted[0].text[1]), QByteArray());
    }
};

QTEST_MAIN(TestDeviceListFile)
#include "TestDeviceListFile.moc"
