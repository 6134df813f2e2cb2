// What names a device outside the device list, as a removal and the start treat it: a removal
// writes "data.xml" before the other stores, and leaves them as they are when it cannot; a start
// that read "data.xml" whole drops what names a device it does not hold, and one that read it in
// part, or not at all, drops nothing. The record plan ("backup.xml") stands for the other stores.
#include <QtTest>
#include <memory>

#include "DataCenterOnDisk.h"
#include "FileSizeLimit.h"
#include "model/CDeviceReferences.h"
#include "model/CXmlBackUpManager.h"

namespace {
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"9\" />\n<OrgInfo>\n"
                         "\t<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\" />\n</OrgInfo>\n";
const QByteArray kGate = "\t<Device ID=\"7\" bIp=\"0\" MAC=\"\" DevName=\"gate\" Adress=\"10.0.0.7\" Port=\"80\" "
                         "UserName=\"admin\" PassWord=\"\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                         "DevFac=\"99\" DevType=\"2\" OrgID=\"0\" />\n";

QByteArray List(bool withGate)
{
    return kHead + "<DeviceInfo>\n" + (withGate ? kGate : QByteArray()) + "</DeviceInfo>\n";
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The record plan of the data folder names the gate's channel, in memory and in its file.
bool NameTheGate()
{
    CXmlBackUpManager *plan = CDataCenter::GetInstance()->GetBackupManager();
    plan->AddChannel(7, 0, "gate", 0);
    return plan->Save() >= 0 && Read(QString::fromUtf8(plan->GetPath())).contains("DevID=\"7\"");
}

// Whether the record plan names the gate, in memory and in the file.
QPair<bool, bool> PlanNamesTheGate()
{
    CXmlBackUpManager *plan = CDataCenter::GetInstance()->GetBackupManager();
    return qMakePair(plan->HasChannel(7, 0), Read(QString::fromUtf8(plan->GetPath())).contains("DevID=\"7\""));
}
} // namespace

class TestDeviceReferences : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CDataCenter::ReleaseInstance(); }

    void aRemovalWritesTheListFirstAndKeepsTheReferencesWhenItCannot_data()
    {
        QTest::addColumn<bool>("listWritable");
        QTest::newRow("the list written") << true;
        QTest::newRow("the list not written (a full disk)") << false;
    }
    void aRemovalWritesTheListFirstAndKeepsTheReferencesWhenItCannot()
    {
        QFETCH(bool, listWritable);
        const auto dir = LoadDataCenter(List(true));
        QVERIFY(dir);
        QVERIFY(NameTheGate());
        CDataCenter *center = CDataCenter::GetInstance();
        center->DeleteDevices({7});
        QStringList notWritten;
        {
            std::unique_ptr<FileSizeLimit> full(listWritable ? nullptr : new FileSizeLimit(100));
            notWritten = CDeviceReferences::Remove({7});
        }
        const bool inList = Read(dir->filePath(QStringLiteral("data.xml"))).contains("ID=\"7\"");
        QCOMPARE(inList, !listWritable);
        QCOMPARE(notWritten, listWritable ? QStringList() : QStringList(QStringLiteral("data.xml")));
        QCOMPARE(PlanNamesTheGate(), qMakePair(!listWritable, !listWritable));
    }

    // The list as the start reads it after a program ended between the removal's writes.
    void theStartDropsWhatNamesADeviceOnlyFromAListReadWhole_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("read whole, without the gate") << List(false) << true;
        QTest::newRow("read whole, with the gate") << List(true) << false;
        QTest::newRow("read in part (damaged before its devices)")
            << kHead + "<DeviceInfo>\n\t<Device ID=\"8\"" << false;
        QTest::newRow("not read (empty)") << QByteArray() << false;
    }
    void theStartDropsWhatNamesADeviceOnlyFromAListReadWhole()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, dropped);
        const auto dir = LoadDataCenter(List(true));
        QVERIFY(dir);
        QVERIFY(NameTheGate());
        CDataCenter::ReleaseInstance();
        QFile file(dir->filePath(QStringLiteral("data.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(list), qint64(list.size()));
        file.close();
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetOrgDir(dir->path());
        center->LoadAll();
        // Dropped from memory; the file follows at the plan's next save.
        QCOMPARE(PlanNamesTheGate(), qMakePair(!dropped, true));
        QVERIFY(center->GetBackupManager()->Save() >= 0);
        QCOMPARE(PlanNamesTheGate(), qMakePair(!dropped, !dropped));
    }
};

QTEST_GUILESS_MAIN(TestDeviceReferences)
#include "TestDeviceReferences.moc"
