// Cost of the simulator: encoding the loops of a 64-channel recorder at D1 and
// serving all 64 main streams at 25 fps to one client.
#include "platform/devsim/client/DevsimClient.h"
#include "tests/platform/devsim/DevsimTestProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <unistd.h>

using namespace devsim;

namespace {

// utime + stime of a process, in seconds.
double cpuSeconds(qint64 pid)
{
    // Returns 0 when the stat file cannot be opened, so the CPU figures printed below would then
    // come out as differences of zeros.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The command name sits in parentheses and may itself contain spaces or ')'. The split
    // therefore starts two characters past the last ')', skipping it and the space after it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Fields after the command: state is index 0, utime 11, stime 12.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int channels = 64;
    const QString codec = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("h264");
    DevsimTestProcess sim;
    if (!sim.start({QStringLiteral("name=\"nvr\" family=\"Pelmark\" kind=\"NVR\" channels=\"%1\" codec=\"%2\"")
                        .arg(channels)
                        .arg(codec)})) {
        std::fprintf(stderr, "cannot start devsim\n");
        return 1;
    }
    DevsimClient c;
    // Ten minutes per call, since opening the streams is reported below as encoding 64 loops.
    c.setTimeout(600000);
    if (c.connect("127.0.0.1", sim.ports.at(0)) != StOk || c.login("admin", "admin") != StOk) {
        std::fprintf(stderr, "cannot log in\n");
        return 1;
    }
    // These are atomic because they grow while the main thread sleeps, so frames reach the
    // callback from some other thread.
    std::atomic<qint64> frames{0}, bytes{0};
    auto cb = [&](const DevsimFrame &f) {
        ++frames;
        bytes += qint64(f.size);
    };
    QElapsedTimer t;
    t.start();
    // CPU is sampled before the opens, after them and after the serving window, so each phase gets
    // its own difference.
    const double cpu0 = cpuSeconds(sim.process.processId());
    for (int ch = 0; ch < channels; ++ch)
        if (c.openStream(ch, false, cb) != StOk) {
            std::fprintf(stderr, "stream %d refused\n", ch);
            return 1;
        }
    const double openSeconds = t.elapsed() / 1000.0;
    const double cpu1 = cpuSeconds(sim.process.processId());
    // Cleared so that only frames delivered in the five-second window are counted, not those that
    // arrived during the opens.
    frames = 0;
    bytes = 0;
    const int seconds = 5;
    QThread::sleep(seconds);
    const double cpu2 = cpuSeconds(sim.process.processId());
    std::printf("devsim %d channels %s D1 25 fps\n", channels, qPrintable(codec));
    std::printf("  open 64 streams (encodes 64 loops of 2 s): %.2f s wall, %.2f s CPU\n", openSeconds, cpu1 - cpu0);
    // With 64 channels at 25 fps the expected rate is 1600 frames/s. A CPU time of 2.5 s over the
    // 5 s window prints as 50 %.
    std::printf("  serving: %.1f frames/s (expected %d), %.2f MB/s, devsim CPU %.1f %% of one core\n",
                double(frames) / seconds, channels * 25, double(bytes) / seconds / 1e6,
                100.0 * (cpu2 - cpu1) / seconds);
    c.close();
    return 0;
}
