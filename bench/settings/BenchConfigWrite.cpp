// How long one write of "Config.ini" holds its caller (the login's, Switch User's and the cloud
// panel's run on the window's thread): the file made beside, judged, read back and put in place,
// on a small file and on one just under the 1 MiB the start reads; the settings writer's own write
// of the same change beside it, as the writers wrote before.
//   bench_config_write [--runs N]
// The last line is for scripts: config_write worst_ms=… over_aim=…
#include "app/AppStartup.h"
#include "app/ConfigWrite.h"
#include "bench/BenchArgs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const double kAimMs = 100;

// A settings file of about `size` bytes: the login's group and ten alarm sounds of three-byte characters.
QByteArray File(qint64 size)
{
    QByteArray text = "[Login]\nFirst=false\nUser=qirnu\nRemeberPW=false\nAutoLogin=false\n\n[Alarm]\n";
    const QByteArray euro("\xe2\x82\xac");
    const qint64 each = qMax<qint64>(0, (size - text.size()) / 10 - 20);
    for (int i = 0; i < 10; ++i)
        text += "Sound" + QByteArray::number(i) + "=" + euro.repeated(int(each / 3)) + "\n";
    return text;
}

// The login's change: the password remembered one run, not the next.
ConfigWrite::Changes Login(int run)
{
    const bool remember = run % 2 == 0;
    ConfigWrite::Changes changes{ConfigWrite::Set(QStringLiteral("Login/User"), QStringLiteral("qirnu"))};
    changes << (remember ? ConfigWrite::Set(QStringLiteral("Login/PW"), QStringLiteral("enciphered-password-text"))
                         : ConfigWrite::Remove(QStringLiteral("Login/PW")))
            << ConfigWrite::Set(QStringLiteral("Login/RemeberPW"), remember ? "true" : "false");
    return changes;
}

bool Reset(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchArgs::Int(app.arguments(), "--runs", 9, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    double worst = 0;
    int over = 0;
    for (const qint64 size : {qint64(2000), AppStartup::kMaxConfigBytes - 200}) {
        const QByteArray bytes = File(size);
        std::vector<double> judged, plain;
        for (int run = 0; run < runs; ++run) {
            if (!Reset(path, bytes))
                return 1;
            QElapsedTimer timer;
            timer.start();
            if (!ConfigWrite::Write(path, Login(run)).Written()) {
                std::printf("the write of %lld bytes was refused\n", static_cast<long long>(bytes.size()));
                return 1;
            }
            judged.push_back(timer.nsecsElapsed() / 1e6);
            if (!Reset(path, bytes))
                return 1;
            timer.restart();
            {
                QSettings settings(path, QSettings::IniFormat);
                settings.setIniCodec("UTF-8");
                for (const ConfigWrite::Change &change : Login(run)) {
                    if (change.remove)
                        settings.remove(change.key);
                    else
                        settings.setValue(change.key, change.value);
                }
            }
            plain.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double max = *std::max_element(judged.begin(), judged.end());
        std::printf("%8lld bytes: judged write median %6.1f ms, worst %6.1f ms (aim under %.0f); the settings "
                    "writer alone median %6.1f ms\n",
                    static_cast<long long>(bytes.size()), Median(judged), max, kAimMs, Median(plain));
        worst = qMax(worst, max);
        over += max >= kAimMs ? 1 : 0;
    }
    std::printf("config_write worst_ms=%.1f over_aim=%d\n", worst, over);
    return 0;
}
