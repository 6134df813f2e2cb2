#include "platform/devsim/DevsimDevice.h"

#include "platform/devsim/DevsimConnection.h"
#include "platform/devsim/DevsimMediaStream.h"
#include "platform/devsim/DevsimSession.h"

#include <QHostAddress>
#include <algorithm>
#include <tuple>

DevsimDevice::DevsimDevice(const DevsimDeviceSpec &spec, QObject *parent)
    : QObject(parent), m_spec(spec), m_calendar(spec.name, spec.recordDays, spec.recordSeconds),
      m_family(DevsimFamilyServing::forFamily(spec))
{
    // An "unreachable" device still accepts connections but mutes them.
    m_unreachable = spec.state == QLatin1String("unreachable");
    connect(&m_server, &QTcpServer::newConnection, this, &DevsimDevice::onNewConnection);
}

DevsimDevice::~DevsimDevice()
{
    // Cutting the sessions' signals first keeps their finished handlers from reaching a device
    // that is being destroyed.
    for (DevsimSession *s : qAsConst(m_sessions))
        disconnect(s, nullptr, this, nullptr);
}

bool DevsimDevice::start(QString *error)
{
    // A "refuse" device never listens, so connections are refused, but start still succeeds.
    if (m_spec.state == QLatin1String("refuse"))
        return true;
    return setOnline(true, error);
}

bool DevsimDevice::setOnline(bool online, QString *error)
{
    if (isRtspCamera())
        return setRtspOnline(online, error);
    if (!online) {
        // Closing stops new connections only; sessions already open go on.
        m_server.close();
        return true;
    }
    if (m_server.isListening())
        return true;
    if (!m_server.listen(QHostAddress::LocalHost, quint16(m_spec.port))) {
        *error = QStringLiteral("device '%1': cannot listen on 127.0.0.1:%2: %3")
                     .arg(m_spec.name)
                     .arg(m_spec.port)
                     .arg(m_server.errorString());
        return false;
    }
    return true;
}

bool DevsimDevice::isRtspCamera() const
{
    return m_spec.family.compare(QLatin1String("Tamsel"), Qt::CaseInsensitive) == 0;
}

int DevsimDevice::networkPort() const
{
    // The family's port counts only when it differs from the catalogue port, that is, when a
    // family request has changed it; otherwise the network block's port is used.
    if (m_family && m_family->port() != m_spec.port)
        return m_family->port();
    return m_config.networkPort();
}

bool DevsimDevice::setRtspOnline(bool online, QString *error)
{
    if (!online) {
        m_rtsp.stop();
        return true;
    }
    if (m_rtsp.isRunning())
        return true;
    std::vector<DevsimRtspService::Mount> mounts;
    // Both mounts are channel 0: sub 0 is the main stream on /stream.sdp1 and sub 1 is the sub
    // stream on /stream.sdp2. A failed encode stops the start with the loop's own message.
    for (int sub = 0; sub < 2; ++sub) {
        auto encoded = loop(0, sub != 0, error);
        if (!encoded)
            return false;
        mounts.push_back({sub ? QStringLiteral("/stream.sdp2") : QStringLiteral("/stream.sdp1"), encoded});
    }
    if (!m_rtsp.start(m_spec.port, m_spec.user, m_spec.password, mounts, error)) {
        *error = QStringLiteral("device '%1': %2").arg(m_spec.name, *error);
        return false;
    }
    return true;
}

void DevsimDevice::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *conn = new DevsimConnection(socket);
        // Muting is decided when a connection is accepted, so a later setUnreachable changes only
        // new connections.
        conn->setMute(m_unreachable);
        auto *session = new DevsimSession(this, conn, this);
        m_sessions.insert(session);
        // deleteLater, because finished may be emitted from inside the session itself.
        connect(session, &DevsimSession::finished, this, [this, session] {
            m_sessions.remove(session);
            session->deleteLater();
        });
    }
}

void DevsimDevice::setStalled(int channel, bool stalled)
{
    // Channel -1 sets the all-channels flag; releasing it also clears every single-channel stall.
    // Stalling 2, then all, then releasing all leaves nothing stalled, but releasing 2 alone while
    // all are stalled leaves 2 stalled.
    if (channel < 0) {
        m_stallAll = stalled;
        if (!stalled)
            m_stalled.clear();
    } else if (stalled) {
        m_stalled.insert(channel);
    } else {
        m_stalled.remove(channel);
    }
}

