/*
 * Turns an encoded picture loop into the frames of one session stream and writes them to the
 * connection. Live pictures fall due by an elapsed clock. Playback advances by a speed-scaled
 * credit per timer tick. Download fills the connection up to a byte backlog whenever it drains,
 * and talk sends a tone every 40 ms. Recordings become segments of frame indices into an endless
 * repetition of the loop; sendRecorded walks them in order for playback and download, and finish
 * ends either one with a stream-end event.
 */
#include "platform/devsim/DevsimMediaStream.h"

#include "g711/CG711.h"
#include "platform/devsim/DevsimConnection.h"
#include "platform/devsim/DevsimSendStamp.h"
#include "platform/devsim/client/DevsimProtocol.h"

#include <QDateTime>
#include <cmath>

using namespace devsim;

namespace {

uint8_t muLaw(int16_t sample)
{
    return CG711::LinearToMuLaw(sample);
}

} // namespace

DevsimMediaStream::DevsimMediaStream(Mode mode, int32_t id, int channel, bool sub,
                                     std::shared_ptr<const DevsimEncodedLoop> loop,
                                     const QVector<DevsimRecording> &recordings, DevsimConnection *conn,
                                     qint64 clipStart, qint64 clipEnd, QObject *parent)
    : QObject(parent), m_mode(mode), m_id(id), m_channel(channel), m_sub(sub), m_loop(std::move(loop)), m_conn(conn)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    if (m_loop) {
        const int fps = m_loop->fps();
        for (const DevsimRecording &r : recordings) {
            // Whole seconds, so playback starts on a key frame (one a second).
            const qint64 from = clipStart > r.start ? qMin(clipStart, r.end) : r.start;
            // A clip end inside the recording cuts it there, but never before from. For example, a
            // recording 3600..3660 at 25 fps with clipStart 3610 gives firstFrame 250 and frames
            // 1500, so frames is an end index, not a count.
            const qint64 to = (clipEnd > 0 && clipEnd < r.end) ? qMax(clipEnd, from) : r.end;
            // A recording wholly outside the clip gives to equal to from, and no segment.
            if (to > from)
                m_segments.append(Segment{r.start, int((from - r.start) * fps), int((to - r.start) * fps)});
        }
        // Playback opens on the first segment's first frame; m_segment already starts at 0.
        if (!m_segments.isEmpty())
            m_frame = m_segments.first().firstFrame;
    }
}

void DevsimMediaStream::start()
{
    // Live and playback send their first picture at once instead of after one timer period.
    // Download never uses m_timer; it is driven by bytesDrained and a zero-delay first pump.
    switch (m_mode) {
    case Live:
        m_clock.start();
        m_startMs = QDateTime::currentMSecsSinceEpoch();
        connect(&m_timer, &QTimer::timeout, this, &DevsimMediaStream::liveTick);
        m_timer.start(1000 / m_loop->fps());
        liveTick();
        break;
    case Playback:
        connect(&m_timer, &QTimer::timeout, this, &DevsimMediaStream::playbackTick);
        m_timer.start(1000 / m_loop->fps());
        playbackTick();
        break;
    case Download:
        connect(m_conn, &DevsimConnection::bytesDrained, this, &DevsimMediaStream::pumpDownload);
        QTimer::singleShot(0, this, &DevsimMediaStream::pumpDownload);
        break;
    case Talk:
        connect(&m_timer, &QTimer::timeout, this, &DevsimMediaStream::sendAudio);
        m_timer.start(40);
        break;
    }
}

qint64 DevsimMediaStream::bytesBefore(int frame) const
{
    const int n = m_loop->count();
    // The byte offset of a frame in the endlessly repeated loop: whole loops plus the offset
    // inside one. With 50 packets, frame 120 is two loopBytes plus offsetOf(20).
    return qint64(frame / n) * m_loop->loopBytes() + m_loop->offsetOf(frame % n);
}

qint64 DevsimMediaStream::totalBytes() const
{
    qint64 total = 0;
    for (const Segment &s : m_segments)
        total += bytesBefore(s.frames) - bytesBefore(s.firstFrame);
    return total;
}

qint64 DevsimMediaStream::firstTime() const
{
    // The time of the first played frame, in whole seconds rounded down; 0 when there are no
    // segments.
    return m_segments.isEmpty() ? 0 : m_segments.first().start + m_segments.first().firstFrame / m_loop->fps();
}

