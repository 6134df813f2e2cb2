/*
 * Runs the simulator's service port on the loopback interface and owns every simulated device
 * built from the catalogue. start binds the port first, then creates the cloud service with a
 * lookup callback into the device list, then builds and starts each device in catalogue order.
 * Each accepted socket becomes a DevsimConnection, and onRequest answers its requests by message
 * type. Control commands go through execute, which tries the built-in verbs, then the cloud
 * service, then the per-device verbs and last the device's configuration block. A quit command is
 * answered and flushed before quitRequested is emitted.
 */
#include "platform/devsim/DevsimServer.h"

#include "platform/devsim/DevsimConnection.h"
#include "platform/devsim/DevsimDevice.h"
#include "platform/devsim/DevsimMediaStream.h"
#include "platform/devsim/DevsimTalkLog.h"
#include "platform/devsim/client/DevsimProtocol.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QTimer>

using namespace devsim;

// Only wires up accepted connections; nothing listens until start succeeds.
DevsimServer::DevsimServer(QObject *parent) : QObject(parent)
{
    connect(&m_service, &QTcpServer::newConnection, this, &DevsimServer::onNewConnection);
}

DevsimServer::~DevsimServer()
{
    // Devices are held as raw pointers and deleted here. Connections are QObject children of the
    // server, so Qt releases any that are still open.
    qDeleteAll(m_devices);
}

bool DevsimServer::start(const DevsimCatalogue &catalogue, int servicePort, QString *error)
{
    // With -1 the catalogue's port is used. With 0, listen lets the system pick a free port, and
    // the bound port is read back through serverPort().
    const int port = servicePort < 0 ? catalogue.servicePort() : servicePort;
    // A failed bind returns before m_cloud exists, so MsgCloud requests then answer StBadRequest.
    if (!m_service.listen(QHostAddress::LocalHost, quint16(port))) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_service.errorString());
        return false;
    }
    // The callback reads m_devices each time it runs, so it also sees devices appended after this
    // point.
    m_cloud = std::make_unique<DevsimCloudService>(
        catalogue.cloudAccounts(),
        [this](const QString &id, QString *address, int *port) { return locateCloudDevice(id, address, port); });
    for (const DevsimDeviceSpec &spec : catalogue.devices()) {
        // Compared with the port actually bound, so when 0 was passed, a clash depends on which
        // port the system chose.
        if (spec.port == m_service.serverPort()) {
            *error = QStringLiteral("device '%1' uses the service port").arg(spec.name);
            return false;
        }
        // The device is appended before it starts, so one whose start fails is still deleted by
        // the destructor. Devices started earlier keep running, and later ones are never built.
        auto *d = new DevsimDevice(spec);
        m_devices.append(d);
        if (!d->start(error))
            return false;
    }
    return true;
}

void DevsimServer::onNewConnection()
{
    // Drains every pending socket, because one newConnection signal can stand for several
    // connections.
    while (QTcpSocket *socket = m_service.nextPendingConnection()) {
        auto *conn = new DevsimConnection(socket, this);
        connect(conn, &DevsimConnection::request, this,
                [this, conn](uint16_t type, uint32_t seq, const DevsimFields &f) { onRequest(conn, type, seq, f); });
        // deleteLater avoids deleting the connection inside its own closed emission.
        connect(conn, &DevsimConnection::closed, conn, &QObject::deleteLater);
    }
}

