#pragma once
// One stream of a session: live video (paced, from the loop), playback of recordings
// (paced by speed, pausable, seekable), download (as fast as the connection takes
// it) or talk audio.
#include "platform/devsim/DevsimEncodedLoop.h"
#include "platform/devsim/DevsimRecordCalendar.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class DevsimConnection;

class DevsimMediaStream : public QObject
{
    Q_OBJECT
public:
    enum Mode { Live, Playback, Download, Talk };

    // Live and talk: recordings empty. Playback and download: the recordings in order,
    // played from clipStart to clipEnd (seconds; 0 = whole recordings).
    DevsimMediaStream(Mode mode, int32_t id, int channel, bool sub, std::shared_ptr<const DevsimEncodedLoop> loop,
                      const QVector<DevsimRecording> &recordings, DevsimConnection *conn, qint64 clipStart = 0,
                      qint64 clipEnd = 0, QObject *parent = nullptr);

    void start();
    int32_t id() const { return m_id; }
    int channel() const { return m_channel; }
    bool isSub() const { return m_sub; }
    Mode mode() const { return m_mode; }
    qint64 totalBytes() const;
    qint64 firstTime() const;
    qint64 lastTime() const;

    void setStallCheck(std::function<bool(int channel)> stalled) { m_stalled = std::move(stalled); }
    // Playback and download: each recorded picture is followed by its share of G.711 audio.
    void setRecordAudio(bool on) { m_recordAudio = on; }
    // Live: every picture carries the moment it is written to the connection.
    void setSendStamp(bool on) { m_sendStamp = on; }
    void setPaused(bool paused) { m_paused = paused; }
    // -4..4; returns the speed in effect.
    int changeSpeed(const QString &op);
    void seekPerMille(int value);

    // What became of the pictures of a live stream that were due by the clock: sent, or
    // not sent because the client fell behind, the stream was stalled on command, or the
    // simulator itself came too late. Pictures held back until the next key frame after
    // a gap count with the gap's cause.
    struct LiveCounts
    {
        qint64 sent = 0, skipped = 0, stalled = 0, late = 0;
    };
    const LiveCounts &liveCounts() const { return m_counts; }

    static constexpr qint64 kLiveBacklog = 4 * 1024 * 1024;
    static constexpr qint64 kDownloadBacklog = 1024 * 1024;

private:
    struct Segment
    {
        qint64 start;   // seconds, recording start
        int firstFrame; // first frame to play within the recording
        int frames;     // frames of the recording
    };

    void playbackTick();
    void liveTick();
    // One due picture of the loop; late: due too long ago to be worth sending.
    void sendLive(bool late);
    void pumpDownload();
    // Sends the frame g of the playback or download; false at the end.
    bool sendRecorded();
    void sendVideo(const DevsimEncodedLoop::Packet &p, qint64 timeMs, qint64 position);
    qint64 bytesBefore(int frame) const;
    void finish();
    void sendAudio();
    // A 1 kHz tone of `samples` at 8 kHz, G.711 mu-law, as one audio frame.
    void sendTone(int samples, qint64 timeMs, qint64 position);

    Mode m_mode;
    int32_t m_id;
    int m_channel;
    bool m_sub;
    std::shared_ptr<const DevsimEncodedLoop> m_loop;
    DevsimConnection *m_conn;
    QVector<Segment> m_segments;
    QTimer m_timer;
    std::function<bool(int)> m_stalled;

    int m_loopIndex = 0;
    uint32_t m_number = 0;
    bool m_needKey = false;
    qint64 LiveCounts::*m_gapCause = &LiveCounts::skipped;
    LiveCounts m_counts;
    QElapsedTimer m_clock;
    qint64 m_startMs = 0; // live: ms since the epoch at the start
    qint64 m_due = 0;     // live pictures handled so far
    bool m_paused = false;
    bool m_done = false;
    int m_speed = 0;
    double m_credit = 0;
    int m_segment = 0; // playback position: segment and frame within it
    int m_frame = 0;
    int m_audioPhase = 0;
    bool m_recordAudio = false;
    bool m_sendStamp = false;
};
