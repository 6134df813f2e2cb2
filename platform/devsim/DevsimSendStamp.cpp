#include "platform/devsim/DevsimSendStamp.h"

#include <chrono>
#include <cstring>

const uint8_t DevsimSendStamp::kUuid[16] = {0x6b, 0x6f, 0x72, 0x76, 0x65, 0x6c, 0x2d, 0x73,
                                            0x65, 0x6e, 0x74, 0x2d, 0x75, 0x73, 0x00, 0x01};

namespace {

// Offset of the start code of the first slice (0 when there is none), stepping NAL by NAL.
int firstSlice(const QByteArray &au, bool h265)
{
    const auto *d = reinterpret_cast<const uint8_t *>(au.constData());
    const int n = au.size();
    for (int i = 0; i + 3 < n; ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1)
            continue;
        const int type = h265 ? (d[i + 3] >> 1) & 0x3F : d[i + 3] & 0x1F;
        const bool slice = h265 ? type < 32 : (type >= 1 && type <= 5);
        if (slice)
            return (i > 0 && d[i - 1] == 0) ? i - 1 : i;
        i += 2;
    }
    return 0;
}

// Escapes 00 00 0x (x <= 3) inside a NAL unit, as the bit stream requires.
void appendEscaped(QByteArray *out, const uint8_t *data, int size)
{
    int zeros = 0;
    for (int i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] <= 3) {
            out->append(char(3));
            zeros = 0;
        }
        out->append(char(data[i]));
        zeros = data[i] == 0 ? zeros + 1 : 0;
    }
}

} // namespace

int64_t DevsimSendStamp::nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QByteArray DevsimSendStamp::insert(const QByteArray &accessUnit, bool h265, int64_t sentUs)
{
    uint8_t message[2 + 16 + 8];
    message[0] = 5; // user data unregistered
    message[1] = 16 + 8;
    memcpy(message + 2, kUuid, 16);
    for (int i = 0; i < 8; ++i)
        message[18 + i] = uint8_t(uint64_t(sentUs) >> (56 - 8 * i));
    QByteArray sei("\x00\x00\x00\x01", 4);
    if (h265)
        sei.append("\x4e\x01", 2); // prefix SEI, layer 0, temporal id 0 + 1
    else
        sei.append('\x06');
    appendEscaped(&sei, message, int(sizeof message));
    sei.append('\x80'); // stop bit
    QByteArray out = accessUnit;
    out.insert(firstSlice(accessUnit, h265), sei);
    return out;
}
