// A save that cannot be written, on a full disk or in a read-only data folder: the store reports
// the failure, the file keeps its old version, and what the store holds in memory reaches the
// file with the next save once writing works again. Every store is written owner-only.
#include <QtTest>

#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "SaveKiller.h"
#include "StartTree.h"
#include "StoreCase.h"
#include "UserStoreFixture.h"

#include <memory>
#include <sys/stat.h>

namespace {
const int kRecords = 40;

// A folder with the records the stores that edit in place need, as a sound installation has them.
bool WriteSound(const UserDataDir &folder)
{
    return folder.write("userinfo.xml", StartTree::userInfo("2"))
        && folder.write("roleinfo.xml", StartTree::roleInfo("2"))
        && folder.write("data.xml", StartTree::dataXml("20", "0"));
}

int OthersMode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 077) : -1;
}
// Far below any store's size with its records.
const rlim_t kFullAt = 512;
} // namespace

class TestStoreWrites : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("readOnly");
        for (const QString &name : StoreCase::Names()) {
            QTest::newRow(qPrintable(name + ": full disk")) << name << false;
            QTest::newRow(qPrintable(name + ": read-only folder")) << name << true;
        }
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, store);
        QFETCH(bool, readOnly);
        UserDataDir folder;
        QVERIFY(WriteSound(folder));
        const StoreCase c = StoreCase::Make(store, folder.dir.path(), kRecords);
        QVERIFY2(!c.path.isEmpty(), "the store could not be prepared");

        QVERIFY(c.save(1));
        const QByteArray version1 = SaveKiller::Read(c.path);
        QVERIFY(c.save(0));
        const QByteArray old = SaveKiller::Read(c.path);
        QVERIFY(old != version1);
        {
            std::unique_ptr<ReadOnlyFolder> locked;
            std::unique_ptr<FileSizeLimit> full;
            if (readOnly) {
                locked = std::make_unique<ReadOnlyFolder>(folder.dir.path());
                if (!locked->Ready())
                    QSKIP(qPrintable("the folder cannot be made read-only here: " + locked->Why()));
            } else {
                full = std::make_unique<FileSizeLimit>(kFullAt);
            }
            QVERIFY2(!c.save(1), "a save that was not written was reported as done");
            QCOMPARE(SaveKiller::Read(c.path), old);
        }
        QCOMPARE(c.load(), QString());
        QVERIFY(c.saveAgain());
        QCOMPARE(SaveKiller::Read(c.path), version1);
        // Nothing but the store itself is left behind.
        const QStringList files = QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &f : files)
            QVERIFY2(!f.startsWith(QFileInfo(c.path).fileName() + "."), qPrintable(f + " was left behind"));
    }

    // Also over a file that others could read: the store that replaces it is the owner's alone.
    void savedStoreIsOwnerOnly_data()
    {
        QTest::addColumn<QString>("store");
        for (const QString &name : StoreCase::Names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void savedStoreIsOwnerOnly()
    {
        QFETCH(QString, store);
        UserDataDir folder;
        QVERIFY(WriteSound(folder));
        const StoreCase c = StoreCase::Make(store, folder.dir.path(), 1);
        QVERIFY2(!c.path.isEmpty(), "the store could not be prepared");
        QVERIFY(c.save(0));
        QVERIFY(QFile::setPermissions(c.path,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        QCOMPARE(OthersMode(c.path), 044);
        QVERIFY(c.save(1));
        QCOMPARE(OthersMode(c.path), 0);
    }
};

QTEST_GUILESS_MAIN(TestStoreWrites)
#include "TestStoreWrites.moc"
