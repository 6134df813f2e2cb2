#pragma once
// A short loop of encoded pictures (two seconds, a key frame every second), encoded
// once and replayed with fresh time stamps, so that many channels cost little CPU.
// The pictures are the cheap test pattern, or camera-like content at a camera's bit rate.
#include <QByteArray>
#include <QString>
#include <QVector>

class DevsimEncodedLoop
{
public:
    struct Packet
    {
        QByteArray data;
        bool key = false;
    };

    struct Source
    {
        QString codec = QStringLiteral("h264"); // or "h265"
        int width = 704, height = 576, fps = 25;
        QString content = QStringLiteral("pattern"); // or "camera"
        int bitrateKbps = 0;                         // 0: the encoder's own choice
    };

    // False with a message when no encoder works.
    bool encode(const Source &source, int port, int channel, bool sub, QString *error);

    const QVector<Packet> &packets() const { return m_packets; }
    int count() const { return m_packets.size(); }
    // Bytes of packets [0, index).
    qint64 offsetOf(int index) const { return m_offsets.at(index); }
    qint64 loopBytes() const { return m_offsets.isEmpty() ? 0 : m_offsets.last(); }
    // The latest key frame at or before index.
    int keyAtOrBefore(int index) const;
    bool isH265() const { return m_h265; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int fps() const { return m_fps; }

    static constexpr int kLoopSeconds = 2;

private:
    QVector<Packet> m_packets;
    QVector<qint64> m_offsets;
    bool m_h265 = false;
    int m_width = 0, m_height = 0, m_fps = 25;
};