qint64 DevsimMediaStream::lastTime() const
{
    if (m_segments.isEmpty())
        return 0;
    const Segment &s = m_segments.last();
    return s.start + s.frames / m_loop->fps();
}

void DevsimMediaStream::playbackTick()
{
    if (m_done)
        return;
    // While paused or stalled no credit builds up, so nothing bursts out afterwards.
    if (m_paused || (m_stalled && m_stalled(m_channel)))
        return;
    // Speed s earns 2^s frames per tick: speed 2 sends four a tick, and speed -4 sends one every
    // 16 ticks. The fraction carries over to the next tick.
    m_credit += std::pow(2.0, m_speed);
    while (m_credit >= 1.0 && !m_done) {
        m_credit -= 1.0;
        if (!sendRecorded())
            finish();
    }
}

void DevsimMediaStream::liveTick()
{
    // Pictures fall due by the clock, as a camera takes them; timer ticks come late or
    // merge when the simulator is busy, and counting ticks would hide the pictures lost.
    // Rounded to the nearest picture, so a tick a little early sends its picture.
    const int fps = m_loop->fps();
    const qint64 due = (m_clock.elapsed() * fps + 500) / 1000 + 1;
    // At 25 fps and 1000 ms elapsed, due is 26, so pictures 0..25 are due and those below 14 are
    // late. The +1 makes the first call, at 0 ms, send picture 0.
    const qint64 lateBefore = due - qMax(1, fps / 2); // more than half a second old
    for (; m_due < due; ++m_due)
        sendLive(m_due < lateBefore);
}

void DevsimMediaStream::sendLive(bool late)
{
    const DevsimEncodedLoop::Packet &p = m_loop->packets().at(m_loopIndex);
    // The loop advances for every due picture, sent or not, so its content stays in step with the
    // clock.
    m_loopIndex = (m_loopIndex + 1) % m_loop->count();
    qint64 LiveCounts::*cause = nullptr;
    // Causes are checked in this order, so a late picture counts as late even when the channel is
    // stalled or the connection is backed up.
    if (late)
        cause = &LiveCounts::late;
    else if (m_stalled && m_stalled(m_channel))
        cause = &LiveCounts::stalled;
    else if (m_conn->bytesPending() > kLiveBacklog)
        cause = &LiveCounts::skipped;
    if (cause) {
        m_needKey = true; // the decoder restarts cleanly after the gap
        m_gapCause = cause;
        ++(m_counts.*cause);
        return;
    }
    // After a gap, delta pictures are dropped until the next key frame and charged to the gap's
    // cause.
    if (m_needKey && !p.key) {
        ++(m_counts.*m_gapCause);
        return;
    }
    m_needKey = false;
    // Stamped when it was due, as a camera stamps when it takes the picture.
    sendVideo(p, m_startMs + m_due * 1000 / m_loop->fps(), 0);
    ++m_counts.sent;
}

bool DevsimMediaStream::sendRecorded()
{
    // Steps past exhausted segments; past the last one, m_frame resets to 0 and false follows.
    while (m_segment < m_segments.size() && m_frame >= m_segments.at(m_segment).frames) {
        ++m_segment;
        m_frame = m_segment < m_segments.size() ? m_segments.at(m_segment).firstFrame : 0;
    }
    if (m_segment >= m_segments.size())
        return false;
    const Segment &s = m_segments.at(m_segment);
    const int n = m_loop->count();
    const DevsimEncodedLoop::Packet &p = m_loop->packets().at(m_frame % n);
    // Bytes from the clip's start: this segment's played bytes so far plus the played ranges of
    // all earlier segments, so the position runs from 0 to totalBytes().
    qint64 position = bytesBefore(m_frame) - bytesBefore(s.firstFrame);
    for (int i = 0; i < m_segment; ++i)
        position += bytesBefore(m_segments.at(i).frames) - bytesBefore(m_segments.at(i).firstFrame);
    const qint64 timeMs = s.start * 1000 + qint64(m_frame) * 1000 / m_loop->fps();
    sendVideo(p, timeMs, position);
    // Each picture is followed by 1/fps second of audio, which is 320 samples at 25 fps.
    if (m_recordAudio)
        sendTone(8000 / m_loop->fps(), timeMs, position);
    ++m_frame;
    return true;
}

