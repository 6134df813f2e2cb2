#pragma once
// One stream of a session: live video (paced, from the loop), playback of recordings
// (paced by speed, pausable, seekable), download (as fast as the connection takes
// it) or talk audio.
#include "platform/devsim/DevsimEncodedLoop.h"
#include "platform/devsim/DevsimRecordCalendar.h"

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
    DevsimMediaStream(Mode mode, int32_t id, int channel, std::shared_ptr<const DevsimEncodedLoop> loop,
                      const QVector<DevsimRecording>& recordings, DevsimConnection* conn, qint64 clipStart = 0,
                      qint64 clipEnd = 0, QObject* parent = nullptr);

    void start();
    int32_t id() const { return m_id; }
    int channel() const { return m_channel; }
    Mode mode() const { return m_mode; }
    qint64 totalBytes() const;
    qint64 firstTime() const;
    qint64 lastTime() const;

    void setStallCheck(std::function<bool(int channel)> stalled) { m_stalled = std::move(stalled); }
    void setPaused(bool paused) { m_paused = paused; }
    // -4..4; returns the speed in effect.
    int changeSpeed(const QString& op);
    void seekPerMille(int value);

    static constexpr qint64 kLiveBacklog = 4 * 1024 * 1024;
    static constexpr qint64 kDownloadBacklog = 1024 * 1024;

private:
    struct Segment
    {
        qint64 start;     // seconds, recording start
        int firstFrame;   // first frame to play within the recording
        int frames;       // frames of the recording
    };

    void tick();
    void pumpDownload();
    // Sends the frame g of the playback or download; false at the end.
    bool sendRecorded();
    void sendVideo(const DevsimEncodedLoop::Packet& p, qint64 timeMs, qint64 position);
    qint64 bytesBefore(int frame) const;
    void finish();
    void sendAudio();

    Mode m_mode;
    int32_t m_id;
    int m_channel;
    std::shared_ptr<const DevsimEncodedLoop> m_loop;
    DevsimConnection* m_conn;
    QVector<Segment> m_segments;
    QTimer m_timer;
    std::function<bool(int)> m_stalled;

    int m_loopIndex = 0;
    uint32_t m_number = 0;
    bool m_needKey = false;
    bool m_paused = false;
    bool m_done = false;
    int m_speed = 0;
    double m_credit = 0;
    int m_segment = 0;   // playback position: segment and frame within it
    int m_frame = 0;
    int m_audioPhase = 0;
};
