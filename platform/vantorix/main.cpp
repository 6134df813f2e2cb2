// Vantorix: the record program's stand-in. Started as "Vantorix <user> TimeRecord|NoTimeRecord",
// it takes the record program's commands on 127.0.0.1 (port 9800, or VANTORIX_PORT).
#include "platform/vantorix/VantorixServer.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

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
    QObject::connect(&server, &VantorixServer::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    std::printf("Vantorix ready user=%s port=%d\n", qPrintable(args.at(1)), port);
    std::fflush(stdout);
    return app.exec();
}
