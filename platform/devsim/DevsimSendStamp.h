#pragma once
// The moment a live picture leaves the simulator, carried in its access unit as an SEI message of
// unregistered user data (as cameras carry their own clocks), so that a client can measure the
// delay to its screen after every hop that passes the video bytes on unchanged.
#include <QByteArray>
#include <cstdint>

class DevsimSendStamp
{
public:
    // Identifies the message among other user data (encoders write their own).
    static const uint8_t kUuid[16];

    // The access unit with the message put before its first slice; microseconds since the epoch.
    static QByteArray insert(const QByteArray &accessUnit, bool h265, int64_t sentUs);
    static int64_t nowUs();
};
