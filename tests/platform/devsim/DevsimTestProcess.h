#pragma once
// Starts bin/devsim from a catalogue written by the test, on free loopback ports.
// Devices are given as <device .../> attribute text without port; ports are assigned.
#include "platform/devsim/client/DevsimClient.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVector>

class DevsimTestProcess
{
public:
    ~DevsimTestProcess() { stop(); }

    // Each entry: attributes of one <device>, e.g. "name=\"a\" family=\"Pelmark\" channels=\"2\"".
    // `extra` is further catalogue elements, such as the cloud accounts.
    // The ports are found free and let go before the simulator binds them, so another program may
    // take one in between: the simulator then stops, and the start is tried again on fresh ports.
    bool start(const QStringList &devices, const QByteArray &extra = QByteArray())
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (startOnce(devices, extra))
                return true;
            stop();
        }
        return false;
    }

    // After stop(): the same catalogue on the same device ports again, as a restarted simulator.
    bool restart()
    {
        stop();
        return launch();
    }

private:
    bool startOnce(const QStringList &devices, const QByteArray &extra)
    {
        QVector<QTcpServer *> holders;
        const auto release = qScopeGuard([&holders] { qDeleteAll(holders); });
        for (int i = 0; i < devices.size(); ++i) {
            holders.append(new QTcpServer);
            if (!holders.last()->listen(QHostAddress::LocalHost, 0))
                return false;
        }
        QByteArray xml = "<devsim>\n";
        ports.clear();
        for (int i = 0; i < devices.size(); ++i) {
            ports.append(holders.at(i)->serverPort());
            xml += QStringLiteral("  <device %1 port=\"%2\"/>\n").arg(devices.at(i)).arg(ports.last()).toUtf8();
        }
        xml += extra;
        xml += "</devsim>\n";
        qDeleteAll(holders);
        holders.clear();
        const QString path = dir.filePath(QStringLiteral("catalogue.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return false;
        f.close();
        process.setProgram(QStringLiteral(KORVEL_TREE "/bin/devsim"));
        process.setArguments({QStringLiteral("--catalogue"), path, QStringLiteral("--service"), QStringLiteral("0"),
                              QStringLiteral("--exit-with-parent")});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return launch();
    }

    bool launch()
    {
        process.start();
        if (!process.waitForStarted(30000))
            return false;
        // The first line names the service port.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(60000))
                return false;
        const QByteArray line = process.readLine().trimmed();
        const int at = line.indexOf("service=");
        if (!line.startsWith("devsim ready") || at < 0)
            return false;
        servicePort = line.mid(at + 8).split(' ').first().toInt();
        return servicePort > 0;
    }

public:
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    // The open sessions of the device `name` as the service port lists them; -1 when it cannot say.
    int sessions(const QString &name) const
    {
        std::string text;
        if (devsim::DevsimClient::controlOnce("list", &text, servicePort) != 0)
            return -1;
        for (const QString &line : QString::fromStdString(text).split(QStringLiteral("; "))) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 4 && words.at(0) == name)
                return words.at(3).toInt();
        }
        return -1;
    }

    QTemporaryDir dir;
    QProcess process;
    QVector<int> ports;
    int servicePort = 0;
};