void DevsimMediaStream::sendVideo(const DevsimEncodedLoop::Packet &p, qint64 timeMs, qint64 position)
{
    DevsimFrame f;
    f.stream = m_id;
    f.kind = KindVideo;
    f.codec = m_loop->isH265() ? CodecH265 : CodecH264;
    f.keyFrame = p.key;
    f.width = uint16_t(m_loop->width());
    f.height = uint16_t(m_loop->height());
    // The counter is shared with audio frames, so the numbers interleave across both kinds.
    f.number = m_number++;
    f.timeMs = timeMs;
    f.position = uint64_t(position);
    if (m_sendStamp && m_mode == Live)
        m_conn->frame(f, DevsimSendStamp::insert(p.data, m_loop->isH265(), DevsimSendStamp::nowUs()));
    else
        m_conn->frame(f, p.data);
}

void DevsimMediaStream::pumpDownload()
{
    // A stalled device sends nothing; it looks again a little later.
    if (!m_done && m_stalled && m_stalled(m_channel)) {
        QTimer::singleShot(50, this, &DevsimMediaStream::pumpDownload);
        return;
    }
    // Keeps sending while less than a megabyte is pending, and bytesDrained calls back for more.
    // At the end, finish sets m_done, which ends the loop.
    while (!m_done && m_conn->bytesPending() < kDownloadBacklog)
        if (!sendRecorded())
            finish();
}

void DevsimMediaStream::finish()
{
    // m_done silences every tick and pump; seekPerMille clears it to resume playback.
    m_done = true;
    m_timer.stop();
    m_conn->event(EvStreamEnd, DevsimFields().add("stream", m_id).add("reason", std::string("end")));
}

int DevsimMediaStream::changeSpeed(const QString &op)
{
    // An unknown operation leaves the speed as it is and returns it.
    if (op == QLatin1String("faster"))
        m_speed = qMin(m_speed + 1, 4);
    else if (op == QLatin1String("slower"))
        m_speed = qMax(m_speed - 1, -4);
    else if (op == QLatin1String("normal"))
        m_speed = 0;
    return m_speed;
}

void DevsimMediaStream::seekPerMille(int value)
{
    if (m_segments.isEmpty() || m_mode != Playback)
        return;
    value = qBound(0, value, 1000);
    qint64 total = 0;
    for (const Segment &s : m_segments)
        total += s.frames - s.firstFrame;
    // The target counts frames across all segments: value 500 over 2000 frames is frame 1000 of
    // the clip.
    qint64 target = total * value / 1000;
    const int fps = m_loop->fps();
    for (int i = 0; i < m_segments.size(); ++i) {
        const Segment &s = m_segments.at(i);
        const qint64 len = s.frames - s.firstFrame;
        if (target < len || i == m_segments.size() - 1) {
            m_segment = i;
            // Key frames fall on whole seconds.
            m_frame = qMax(s.firstFrame, int((s.firstFrame + qMin(target, len)) / fps * fps));
            // At fps 25 with firstFrame 250, a target of 630 gives 880, rounded down to 875. At
            // the very end the target equals len, so the frame falls back to the last whole second
            // before the end: frames 1500 gives 1475.
            if (m_frame >= s.frames)
                m_frame = qMax(s.firstFrame, s.frames - 1) / fps * fps;
            break;
        }
        target -= len;
    }
    // Reopens a finished stream, and the timer restarts if finish stopped it; the speed credit is
    // kept.
    m_done = false;
    if (m_mode == Playback && !m_timer.isActive())
        m_timer.start(1000 / fps);
}

void DevsimMediaStream::sendAudio()
{
    // 40 ms at 8 kHz.
    sendTone(320, QDateTime::currentMSecsSinceEpoch(), 0);
}

void DevsimMediaStream::sendTone(int samples, qint64 timeMs, qint64 position)
{
    QByteArray data(samples, '\0');
    // The phase keeps counting across frames, so the tone runs on without a jump. A 1 kHz tone at
    // 8 kHz is eight samples a cycle, with amplitude 8000.
    for (int i = 0; i < data.size(); ++i, ++m_audioPhase)
        data[i] = char(muLaw(int16_t(8000 * std::sin(2 * M_PI * 1000 * m_audioPhase / 8000.0))));
    DevsimFrame f;
    f.stream = m_id;
    f.kind = KindAudio;
    f.codec = CodecG711u;
    // Each G.711 frame decodes on its own, so each is marked as key.
    f.keyFrame = true;
    f.number = m_number++;
    f.timeMs = timeMs;
    f.position = uint64_t(position);
    m_conn->frame(f, data);
}
