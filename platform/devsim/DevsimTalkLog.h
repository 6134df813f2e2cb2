#pragma once
// What the devices heard of the talk audio sent to them: per device and talk stream, the frames,
// their bytes, the tag and payload length of the last frame and the level of its samples.
#include <QByteArray>
#include <QString>

class DevsimTalkLog
{
public:
    // One talk frame (00 00 01 F0, tag, 2, payload length u16, payload), of every family. StBadRequest
    // when it is not one or is larger than kMaxTalkFrame; otherwise logged and StOk.
    static int hear(const QString &device, int32_t stream, const QByteArray &frame);
    // One entry per talk stream of the device, "; " between them:
    // "stream=<id> frames=<n> bytes=<n> tag=<t> length=<n> level=<mean |sample|, 16-bit scale>".
    static QString report(const QString &device);
    static void clear(const QString &device);
};
