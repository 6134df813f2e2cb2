// The Tamsel adapter's re-framing: the vendor's frames with their size, local time and 90 kHz
// time stamps, from the first key frame on.
#include "SDK/Tamsel/CTamselStream.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzStreamSink.h"
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in(data, size);
    FuzzStreamSink sink;
    CTamselStream stream(5, &FuzzStreamSink::Callback, &sink, 1);
    while (!in.Empty()) {
        YncVideoFrame frame = {};
        // One flag byte gives the key frame bit (bit 0) and the codec (bits 1 and 2); for example
        // 0x05 is a key frame with codec 2.
        const uint8_t flags = in.Byte();
        frame.keyFrame = flags & 1;
        frame.codec = (flags >> 1) & 3;
        frame.width = int32_t(in.Long());
        frame.height = int32_t(in.Long());
        frame.year = int32_t(in.Long());
        // Bytes 0 to 255 become -128 to 127, so the date and time fields also take negative and
        // out-of-range values; for example byte 140 gives month 12.
        frame.month = int(in.Byte()) - 128;
        frame.day = int(in.Byte()) - 128;
        frame.hour = int(in.Byte()) - 128;
        frame.minute = int(in.Byte()) - 128;
        frame.microseconds = int32_t(in.Long());
        frame.timestamp = in.Long();
        // The frame points into bytes, which lives until the end of this iteration and so outlasts
        // the OnVideo call.
        const std::vector<uint8_t> bytes = in.Piece();
        // An empty piece is handed over as a null pointer with length 0.
        frame.data = bytes.empty() ? nullptr : bytes.data();
        frame.length = int32_t(bytes.size());
        stream.OnVideo(frame);
    }
    return 0;
}
