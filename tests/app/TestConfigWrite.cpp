// The one write of the settings file: written only when the start reads the file it makes and every
// value reads back as given; otherwise refused with why, the file as it was. Owner-only after the
// write, the save lock gone, the other keys' texts (UTF-8 among them) kept; a write whose file
// cannot be made beforehand is refused, not waved through.
#include <QSettings>
#include <QtTest>

#include "app/AppStartup.h"
#include "app/ConfigWrite.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>

Q_DECLARE_METATYPE(ConfigWrite::Changes)
Q_DECLARE_METATYPE(ConfigWrite::Outcome)

namespace {
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A settings file of exactly `size` bytes, as the settings writer writes it: a group with a key of
// another language and the rest in one value.
QByteArray FileOf(qint64 size)
{
    const QByteArray head = "[About]\nName=caf\xc3\xa9 \xe2\x82\xac\n\n[Spare]\nFill=";
    return head + QByteArray(int(size - head.size() - 1), 'f') + "\n";
}

// The file's mode bits, as "ls -l" shows them.
int Mode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs `work` on a thread of its own on which no file can be made owner-only (0600) by its name:
// chmod and fchmodat to that mode fail, as on a file system that keeps no modes. Other modes (a
// temporary folder's), and a mode set on an open file, still take. False, with why, when the
// thread cannot be so restricted here.
bool WithoutOwnerOnlyByName(const std::function<void()> &work, QString *why)
{
    bool restricted = false;
    std::thread thread([&] {
        const auto modeArgument = [](int n) {
            return static_cast<unsigned>(offsetof(seccomp_data, args) + n * sizeof(quint64));
        };
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_chmod
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_chmod, 2, 0),
#else
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 0, 0),
#endif
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 2, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, modeArgument(1)), // chmod(path, mode)
            BPF_JUMP(BPF_JMP | BPF_JA, 1, 0, 0),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, modeArgument(2)), // fchmodat(dir, path, mode, flags)
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0600, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        // Both hold for this thread alone, and end with it.
        restricted = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
        if (restricted)
            work();
        else
            *why = QString::fromLocal8Bit(std::strerror(errno));
    });
    thread.join();
    return restricted;
}
} // namespace

class TestConfigWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        static int n = 0;
        const QString folder = m_dir.filePath(QString::number(++n));
        QVERIFY(QDir().mkpath(folder));
        m_path = folder + QStringLiteral("/Config.ini");
    }

    void writtenOrRefused_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<ConfigWrite::Changes>("changes");
        QTest::addColumn<ConfigWrite::Outcome>("outcome");
        QTest::addColumn<QString>("told"); // in the reason
        const qint64 bound = AppStartup::kMaxConfigBytes;
        // "\nc=v" after the last value of [Spare]: four bytes more.
        const ConfigWrite::Changes fourBytes{ConfigWrite::Set(QStringLiteral("Spare/c"), QStringLiteral("v"))};
        QTest::newRow("to exactly the bound")
            << FileOf(bound - 4) << fourBytes << ConfigWrite::Outcome::Written << QString();
        QTest::newRow("one byte over the bound")
            << FileOf(bound - 3) << fourBytes << ConfigWrite::Outcome::TooLarge
            << QStringLiteral("Config.ini would be %1 bytes long, more than the %2 bytes").arg(bound + 1).arg(bound);
        QTest::newRow("already over the bound")
            << FileOf(bound + 1) << ConfigWrite::Changes{ConfigWrite::Remove(QStringLiteral("Spare/Fill"))}
            << ConfigWrite::Outcome::TooLarge << QStringLiteral("%1 bytes long").arg(bound + 1);
        QTest::newRow("texts of every plane but the supplementary ones")
            << FileOf(100)
            << ConfigWrite::Changes{ConfigWrite::Set(QStringLiteral("Storage/PicturePath"),
                                                     Text("/rec/caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad  =;#\"\\ x ")),
                                    ConfigWrite::Set(QStringLiteral("Device/PassWord"), QStringLiteral("@a\nb\tc\r")),
                                    ConfigWrite::Set(QStringLiteral("Login/User"), QString()),
                                    ConfigWrite::Set(QStringLiteral("Basic/Init"), 2),
                                    ConfigWrite::Remove(QStringLiteral("About/Name"))}
            << ConfigWrite::Outcome::Written << QString();
        QTest::newRow("an emoji in a folder")
            << FileOf(100)
            << ConfigWrite::Changes{ConfigWrite::Set(QStringLiteral("Basic/Init"), 2),
                                    ConfigWrite::Set(QStringLiteral("Storage/HandleRecordPath"),
                                                     Text("/rec-\xf0\x9f\x93\xb9-yard"))}
            << ConfigWrite::Outcome::NotKept << QStringLiteral("the value of Storage/HandleRecordPath");
        QTest::newRow("half of a character")
            << FileOf(100)
            << ConfigWrite::Changes{ConfigWrite::Set(QStringLiteral("VennP2P/StrRememberUser"),
                                                     QStringLiteral("a") + QChar(0xd83d))}
            << ConfigWrite::Outcome::NotKept << QStringLiteral("the value of VennP2P/StrRememberUser");
        QTest::newRow("the last of a key's changes counts")
            << FileOf(100)
            << ConfigWrite::Changes{ConfigWrite::Set(QStringLiteral("Logs/AlarmLogSaveTime"), 30),
                                    ConfigWrite::Remove(QStringLiteral("Logs/AlarmLogSaveTime"))}
            << ConfigWrite::Outcome::Written << QString();
        QTest::newRow("a folder where the file belongs") << QByteArray() << fourBytes << ConfigWrite::Outcome::NotAFile
                                                         << QStringLiteral("Config.ini is not a regular file");
    }
    void writtenOrRefused()
    {
        QFETCH(QByteArray, before);
        QFETCH(ConfigWrite::Changes, changes);
        QFETCH(ConfigWrite::Outcome, outcome);
        QFETCH(QString, told);
        if (before.isEmpty())
            QVERIFY(QDir().mkpath(m_path));
        else
            QVERIFY(WriteAll(m_path, before));

        // The check beforehand says the same and writes nothing.
        QCOMPARE(ConfigWrite::Check(m_path, changes).outcome, outcome);
        QCOMPARE(ReadAll(m_path), before);

        const ConfigWrite::Result result = ConfigWrite::Write(m_path, changes);
        QCOMPARE(result.outcome, outcome);
        const QString reason = ConfigWrite::Reason(result);
        QVERIFY2(told.isEmpty() ? reason.isEmpty() : reason.contains(told), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(m_path + QStringLiteral(".lock")));
        if (outcome != ConfigWrite::Outcome::Written) {
            QCOMPARE(ReadAll(m_path), before);
            return;
        }
        QCOMPARE(AppStartup::JudgeConfig(m_path), AppStartup::ConfigVerdict::Read);
        QCOMPARE(Mode(m_path), 0600);
        // What the start reads: every value as given, the other keys as they were.
        QSettings read(m_path, QSettings::IniFormat);
        read.setIniCodec("UTF-8");
        QStringList changed;
        for (const ConfigWrite::Change &change : changes) {
            changed << change.key;
            if (change.remove)
                QVERIFY(!read.contains(change.key));
        }
        for (const ConfigWrite::Change &change : changes) {
            if (!change.remove && change.key != QLatin1String("Logs/AlarmLogSaveTime"))
                QCOMPARE(read.value(change.key).toString(), change.value.toString());
        }
        if (!changed.contains(QStringLiteral("About/Name")))
            QCOMPARE(read.value(QStringLiteral("About/Name")).toString(), Text("caf\xc3\xa9 \xe2\x82\xac"));
        const QByteArray fill = before.mid(before.indexOf("Fill=") + 5).trimmed();
        QCOMPARE(read.value(QStringLiteral("Spare/Fill")).toString(), QString::fromLatin1(fill));
    }

    // A missing file is made, owner-only from its first byte on.
    void aMissingFileIsMadeOwnerOnly()
    {
        const ConfigWrite::Result result =
            ConfigWrite::Write(m_path, {ConfigWrite::Set(QStringLiteral("Login/First"), QStringLiteral("true"))});
        QVERIFY(result.Written());
        QCOMPARE(ReadAll(m_path), QByteArray("[Login]\nFirst=true\n"));
        QCOMPARE(Mode(m_path), 0600);
    }

    // A file readable by others is left owner-only: it holds enciphered passwords.
    void aFileReadableByOthersIsLeftOwnerOnly()
    {
        QVERIFY(WriteAll(m_path, FileOf(100)));
        QVERIFY(QFile::setPermissions(m_path,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        QVERIFY(ConfigWrite::Write(m_path, {ConfigWrite::Set(QStringLiteral("Login/User"), QStringLiteral("a"))})
                    .Written());
        QCOMPARE(Mode(m_path), 0600);
    }

    // The file is written, but its mode cannot be set afterwards: it is written, and said so.
    void aFileWhoseModeCannotBeSetIsStillWritten()
    {
        ConfigWrite::Result result;
        QString why;
        if (!WithoutOwnerOnlyByName(
                [&] {
                    result = ConfigWrite::Write(m_path,
                                                {ConfigWrite::Set(QStringLiteral("Login/User"), QStringLiteral("a"))});
                },
                &why))
            QSKIP(qPrintable("modes cannot be refused to a thread here: " + why));
        QCOMPARE(int(result.outcome), int(ConfigWrite::Outcome::Written));
        QVERIFY(!result.ownerOnly);
        QCOMPARE(ConfigWrite::Reason(result), QString());
        QSettings read(m_path, QSettings::IniFormat);
        QCOMPARE(read.value(QStringLiteral("Login/User")).toString(), QStringLiteral("a"));
    }

    // No temporary folder can be made (TMPDIR names a file): the file cannot be judged beforehand,
    // and the write is refused.
    void aWriteThatCannotBeJudgedIsRefused()
    {
        const QByteArray before = FileOf(100);
        QVERIFY(WriteAll(m_path, before));
        const QString notAFolder = m_dir.filePath(QStringLiteral("not-a-folder"));
        QVERIFY(WriteAll(notAFolder, "x"));
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.toUtf8());
        const ConfigWrite::Changes changes{ConfigWrite::Set(QStringLiteral("Login/User"), QStringLiteral("a"))};
        const ConfigWrite::Result checked = ConfigWrite::Check(m_path, changes);
        const ConfigWrite::Result written = ConfigWrite::Write(m_path, changes);
        if (tmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
        QCOMPARE(checked.outcome, ConfigWrite::Outcome::CannotJudge);
        QCOMPARE(written.outcome, ConfigWrite::Outcome::CannotJudge);
        QVERIFY2(ConfigWrite::Reason(written).contains(QStringLiteral("could not be checked before it was written")),
                 qPrintable(ConfigWrite::Reason(written)));
        QCOMPARE(ReadAll(m_path), before);
    }
};

QTEST_MAIN(TestConfigWrite)
#include "TestConfigWrite.moc"