void DevsimServer::onRequest(DevsimConnection *conn, uint16_t type, uint32_t seq, const DevsimFields &f)
{
    DevsimFields out;
    int st = StOk;
    // Any type not listed falls to the default branch and gets StBadRequest with no fields.
    switch (type) {
    case MsgPing: out.add("time", QDateTime::currentSecsSinceEpoch()); break;
    case MsgLanSearch: {
        const QString family = QString::fromStdString(f.value("family"));
        QVector<DevsimDevice *> hits;
        for (DevsimDevice *d : qAsConst(m_devices)) {
            const DevsimDeviceSpec &s = d->spec();
            // An empty family lists every searchable device; otherwise the family is compared
            // case-insensitively.
            if (s.searchable && (family.isEmpty() || family.compare(s.family, Qt::CaseInsensitive) == 0))
                hits.append(d);
        }
        // count comes before the entries, so a client knows how many device fields follow.
        out.add("count", hits.size());
        for (DevsimDevice *d : qAsConst(hits)) {
            const DevsimDeviceSpec &s = d->spec();
            // Eight pipe-separated fields: name, family, address, the port from networkPort()
            // rather than spec.port, mac, kind, channels, serial.
            out.add("device",
                    QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                        .arg(s.name, s.family, s.address)
                        .arg(d->networkPort())
                        .arg(s.mac, s.kind)
                        .arg(s.channels)
                        .arg(s.serial)
                        .toStdString());
        }
        break;
    }
    case MsgDdnsQuery: {
        const QString id = QString::fromStdString(f.value("id"));
        // An empty id never matches. The first device whose ddns equals the id answers with its
        // spec address and port; otherwise the answer is StNotFound.
        st = StNotFound;
        for (DevsimDevice *d : qAsConst(m_devices)) {
            if (!id.isEmpty() && d->spec().ddns == id) {
                out.add("address", d->spec().address.toStdString()).add("port", d->spec().port);
                st = StOk;
                break;
            }
        }
        break;
    }
    case MsgStreamStats: {
        const QString device = QString::fromStdString(f.value("device"));
        DevsimDevice *only = device.isEmpty() ? nullptr : findDevice(device);
        // A device named by name or port that does not exist gives StNotFound and no counts.
        if (!device.isEmpty() && !only) {
            st = StNotFound;
            break;
        }
        // One answer reads the open streams and the closed ones at one moment.
        const auto line = [](const DevsimDevice *d, int channel, bool sub, int32_t id,
                             const DevsimMediaStream::LiveCounts &c) {
            return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                .arg(d->spec().name)
                .arg(channel)
                .arg(sub ? 1 : 0)
                .arg(id)
                .arg(c.sent)
                .arg(c.skipped)
                .arg(c.stalled)
                .arg(c.late)
                .toStdString();
        };
        std::vector<std::string> open, closed;
        for (const DevsimDevice *d : qAsConst(m_devices)) {
            if (only && d != only)
                continue;
            for (const DevsimMediaStream *m : d->liveStreams())
                open.push_back(line(d, m->channel(), m->isSub(), m->id(), m->liveCounts()));
            for (auto it = d->closedLiveCounts().cbegin(); it != d->closedLiveCounts().cend(); ++it)
                closed.push_back(line(d, it.key() / 2, it.key() % 2 != 0, 0, it.value()));
        }
        // count covers open streams only; the closed entries follow all open ones.
        out.add("count", int(open.size()));
        for (const std::string &text : open)
            out.add("stream", text);
        for (const std::string &text : closed)
            out.add("closed", text);
        break;
    }
    // m_cloud is null only when start failed before it was created.
    case MsgCloud: st = m_cloud ? m_cloud->handle(f, &out) : StBadRequest; break;
    case MsgControl: {
        QString text;
        st = execute(QString::fromStdString(f.value("command")), &text);
        out.add("text", text.toStdString());
        break;
    }
    default: st = StBadRequest; break;
    }
    // The reply goes out before quit is acted on, so the client receives "bye".
    conn->reply(type, seq, st, out);
    if (type == MsgControl && f.value("command") == "quit") {
        // The reply is flushed, with a bound of 1000, before the signal, so the answer can leave
        // before the owner shuts down.
        conn->flush(1000);
        emit quitRequested();
    }
}

bool DevsimServer::locateCloudDevice(const QString &id, QString *address, int *port) const
{
    for (const DevsimDevice *d : m_devices) {
        const DevsimDeviceSpec &s = d->spec();
        const bool match =
            (!s.cloudId.isEmpty() && s.cloudId == id) || id == QStringLiteral("%1:%2").arg(s.address).arg(s.port);
        if (match) {
            *address = s.address;
            *port = s.port;
            return d->isListening();
        }
    }
    return false;
}

