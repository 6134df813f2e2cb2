// The device list import of a 64 MB list of 1,749,415 devices of one attribute each (an adapter
// and an address, within the file bound) in the program as main() builds it, the process's address
// space held (RLIMIT_AS) to what the started program has reserved and 512 MiB more: about 2 GiB,
// most of it the threads' stacks and the allocator's reserves, as a machine without memory to spare
// holds it. The program runs in a child process (this test program started again, up to its main
// window, the import driven through the page's Import button), which prints what the program told
// and ends normally: the import is told (refused, or the memory it ran out of), never the end of
// the program, and the store's file holds what it held. The list is made by the test; under a
// sanitizer, whose shadow memory takes more address space than any such cap, the case is skipped.
#include <QApplication>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <sys/resource.h>

#include "DeviceImportRoad.h"
#include "ProgramFixture.h"
#include "mainwindow/TabTypes.h"
#include "model/DeviceFileAddresses.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MEMORY_CAP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MEMORY_CAP_SANITIZED 1
#endif

namespace {
const char *const kList = "KORVEL_IMPORT_CAP_LIST"; // the child's list to import
const rlim_t kHeadroom = rlim_t(512) << 20;
const int kDevices = 1749415;

// The devices' addresses: base 36, at most five letters, so that the list stays within 64 MiB.
QByteArray Address(int i)
{
    return QByteArray::number(i, 36);
}

QByteArray List()
{
    QByteArray xml;
    xml.reserve(64 << 20);
    xml += "<DeviceList>";
    for (int i = 0; i < kDevices; ++i)
        xml += "<Device devcFac=\"99\" szDevIP=\"" + Address(i) + "\"/>";
    return xml + "</DeviceList>";
}

QStringList FileAddresses()
{
    return DeviceFileAddresses(WindowDataDir() + QStringLiteral("/data.xml"));
}

// The child: the cap, the program up to its main window, the device list page, the operator's import.
// The address space the process has mapped, in bytes; 0 when it cannot be read.
rlim_t Mapped()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).simplified().split(' ').value(0).toULongLong()) << 10;
    return 0;
}

int RunChild(const QString &list)
{
    if (!StartDemoProgram())
        return 4;
    std::unique_ptr<FatherTabWidget> window = ProgramFixture::OpenMainWindow();
    auto *page = qobject_cast<CDevicesWidget *>(ProgramFixture::PageOf(*window, TAB_DEVICES, QStringLiteral("Device")));
    if (!page)
        return 5;
    window->setCurrentWidget(page);
    const rlim_t mapped = Mapped();
    rlimit cap = {mapped + kHeadroom, mapped + kHeadroom};
    if (mapped == 0 || setrlimit(RLIMIT_AS, &cap) != 0)
        return 3;
    std::printf("CAP %llu MiB\n", static_cast<unsigned long long>(cap.rlim_cur >> 20));
    std::fflush(stdout);
    QString told;
    {
        CDialogSeam::Scope seam;
        ClickImport(page, list);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        told = shown.isEmpty() ? QString() : shown.last().text;
    }
    std::printf("TOLD %s\n", qPrintable(told.replace(QLatin1Char('\n'), QLatin1String(" / "))));
    std::fflush(stdout);
    CDialogSeam::Scope seam;
    ProgramFixture::Finish(window);
    return 0;
}
} // namespace

class TestDeviceImportMemoryCap : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void aListOfMillionsIsToldUnderTheCap()
    {
#ifdef MEMORY_CAP_SANITIZED
        QSKIP("a sanitizer's shadow memory takes more address space than the cap");
#endif
        QVERIFY(m_files.isValid());
        const QString list = m_files.filePath(QStringLiteral("millions.xml"));
        {
            QFile file(list);
            const QByteArray xml = List();
            QVERIFY(xml.size() <= 64 << 20);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        }
        const QString catalogue = m_files.filePath(QStringLiteral("catalogue.xml"));
        {
            QFile file(catalogue);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<devsim>\n</devsim>\n") > 0);
        }
        QVERIFY(ReadyDemoInstallation(catalogue));
        const QStringList before = FileAddresses();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kList), list);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForFinished(5 * ProgramFixture::kWait), "the child did not end");
        const QByteArray said = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError().right(3000);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 (said + "\n" + errors).constData());
        const QByteArray told = said.mid(said.indexOf("TOLD ") + 5).trimmed();
        QVERIFY2(said.contains("TOLD ") && told.startsWith("Failed to import the device configuration file!"),
                 said.constData());
        QVERIFY2(told.contains("Nothing was imported") || told.contains("nothing was imported"), told.constData());
        qInfo("under a cap of %s: %s", said.mid(said.indexOf("CAP ") + 4).split('\n').value(0).constData(),
              told.constData());
        QCOMPARE(FileAddresses(), before);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString list = qEnvironmentVariable(kList);
    if (!list.isEmpty())
        return RunChild(list);
    TestDeviceImportMemoryCap test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestDeviceImportMemoryCap.moc"
