// devsim: simulated devices on 127.0.0.1, described by a catalogue file.
#include "platform/devsim/DevsimCatalogue.h"
#include "platform/devsim/DevsimServer.h"
#include "platform/devsim/client/DevsimClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

// libx265 keeps a few buffers past encoder close; not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx265\nleak:libgst\nleak:libglib\nleak:libgobject\n";
}

namespace {

// A connected socket pair: the signal handler writes into [0] and the event loop watches [1]. Both
// stay -1 until main creates them.
int g_signalFd[2] = {-1, -1};

// One control command to a running simulator; its answer goes to stdout, a refusal to stderr.
int sendCommand(const QString &command, int port)
{
    std::string text;
    const int status = devsim::DevsimClient::controlOnce(command.toStdString(), &text, port);
    // Connection failure and timeout get their own message. Any other non-OK status prints the
    // answer text, or "refused" when the text is empty.
    if (status == devsim::StConnectFailed || status == devsim::StTimeout) {
        std::fprintf(stderr, "devsim: no simulator answers on 127.0.0.1:%d\n", port);
        return 1;
    }
    if (status != devsim::StOk) {
        std::fprintf(stderr, "devsim: %s: %s (status %d)\n", qPrintable(command),
                     text.empty() ? "refused" : text.c_str(), status);
        return 1;
    }
    if (!text.empty())
        std::printf("%s\n", text.c_str());
    return 0;
}

void onSignal(int)
{
    // Only write() is used because it is async-signal-safe; one byte wakes the notifier, and a
    // failed write is ignored.
    const char c = 1;
    (void)!::write(g_signalFd[0], &c, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated devices on 127.0.0.1"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("catalogue"), QStringLiteral("Catalogue file (XML)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("service"),
                      QStringLiteral("Service port to serve on (0: any free port); with --send, the running "
                                     "simulator's (default: KORVEL_DEVSIM_SERVICE, else 37800)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("exit-with-parent"), QStringLiteral("Exit when the starting process dies.")});
    parser.addOption({QStringLiteral("send"),
                      QStringLiteral("Send a control command to the running simulator, print its answer and "
                                     "exit (1 when refused); given again, the commands go in order. For "
                                     "example: 'alarm device=D kind=K index=I state=S' (state 1 starts, 0 ends "
                                     "the alarm), 'offline device=D' (no new connection) with 'disconnect "
                                     "device=D' (the open ones dropped), 'online device=D', 'list'. The "
                                     "commands are in PROTOCOL.md."),
                      QStringLiteral("command")});
    parser.process(app);
    // With --send the program acts only as a client: no catalogue is read and no server starts.
    // The port defaults to servicePort(), and a given --service must lie in 1..65535.
    if (parser.isSet(QStringLiteral("send"))) {
        int port = devsim::DevsimClient::servicePort();
        if (parser.isSet(QStringLiteral("service"))) {
            bool ok = false;
            port = parser.value(QStringLiteral("service")).toInt(&ok);
            if (!ok || port <= 0 || port > 65535) {
                std::fprintf(stderr, "devsim: --service %s is no port\n", qPrintable(parser.value("service")));
                return 2;
            }
        }
        // Commands run in the order given; the first failing one stops the rest, and its status 1
        // becomes the exit code.
        for (const QString &command : parser.values(QStringLiteral("send")))
            if (const int status = sendCommand(command, port))
                return status;
        return 0;
    }
    if (parser.isSet(QStringLiteral("exit-with-parent")))
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // a crashed test leaves no simulator behind
    if (!parser.isSet(QStringLiteral("catalogue"))) {
        std::fprintf(stderr, "devsim: --catalogue <file> is required\n");
        return 2;
    }

    // Only error messages from libav are logged.
    av_log_set_level(AV_LOG_ERROR);
    DevsimCatalogue catalogue;
    QString error;
    if (!catalogue.load(parser.value(QStringLiteral("catalogue")), &error)) {
        std::fprintf(stderr, "devsim: %s\n", qPrintable(error));
        return 2;
    }

    // SIGINT and SIGTERM reach the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFd) != 0)
        return 1;
    QSocketNotifier notifier(g_signalFd[1], QSocketNotifier::Read);
    // The lambda consumes the byte the handler wrote, so the notifier does not fire again for it,
    // and then leaves the event loop.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        (void)!::read(g_signalFd[1], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa
    {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A write to a peer that has closed then returns an error instead of ending the process
    // through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    int exitCode = 0;
    {
        DevsimServer server;
        // -1 when --service is not given; a value that is not a number yields 0 from toInt().
        const int service =
            parser.isSet(QStringLiteral("service")) ? parser.value(QStringLiteral("service")).toInt() : -1;
        if (!server.start(catalogue, service, &error)) {
            std::fprintf(stderr, "devsim: %s\n", qPrintable(error));
            return 1;
        }
        // Queued, so a quit raised inside a server callback takes effect once control is back in
        // the event loop.
        QObject::connect(&server, &DevsimServer::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // The ready line is flushed at once, so a process reading stdout through a pipe sees it
        // without waiting on buffering.
        std::printf("devsim ready service=%d devices=%d\n", server.servicePort(), int(catalogue.devices().size()));
        std::fflush(stdout);
        // The server lives in this block, so it is destroyed before "devsim stopped" is printed.
        exitCode = app.exec();
    }
    std::printf("devsim stopped\n");
    std::fflush(stdout);
    ::close(g_signalFd[0]);
    ::close(g_signalFd[1]);
    return exitCode;
}
