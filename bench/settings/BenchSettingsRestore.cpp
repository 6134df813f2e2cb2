// The longest the window does not answer while the settings dialog restores a backup, from the
// restore button's click until the dialog is done: a small backup, and backups of exactly 1 MiB (its
// bulk in six alarm sounds, each over what a setting holds; and in every text value, each within
// it, which would make "Config.ini" larger than the start reads), and one of 900 kB that is saved. A watchdog thread samples the GUI
// thread's answer time. Run under a display or with QT_QPA_PLATFORM=offscreen.
//   bench_settings_restore
// The last line is for scripts: settings_restore worst_ms=… over_aim=…
#include "app/AppStartup.h"
#include "app/CAlarmTypes.h"
#include "app/CAppContext.h"
#include "bench/GuiWatchdog.h"
#include "pages/settings/CSystemConfig.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {
const double kAimMs = 100;

// A backup of `size` bytes: the marker and a picture folder, then the keys sharing the rest, each
// value `unit` repeated.
QByteArray Backup(const QStringList &keys, const QByteArray &unit, qint64 size)
{
    QByteArray text("[VMS]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/restored\n");
    if (keys.isEmpty())
        return text;
    const qint64 share = (size - text.size()) / keys.size();
    for (const QString &key : keys) {
        const QByteArray line = key.section(QLatin1Char('/'), 1).toUtf8() + "=";
        const QByteArray head = "[" + key.section(QLatin1Char('/'), 0, 0).toUtf8() + "]\n" + line;
        const int units = int((share - head.size() - 1) / unit.size());
        text += head + unit.repeated(units) + "\n";
    }
    return text + QByteArray(int(qMax<qint64>(0, size - text.size())), '\n');
}

QStringList TextKeys()
{
    QStringList keys;
    for (int code = 0; code < CAlarmTypes::CODE_COUNT; ++code) {
        if (const char *key = CAlarmTypes::SoundKey(code))
            keys << QStringLiteral("Alarm/") + QLatin1String(key);
    }
    return keys << QStringLiteral("Device/Port") << QStringLiteral("Device/UserName")
                << QStringLiteral("Device/PassWord") << QStringLiteral("Storage/HandleRecordPath")
                << QStringLiteral("Storage/RemoteRecordPath") << QStringLiteral("Storage/BackupRecordPath");
}

// The worst stall of one restore, -1 when it did not end.
double Restore(GuiWatchdog &watchdog, const QString &dataDir, const QString &file, bool *saved)
{
    QFile config(dataDir + QStringLiteral("/Config.ini"));
    const QByteArray installed = "[Login]\nFirst=false\nUser=qirnu\nQuestion1=Where were you born?\nAnswer1="
        + QByteArray(64, 'A') + "\n[System]\nLanguage=English\n[P2P]\np2p=16\n";
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(installed) != installed.size())
        return -1;
    config.close();
    CAppContext::GetInstance()->ReadConfig();
    CSystemConfig dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return -1;
    CDialogSeam::Scope seam;
    CDialogSeam::answerPath(file);
    CDialogSeam::answerResult(1);
    QCoreApplication::processEvents();
    watchdog.Reset();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnRestore")), Qt::LeftButton);
    if (!QTest::qWaitFor([&dialog] { return !dialog.IsRestoring(); }, 120000))
        return -1;
    QTest::qWait(200);
    *saved = !dialog.isVisible();
    return watchdog.Worst();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("Organization"));
    QDir().mkpath(dataDir);
    CAppContext::GetInstance()->m_strDataDir = dataDir;
    CHintDialog::Times times;
    times.stayMs = times.closeMs = 50;
    CHintDialog::SetTimes(times);
    GuiWatchdog watchdog;

    const qint64 mib = AppStartup::kMaxConfigBytes;
    const struct
    {
        const char *name;
        QByteArray backup;
    } cases[] = {
        {"a small backup", Backup({}, "a", 0)},
        {"1 MiB in six alarm sounds",
         Backup({"Alarm/Alarm_Alarm", "Alarm/Alarm_Shelter", "Alarm/Alarm_Lost", "Alarm/Alarm_DiskFul",
                 "Alarm/Alarm_DiskError", "Alarm/Alarm_Analyze"},
                "a", mib)},
        {"1 MiB within every value's bound", Backup(TextKeys(), "\xc3\xa9", mib)},
        {"900 kB within every value's bound", Backup(TextKeys(), "\xc3\xa9", 900000)},
    };
    double worst = 0;
    int over = 0;
    for (const auto &c : cases) {
        const QString file = dir.filePath(QStringLiteral("backup.ini"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(c.backup) != c.backup.size())
            return 1;
        out.close();
        bool saved = false;
        const double ms = Restore(watchdog, dataDir, file, &saved);
        if (ms < 0) {
            std::printf("%-34s FAILED\n", c.name);
            return 1;
        }
        std::printf("%-34s %7lld bytes, %s: window held %6.1f ms (aim under %.0f)\n", c.name,
                    static_cast<long long>(c.backup.size()), saved ? "saved" : "refused", ms, kAimMs);
        worst = qMax(worst, ms);
        over += ms >= kAimMs ? 1 : 0;
    }
    std::printf("settings_restore worst_ms=%.1f over_aim=%d\n", worst, over);
    return 0;
}