DevsimDevice *DevsimServer::findDevice(const QString &nameOrPort) const
{
    // The first device whose name, or whose spec port written in decimal, equals the text is
    // returned.
    for (DevsimDevice *d : m_devices)
        if (d->spec().name == nameOrPort || QString::number(d->spec().port) == nameOrPort)
            return d;
    return nullptr;
}

int DevsimServer::execute(const QString &command, QString *text)
{
    // The first word is the verb; later words of the form key=value become arguments. Words
    // without '=' or that start with '=' are ignored, and a repeated key keeps its last value.
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        *text = QStringLiteral("empty command");
        return StBadRequest;
    }
    const QString &verb = words.first();
    QHash<QString, QString> args;
    for (int i = 1; i < words.size(); ++i) {
        const int eq = words.at(i).indexOf(QLatin1Char('='));
        if (eq > 0)
            args.insert(words.at(i).left(eq), words.at(i).mid(eq + 1));
    }
    // quit only answers here; onRequest emits quitRequested after the reply, so a direct call to
    // execute stops nothing.
    if (verb == QLatin1String("quit")) {
        *text = QStringLiteral("bye");
        return StOk;
    }
    if (verb == QLatin1String("list")) {
        QStringList lines;
        for (DevsimDevice *d : qAsConst(m_devices))
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(d->spec().name)
                         .arg(d->spec().port)
                         .arg(d->stateText())
                         .arg(d->sessionCount());
        *text = lines.join(QLatin1String("; "));
        return StOk;
    }
    // Cloud verbs are tried before any device lookup and need no device argument.
    if (int status = StOk; m_cloud && m_cloud->control(verb, args, text, &status))
        return status;
    // Every remaining verb needs device=<name or port>.
    DevsimDevice *d = findDevice(args.value(QStringLiteral("device")));
    if (!d) {
        *text = QStringLiteral("unknown device");
        return StNotFound;
    }
    // A missing or non-numeric argument yields the default.
    auto number = [&](const char *key, int def) {
        bool ok = false;
        const int v = args.value(QLatin1String(key)).toInt(&ok);
        return ok ? v : def;
    };
    // state defaults to 1, so "stall device=cam" turns the stall on and state=0 turns it off.
    const bool on = number("state", 1) != 0;
    QString error;
    if (verb == QLatin1String("alarm")) {
        d->raiseAlarm(number("kind", 0), number("index", 0), number("state", 1));
    } else if (verb == QLatin1String("disconnect")) {
        d->disconnectAll();
    } else if (verb == QLatin1String("stall")) {
        // Without a channel argument, -1 is passed to setStalled.
        d->setStalled(number("channel", -1), on);
    } else if (verb == QLatin1String("offline") || verb == QLatin1String("online")) {
        if (!d->setOnline(verb == QLatin1String("online"), &error)) {
            *text = error;
            return StBusy;
        }
    } else if (verb == QLatin1String("lock")) {
        d->setLocked(on);
    } else if (verb == QLatin1String("password")) {
        // Only the key is checked, so "password=" sets an empty password.
        if (!args.contains(QStringLiteral("password"))) {
            *text = QStringLiteral("password missing");
            return StBadRequest;
        }
        d->setPassword(args.value(QStringLiteral("password")));
    } else if (verb == QLatin1String("unreachable")) {
        d->setUnreachable(on);
    } else if (verb == QLatin1String("talkhold")) {
        // The answer tells how many talk opens wait, so that a test knows one is under way.
        const int held = d->heldTalkOpens();
        d->setTalkHeld(on);
        *text = QStringLiteral("held=%1").arg(held);
        return StOk;
    } else if (verb == QLatin1String("talklog")) {
        *text = DevsimTalkLog::report(d->spec().name);
        // The report is taken before clearing, so the answer still shows the entries just cleared.
        if (number("clear", 0))
            DevsimTalkLog::clear(d->spec().name);
        return StOk;
    } else if (int status = StOk; d->config().control(verb, args, text, &status)) {
        return status;
    } else {
        *text = QStringLiteral("unknown command");
        return StBadRequest;
    }
    *text = QStringLiteral("ok");
    return StOk;
}
