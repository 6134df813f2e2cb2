// Vantorix: the record program's stand-in. Started as "Vantorix <user> TimeRecord|NoTimeRecord",
// it takes the record program's commands on 127.0.0.1 (port 9800, or VANTORIX_PORT) and records
// by the plan of the data directory (VANTORIX_DATA, else "../Organization" beside the program).
// VANTORIX_CLOCK names a file holding the seconds since 1970 the plan is read at (tests); after each
// reading the program writes "<seconds> <open recordings>" into that file's name + ".seen".
#include "sdkhost/CSdkManager.h"
#include "vantorix/VantorixScheduler.h"
#include "vantorix/VantorixServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {
QString g_clockFile;

int64_t ClockFromFile()
{
    QFile file(g_clockFile);
    bool ok = false;
    int64_t when = 0;
    if (file.open(QIODevice::ReadOnly))
        when = file.readAll().trimmed().toLongLong(&ok);
    return ok ? when : QDateTime::currentSecsSinceEpoch();
}

void Tick(VantorixScheduler &scheduler)
{
    const int64_t when = scheduler.Tick();
    if (g_clockFile.isEmpty())
        return;
    // Written whole and renamed, so a reader never sees half of it.
    const QString seen = g_clockFile + QStringLiteral(".seen");
    QFile file(seen + QStringLiteral(".new"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QByteArray::number(qint64(when)) + ' ' + QByteArray::number(scheduler.OpenRecordings()));
        file.close();
        QFile::remove(seen);
        QFile::rename(file.fileName(), seen);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The record program never outlives the client that started it here.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "Vantorix: <user> TimeRecord|NoTimeRecord\n");
        return 2;
    }
    const bool recording = args.at(2) == QLatin1String("TimeRecord");
    bool ok = false;
    int port = qEnvironmentVariableIntValue("VANTORIX_PORT", &ok);
    if (!ok || port <= 0 || port > 65535)
        port = 9800;
    VantorixServer server(recording, VantorixServer::ParseBehaviour(qEnvironmentVariable("VANTORIX_BEHAVIOUR")));
    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "Vantorix: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }

    QString dataDir = qEnvironmentVariable("VANTORIX_DATA");
    if (dataDir.isEmpty())
        dataDir = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Organization")).absolutePath();
    CSdkManager::GetInstance()->LoadAll();
    VantorixScheduler scheduler(dataDir);
    g_clockFile = qEnvironmentVariable("VANTORIX_CLOCK");
    if (!g_clockFile.isEmpty())
        scheduler.SetClock(&ClockFromFile);
    scheduler.SetRecording(recording);
    // Queued: the answer leaves before the devices are logged in.
    QObject::connect(
        &server, &VantorixServer::restartRequested, &app, [&scheduler] { scheduler.Reload(); }, Qt::QueuedConnection);
    QObject::connect(
        &server, &VantorixServer::recordingChanged, &app,
        [&scheduler](bool on) {
            scheduler.SetRecording(on);
            Tick(scheduler);
        },
        Qt::QueuedConnection);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&scheduler] { Tick(scheduler); });
    const int tickMs = qEnvironmentVariableIntValue("VANTORIX_TICK_MS", &ok);
    tick.start(ok && tickMs > 0 ? tickMs : 1000);
    Tick(scheduler);

    QObject::connect(&server, &VantorixServer::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    std::printf("Vantorix ready user=%s port=%d\n", qPrintable(args.at(1)), port);
    std::fflush(stdout);
    const int result = app.exec();
    // Every file is closed before the program ends.
    tick.stop();
    scheduler.SetRecording(false);
    return result;
}