bool DevsimDevice::isStalled(int channel) const
{
    return m_stallAll || m_stalled.contains(channel);
}

void DevsimDevice::disconnectAll()
{
    // Stopping and restarting the RTSP service drops its clients; the loops are cached, so the
    // restart does not encode again.
    if (m_rtsp.isRunning()) {
        QString error;
        m_rtsp.stop();
        setRtspOnline(true, &error);
    }
    // Iterates a copy, so the loop is unaffected if sessions leave m_sessions meanwhile.
    const QSet<DevsimSession *> sessions = m_sessions;
    for (DevsimSession *s : sessions)
        s->drop();
}

void DevsimDevice::setTalkHeld(bool held)
{
    m_talkHeld = held;
    // Holding changes nothing now; only the release answers talk opens that are waiting.
    if (held)
        return;
    const QSet<DevsimSession *> sessions = m_sessions;
    for (DevsimSession *s : sessions)
        s->answerHeldTalkOpens();
}

int DevsimDevice::heldTalkOpens() const
{
    int held = 0;
    for (const DevsimSession *s : m_sessions)
        held += s->heldTalkOpens();
    return held;
}

void DevsimDevice::raiseAlarm(int kind, int index, int state)
{
    for (DevsimSession *s : qAsConst(m_sessions))
        s->sendAlarm(kind, index, state);
}

QList<const DevsimMediaStream *> DevsimDevice::liveStreams() const
{
    QList<const DevsimMediaStream *> out;
    for (const DevsimSession *s : m_sessions)
        for (const DevsimMediaStream *m : s->streams())
            if (m->mode() == DevsimMediaStream::Live)
                out.append(m);
    // Sorted by channel, then main before sub, then stream id, since the set's own order is
    // arbitrary.
    std::sort(out.begin(), out.end(), [](const DevsimMediaStream *a, const DevsimMediaStream *b) {
        return std::make_tuple(a->channel(), a->isSub(), a->id()) < std::make_tuple(b->channel(), b->isSub(), b->id());
    });
    return out;
}

void DevsimDevice::retireStream(const DevsimMediaStream &stream)
{
    if (stream.mode() != DevsimMediaStream::Live)
        return;
    // Example key: channel 3 sub stream is 3 * 2 + 1 = 7. Counts add to whatever earlier streams
    // of that key left.
    DevsimMediaStream::LiveCounts &to = m_closedLive[stream.channel() * 2 + (stream.isSub() ? 1 : 0)];
    const DevsimMediaStream::LiveCounts &c = stream.liveCounts();
    to.sent += c.sent;
    to.skipped += c.skipped;
    to.stalled += c.stalled;
    to.late += c.late;
}

QString DevsimDevice::stateText() const
{
    // A device that is not listening reads "refuse" whether or not it is marked unreachable.
    if (!isListening())
        return QStringLiteral("refuse");
    return m_unreachable ? QStringLiteral("unreachable") : QStringLiteral("online");
}

std::shared_ptr<const DevsimEncodedLoop> DevsimDevice::loop(int channel, bool sub, QString *error)
{
    const int key = channel * 2 + (sub ? 1 : 0);
    auto it = m_loops.find(key);
    if (it != m_loops.end())
        return it.value();
    DevsimEncodedLoop::Source source;
    source.codec = sub ? m_spec.subCodec : m_spec.codec;
    source.width = sub ? m_spec.subWidth : m_spec.width;
    source.height = sub ? m_spec.subHeight : m_spec.height;
    source.fps = m_spec.fps;
    source.content = m_spec.content;
    source.bitrateKbps = sub ? m_spec.subBitrate : m_spec.bitrate;
    auto l = std::make_shared<DevsimEncodedLoop>();
    const bool ok = l->encode(source, m_spec.port, channel, sub, error);
    // A failed encode is not cached, so the next call tries again.
    if (!ok)
        return nullptr;
    m_loops.insert(key, l);
    return l;
}
