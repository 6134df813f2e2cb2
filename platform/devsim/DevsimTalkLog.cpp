/*
 * Records, per device and per talk stream, what the simulator heard in the clients' talk frames,
 * so control commands can report and clear it. hear checks a frame's header and declared payload
 * length, then updates running totals and the latest frame's tag, length and level. report writes
 * one entry per stream in stream id order, and clear drops a device's entries. All state lives in
 * one function-local static map.
 */
#include "platform/devsim/DevsimTalkLog.h"

#include "g711/CG711.h"
#include "platform/devsim/client/DevsimProtocol.h"

#include <QMap>
#include <QStringList>
#include <cstdlib>

namespace {

// frames and bytes are running totals; tag, length and level describe only the latest frame, and
// tag stays -1 until a frame is heard.
struct Heard
{
    qint64 frames = 0;
    qint64 bytes = 0;
    int tag = -1;
    int length = 0;
    int level = 0;
};

// devsim runs its sessions on one thread: no lock.
QMap<QString, QMap<int32_t, Heard>> &log()
{
    static QMap<QString, QMap<int32_t, Heard>> heard;
    return heard;
}

int aLawSample(uint8_t code)
{
    // Decodes one G.711 A-law byte to a linear sample.
    return CG711::ALawToLinear(code);
}

int muLawSample(uint8_t code)
{
    // Decodes one G.711 mu-law byte to a linear sample.
    return CG711::MuLawToLinear(code);
}

// Mean magnitude of the payload's samples on the 16-bit scale, as the device would play them.
int levelOf(int tag, const uint8_t *p, int n)
{
    // Unknown tags give level 0. For tag 12 a trailing odd byte is ignored. For 8-bit samples 0x7F
    // and 0x81, the magnitudes are 127 × 256 = 32512 each, so the level is 32512.
    qint64 sum = 0;
    int count = 0;
    switch (tag) {
    case 7: // 8-bit PCM, signed
        for (int i = 0; i < n; ++i, ++count)
            sum += std::abs(int(int8_t(p[i])) * 256);
        break;
    case 12: // 16-bit PCM, little-endian signed
        for (int i = 0; i + 1 < n; i += 2, ++count)
            sum += std::abs(int(int16_t(uint16_t(p[i] | (p[i + 1] << 8)))));
        break;
    case 14:
        for (int i = 0; i < n; ++i, ++count)
            sum += std::abs(aLawSample(p[i]));
        break;
    case 10:
        for (int i = 0; i < n; ++i, ++count)
            sum += std::abs(muLawSample(p[i]));
        break;
    default: break;
    }
    return count ? int(sum / count) : 0;
}

} // namespace

int DevsimTalkLog::hear(const QString &device, int32_t stream, const QByteArray &frame)
{
    using devsim::kTalkHeaderSize;
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    const auto size = size_t(frame.size());
    // Frames shorter than the header, longer than kMaxTalkFrame, or without the expected first
    // four bytes are refused.
    if (size < kTalkHeaderSize || size > devsim::kMaxTalkFrame || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xF0)
        return devsim::StBadRequest;
    // The payload length is little-endian in bytes 6 and 7. It must fit after the header; trailing
    // bytes beyond it are allowed and counted in bytes.
    const int length = p[6] | (p[7] << 8);
    if (size_t(length) > size - kTalkHeaderSize)
        return devsim::StBadRequest;
    // operator[] creates the device and stream entries on the first frame.
    Heard &h = log()[device][stream];
    ++h.frames;
    h.bytes += frame.size();
    h.tag = p[4];
    h.length = length;
    h.level = levelOf(h.tag, p + kTalkHeaderSize, length);
    return devsim::StOk;
}

QString DevsimTalkLog::report(const QString &device)
{
    QStringList lines;
    // An unknown device yields an empty map and therefore an empty report.
    const QMap<int32_t, Heard> streams = log().value(device);
    for (auto it = streams.cbegin(); it != streams.cend(); ++it)
        lines << QStringLiteral("stream=%1 frames=%2 bytes=%3 tag=%4 length=%5 level=%6")
                     .arg(it.key())
                     .arg(it->frames)
                     .arg(it->bytes)
                     .arg(it->tag)
                     .arg(it->length)
                     .arg(it->level);
    // An answer's text is one line: entries are set apart as the device list's are.
    return lines.join(QLatin1String("; "));
}

void DevsimTalkLog::clear(const QString &device)
{
    log().remove(device);
}
