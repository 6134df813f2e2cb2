#pragma once
// A store saved over and over by a child process that is killed (SIGKILL) at random moments, as a
// crash or a power switch would end the program. The child is forked from the test, so it starts
// with the test's stores in memory and costs no program start per kill. The child alternates two
// versions of the store; after each kill the file must be one of them, whole, and the loader must
// read it. The kill moment is drawn at random over two saves' time, so kills fall before,
// inside and between the steps of a save; nothing here asserts on time.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SAVE_KILLER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAVE_KILLER_ASAN 1
#endif
#endif
#ifdef SAVE_KILLER_ASAN
#include <sanitizer/allocator_interface.h>
#endif

struct KillFigures
{
    int kills = 0;
    int duringSave = 0; // the child was inside a save when it died
    int versionA = 0;   // the file held version A after the kill
    int versionB = 0;   // ... version B
    int strayFiles = 0; // files beside the store that the saves left behind
    QString failure;    // empty when every kill left a whole version that loads
};

class SaveKiller
{
public:
    // `save(version)` writes version 0 or 1 of the store at `path` through the store's own code
    // and says whether it succeeded; `load()` reads the file as the program's start does and
    // returns what is wrong with it (empty when it is sound).
    static KillFigures Run(const QString &path, int kills, const std::function<bool(int)> &save,
                           const std::function<QString()> &load)
    {
        KillFigures figures;
        // Forking copies only the calling thread: another thread could hold a lock the child needs.
        const QStringList others = OtherThreads();
        if (!others.isEmpty()) {
            figures.failure = QStringLiteral("threads that may hold locks: ") + others.join(' ');
            return figures;
        }
        const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);

        // Both versions as the store renders them; a store that renders one state two ways
        // cannot be told whole from cut by comparing bytes.
        QElapsedTimer clock;
        clock.start();
        QByteArray versions[2];
        for (int round = 0; round < 2; ++round) {
            for (int v = 1; v >= 0; --v) {
                if (!save(v)) {
                    figures.failure = QStringLiteral("version %1 could not be saved").arg(v);
                    return figures;
                }
                const QByteArray bytes = Read(path);
                if (round == 1 && bytes != versions[v]) {
                    figures.failure = QStringLiteral("version %1 is rendered differently each time").arg(v);
                    return figures;
                }
                versions[v] = bytes;
            }
        }
        if (versions[0] == versions[1] || versions[0].isEmpty()) {
            figures.failure = QStringLiteral("the two versions are not two distinct files");
            return figures;
        }
        const qint64 saveNs = qMax<qint64>(clock.nsecsElapsed() / 4, 1000);

        auto *shared = static_cast<Shared *>(
            mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        if (shared == MAP_FAILED) {
            figures.failure = QStringLiteral("no shared page");
            return figures;
        }
        new (shared) Shared;
        std::mt19937 random(qHash(path) ^ 0x5eedu);

        for (int k = 0; k < kills && figures.failure.isEmpty(); ++k) {
            shared->inSave.store(0);
            int ready[2];
            if (pipe(ready) != 0) {
                figures.failure = QStringLiteral("no pipe");
                break;
            }
            ShrinkBeforeFork();
            const pid_t child = fork();
            if (child == 0) {
                close(ready[0]);
                for (int i = 1;; ++i) {
                    timespec from{}, to{};
                    clock_gettime(CLOCK_MONOTONIC, &from);
                    shared->inSave.store(1);
                    const bool saved = save(i % 2);
                    shared->inSave.store(0);
                    clock_gettime(CLOCK_MONOTONIC, &to);
                    if (i == 1)
                        shared->firstSaveNs.store(qint64(to.tv_sec - from.tv_sec) * 1000000000
                                                  + (to.tv_nsec - from.tv_nsec));
                    if (!saved)
                        _exit(3);
                    if (i == 1) {
                        const char one = 1;
                        if (write(ready[1], &one, 1) != 1)
                            _exit(4);
                        close(ready[1]);
                    }
                }
            }
            close(ready[1]);
            if (child < 0) {
                close(ready[0]);
                figures.failure = QStringLiteral("fork failed");
                break;
            }
            // The first save done, the kill falls anywhere over the next few.
            pollfd wait{ready[0], POLLIN, 0};
            const bool started = poll(&wait, 1, 120000) == 1;
            close(ready[0]);
            if (started) {
                // A save in the child can take longer than in the parent (its first writes copy the
                // parent's pages): the kills are spread over the longer of the two.
                const qint64 span = qMax(saveNs, shared->firstSaveNs.load());
                const qint64 ns = std::uniform_int_distribution<qint64>(0, 2 * span)(random);
                const timespec pause{time_t(ns / 1000000000), long(ns % 1000000000)};
                nanosleep(&pause, nullptr);
            }
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            if (!started || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
                figures.failure = QStringLiteral("the saving child ended by itself (status %1)").arg(status);
                break;
            }
            ++figures.kills;
            figures.duringSave += shared->inSave.load();

            const QByteArray now = Read(path);
            if (now == versions[0]) {
                ++figures.versionA;
            } else if (now == versions[1]) {
                ++figures.versionB;
            } else {
                figures.failure = QStringLiteral("kill %1 left %2 bytes that are neither version (%3 or %4 bytes)")
                                      .arg(k + 1)
                                      .arg(now.size())
                                      .arg(versions[0].size())
                                      .arg(versions[1].size());
                break;
            }
            const QString wrong = load();
            if (!wrong.isEmpty())
                figures.failure = QStringLiteral("kill %1: %2").arg(k + 1).arg(wrong);
        }
        munmap(shared, sizeof(Shared));
        const QStringList after = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : after)
            figures.strayFiles += before.contains(name) || name == QFileInfo(path).fileName() ? 0 : 1;
        std::printf("%s: %d kills, %d inside a save, version A %d, version B %d, stray files %d, %.1f s\n",
                    qPrintable(QFileInfo(path).fileName()), figures.kills, figures.duringSave, figures.versionA,
                    figures.versionB, figures.strayFiles, double(clock.elapsed()) / 1000.0);
        std::fflush(stdout);
        return figures;
    }

    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The process's threads but the first and QTest's watchdog (a plain QThread that only waits
    // on its own lock, which the child never takes).
    static QStringList OtherThreads()
    {
        QStringList names;
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
            if (task != QString::number(getpid()) && comm.open(QIODevice::ReadOnly))
                names << QString::fromUtf8(comm.readAll().trimmed());
        }
        names.removeOne(QStringLiteral("QThread"));
        return names;
    }

private:
    // AddressSanitizer holds freed memory back (up to 256 MB) to catch late uses of it; each fork
    // copies the page tables of all of it, and the kernel's share of a kill grows with them. Handed
    // back before each fork, the test stays small. Only what was freed before the fork is handed
    // back: what a save, the child or a load frees is held as before.
    static void ShrinkBeforeFork()
    {
#ifdef SAVE_KILLER_ASAN
        __sanitizer_purge_allocator();
#endif
    }

    struct Shared
    {
        std::atomic<int> inSave{0};
        std::atomic<qint64> firstSaveNs{0};
    };
};
