/*
 * Serves one client connection of one device. It takes ownership of the connection and allows
 * every request except ping and login only after a successful login. It keeps the client's media
 * streams keyed by stream id. onRequest dispatches by message type to helpers that fill the reply
 * fields and return a status. It always replies, except for held talk opens, and then starts
 * streams added during that request, so the reply precedes the first frame. Talk opens held while
 * the device holds talk are answered later by answerHeldTalkOpens. On logout or close, every
 * stream is retired to the device and deleted.
 */
#include "platform/devsim/DevsimSession.h"

#include "platform/devsim/DevsimConnection.h"
#include "platform/devsim/DevsimDevice.h"
#include "platform/devsim/DevsimMediaStream.h"
#include "platform/devsim/DevsimTalkLog.h"
#include "platform/devsim/client/DevsimProtocol.h"

#include <QDateTime>
#include <QTimer>
#include <utility>

using namespace devsim;

// Session numbers are shared by all devices, start at 1 and grow by one on each successful login.
int DevsimSession::s_nextSession = 1;

namespace {

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

DevsimSession::DevsimSession(DevsimDevice *device, DevsimConnection *conn, QObject *parent)
    : QObject(parent), m_device(device), m_conn(conn)
{
    // Reparenting makes the connection die with the session.
    m_conn->setParent(this);
    connect(m_conn, &DevsimConnection::request, this, &DevsimSession::onRequest);
    connect(m_conn, &DevsimConnection::closed, this, &DevsimSession::onClosed);
}

DevsimSession::~DevsimSession() = default;

void DevsimSession::onClosed()
{
    // m_finished makes a second closed signal harmless, so streams are closed and finished is
    // emitted once.
    if (m_finished)
        return;
    m_finished = true;
    closeAll();
    emit finished();
}

QList<const DevsimMediaStream *> DevsimSession::streams() const
{
    QList<const DevsimMediaStream *> out;
    for (const DevsimMediaStream *m : m_streams)
        out.append(m);
    return out;
}

void DevsimSession::drop()
{
    m_conn->abort();
}

void DevsimSession::sendAlarm(int kind, int index, int state)
{
    // Alarms reach only sessions that are logged in and not finished.
    if (!m_loggedIn || m_finished)
        return;
    m_conn->event(EvAlarm, DevsimFields().add("kind", kind).add("index", index).add("state", state).add("time", now()));
}

void DevsimSession::answerHeldTalkOpens()
{
    // The list is emptied before replaying, so a talk open that is still held is appended to a
    // fresh list rather than the one being iterated. Empty fields are enough because openTalk
    // reads none.
    const QVector<uint32_t> held = std::exchange(m_heldTalkOpens, {});
    for (const uint32_t seq : held)
        onRequest(MsgTalkOpen, seq, DevsimFields());
}

void DevsimSession::onRequest(uint16_t type, uint32_t seq, const DevsimFields &f)
{
    // A held talk open gets no reply now; its sequence number waits. Before login, a talk open is
    // answered StNotLoggedIn instead.
    if (type == MsgTalkOpen && m_loggedIn && m_device->talkHeld()) {
        m_heldTalkOpens.append(seq);
        return;
    }
    DevsimFields out;
    int st = StOk;
    if (type == MsgPing) {
        out.add("time", now());
    } else if (type == MsgLogin) {
        // Login is accepted at any time, including on a session that is already logged in.
        st = login(f, &out);
    } else if (!m_loggedIn) {
        st = StNotLoggedIn;
    } else {
        switch (type) {
        case MsgLogout:
            // Logout keeps the connection but closes all streams, and later requests need a new
            // login.
            m_loggedIn = false;
            closeAll();
            break;
        case MsgStreamOpen: st = openLive(f, &out); break;
        case MsgRecordSearch: st = searchRecords(f, &out); break;
        case MsgPlayFile:
        case MsgPlayTime:
        case MsgDownload: st = openRecorded(type, f, &out); break;
        case MsgPlayControl: st = playControl(f, &out); break;
        case MsgTalkOpen: st = openTalk(&out); break;
        case MsgTalkSend: st = hearTalk(f); break;
        case MsgStreamClose:
        case MsgPlayStop:
        case MsgTalkClose: st = closeStream(f); break;
        default:
            // A device's own family answers first; the PTZ and configuration blocks serve every device.
            st = m_device->familyServing() ? m_device->familyServing()->request(type, f, &out) : StBadRequest;
            if (st == StBadRequest) {
                const int config = m_device->config().serve(type, f, &out);
                if (config >= 0)
                    st = config;
            }
            break;
        }
    }
    m_conn->reply(type, seq, st, out);
    // Media starts after the reply, so the client knows the stream before its first frame.
    for (DevsimMediaStream *m : qAsConst(m_streams))
        if (m->property("pending").toBool()) {
            m->setProperty("pending", false);
            m->start();
        }
}

int DevsimSession::login(const DevsimFields &f, DevsimFields *out)
{
    const DevsimDeviceSpec &d = m_device->spec();
    // Checks run in a fixed order: missing fields, then user, then lock, then password. A wrong
    // user on a locked device therefore gets StUnknownUser.
    if (!f.has("user") || !f.has("password"))
        return StBadRequest;
    if (QString::fromStdString(f.value("user")) != d.user)
        return StUnknownUser;
    if (d.locked)
        return StLocked;
    if (QString::fromStdString(f.value("password")) != d.password)
        return StWrongPassword;
    m_loggedIn = true;
    out->add("session", s_nextSession++)
        .add("name", d.name.toStdString())
        .add("family", d.family.toStdString())
        .add("kind", d.kind.toStdString())
        .add("channels", d.channels)
        .add("alarmIn", d.alarmIn)
        .add("alarmOut", d.alarmOut)
        .add("serial", d.serial.toStdString())
        .add("mac", d.mac.toStdString());
    return StOk;
}

void DevsimSession::addStream(DevsimMediaStream *m)
{
    m->setProperty("pending", true);
    m_streams.insert(m->id(), m);
}

void DevsimSession::describe(const DevsimMediaStream *m, DevsimFields *out)
{
    out->add("stream", m->id());
}

int DevsimSession::openLive(const DevsimFields &f, DevsimFields *out)
{
    const int channel = int(f.number("channel", -1));
    const bool sub = f.number("sub", 0) != 0;
    // Valid channels are 0 to channels-1; a missing channel reads as -1 and gets StNoChannel.
    if (channel < 0 || channel >= m_device->spec().channels)
        return StNoChannel;
    // The limit counts live, recorded and talk streams of this session together.
    if (m_streams.size() >= kMaxStreams)
        return StBusy;
    QString error;
    auto loop = m_device->loop(channel, sub, &error);
    if (!loop) {
        qWarning("devsim: %s", qPrintable(error));
        return StBusy;
    }
    auto *m = new DevsimMediaStream(DevsimMediaStream::Live, m_device->nextStreamId(), channel, sub, loop, {}, m_conn,
                                    0, 0, this);
    DevsimDevice *device = m_device;
    // The check reads the device's stall state each time it runs, so a later stall command affects
    // streams already open.
    m->setStallCheck([device](int ch) { return device->isStalled(ch); });
    m->setSendStamp(device->spec().sendStamp);
    addStream(m);
    describe(m, out);
    out->add("codec", std::string(loop->isH265() ? "h265" : "h264"))
        .add("width", loop->width())
        .add("height", loop->height())
        .add("fps", loop->fps());
    return StOk;
}

int DevsimSession::searchRecords(const DevsimFields &f, DevsimFields *out)
{
    const int channel = int(f.number("channel", -1));
    if (channel < 0 || channel >= m_device->spec().channels)
        return StNoChannel;
    if (!f.has("start") || !f.has("end"))
        return StBadRequest;
    // max defaults to 10000 and is clamped to 0..10000; a negative value gives no results.
    const int max = int(qBound<qint64>(0, f.number("max", 10000), 10000));
    const QVector<DevsimRecording> recs = m_device->calendar().search(
        channel, int(f.number("type", 255)), f.number("start"), f.number("end"), m_device->config().clockNow(), max);
    QString error;
    // The main-stream loop is fetched only when something was found. If it cannot be had, every
    // size is 0.
    auto loop = recs.isEmpty() ? nullptr : m_device->loop(channel, false, &error);
    out->add("count", recs.size());
    for (const DevsimRecording &r : recs) {
        // The size is estimated from the loop. For example, 10 s at 25 fps is 250 frames; with a
        // 100-frame loop of 2,000,000 bytes, that is 2 × 2,000,000 plus offsetOf(50).
        const qint64 frames = (r.end - r.start) * m_device->spec().fps;
        const qint64 size =
            loop ? frames / loop->count() * loop->loopBytes() + loop->offsetOf(int(frames % loop->count())) : 0;
        out->add("record",
                 QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(r.file)
                     .arg(r.channel)
                     .arg(r.start)
                     .arg(r.end)
                     .arg(r.type)
                     .arg(size)
                     .toStdString());
    }
    return StOk;
}

int DevsimSession::openRecorded(uint16_t type, const DevsimFields &f, DevsimFields *out)
{
    QVector<DevsimRecording> recs;
    int channel = 0;
    qint64 clipStart = 0, clipEnd = 0;
    // A file name selects one recording. Otherwise a time range on a channel selects every
    // recording of any type (255) in it. MsgPlayFile requires a file name.
    if (f.has("file")) {
        DevsimRecording r;
        if (!m_device->calendar().find(QString::fromStdString(f.value("file")), m_device->config().clockNow(), &r))
            return StNoRecord;
        recs.append(r);
        channel = r.channel;
    } else {
        if (type == MsgPlayFile)
            return StBadRequest;
        channel = int(f.number("channel", -1));
        if (channel < 0 || channel >= m_device->spec().channels)
            return StNoChannel;
        clipStart = f.number("start");
        clipEnd = f.number("end");
        // An empty or reversed range is refused.
        if (clipEnd <= clipStart)
            return StBadRequest;
        recs = m_device->calendar().search(channel, 255, clipStart, clipEnd, m_device->config().clockNow(), 10000);
    }
    // The stream limit is checked after the lookup, so a missing record or bad channel is reported
    // first.
    if (m_streams.size() >= kMaxStreams)
        return StBusy;
    QString error;
    auto loop = recs.isEmpty() ? nullptr : m_device->loop(channel, false, &error);
    if (!loop)
        return StNoRecord;
    const auto mode = type == MsgDownload ? DevsimMediaStream::Download : DevsimMediaStream::Playback;
    auto *m = new DevsimMediaStream(mode, m_device->nextStreamId(), channel, false, loop, recs, m_conn, clipStart,
                                    clipEnd, this);
    // A stream with no bytes to send is deleted at once and never added.
    if (m->totalBytes() == 0) {
        delete m;
        return StNoRecord;
    }
    DevsimDevice *device = m_device;
    m->setStallCheck([device](int ch) { return device->isStalled(ch); });
    m->setRecordAudio(m_device->spec().recordAudio);
    addStream(m);
    describe(m, out);
    out->add("codec", std::string(loop->isH265() ? "h265" : "h264"))
        .add("width", loop->width())
        .add("height", loop->height())
        .add("fps", loop->fps())
        .add("start", m->firstTime())
        .add("end", m->lastTime())
        .add("size", m->totalBytes());
    return StOk;
}

int DevsimSession::playControl(const DevsimFields &f, DevsimFields *out)
{
    DevsimMediaStream *m = m_streams.value(int32_t(f.number("stream")));
    // Only playback streams take controls; live, download and talk ids answer StNoStream.
    if (!m || m->mode() != DevsimMediaStream::Playback)
        return StNoStream;
    const QString op = QString::fromStdString(f.value("op"));
    // An empty operation reads the current speed without changing it, so pause, resume and seek
    // still report the speed.
    int speed = m->changeSpeed(QString());
    if (op == QLatin1String("pause"))
        m->setPaused(true);
    else if (op == QLatin1String("resume"))
        m->setPaused(false);
    else if (op == QLatin1String("seek"))
        m->seekPerMille(int(f.number("value")));
    else if (op == QLatin1String("faster") || op == QLatin1String("slower") || op == QLatin1String("normal"))
        speed = m->changeSpeed(op);
    else
        return StBadRequest;
    out->add("speed", speed);
    return StOk;
}

int DevsimSession::openTalk(DevsimFields *out)
{
    if (m_streams.size() >= kMaxStreams)
        return StBusy;
    auto *m = new DevsimMediaStream(DevsimMediaStream::Talk, m_device->nextStreamId(), 0, false, nullptr, {}, m_conn, 0,
                                    0, this);
    addStream(m);
    describe(m, out);
    return StOk;
}

int DevsimSession::hearTalk(const DevsimFields &f)
{
    const int32_t id = int32_t(f.number("stream"));
    const DevsimMediaStream *m = m_streams.value(id);
    // Data may be sent only on this session's talk streams. The hex text is decoded and the status
    // comes from the talk log.
    if (!m || m->mode() != DevsimMediaStream::Talk)
        return StNoStream;
    return DevsimTalkLog::hear(m_device->spec().name, id,
                               QByteArray::fromHex(QByteArray::fromStdString(f.value("data"))));
}

int DevsimSession::closeStream(const DevsimFields &f)
{
    // take removes the id first. One handler serves stream close, play stop and talk close,
    // whatever the stream's mode.
    DevsimMediaStream *m = m_streams.take(int32_t(f.number("stream")));
    if (!m)
        return StNoStream;
    m_device->retireStream(*m);
    delete m;
    return StOk;
}

void DevsimSession::closeAll()
{
    // Each stream is retired to the device before it is deleted. The map is cleared after the loop
    // so iteration never sees a changed map.
    for (DevsimMediaStream *m : qAsConst(m_streams)) {
        m_device->retireStream(*m);
        delete m;
    }
    m_streams.clear();
}
