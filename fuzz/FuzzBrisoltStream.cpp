// The Brisolt adapter's re-framing: the vendor's frames, key or not, with the stream's size and
// rate asked for as the vendor reports a change.
#include "SDK/Brisolt/CBrisoltStream.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzStreamSink.h"
#include "platform/vendor/JCSDK/JcSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in(data, size);
    FuzzStreamSink sink;
    CBrisoltStream stream(3, &FuzzStreamSink::Callback, &sink);
    while (!in.Empty()) {
        // Each frame: kind, whether the format changed and what the query answers, then the bytes.
        const uint8_t flags = in.Byte();
        const int width = int16_t(in.Word());
        const int height = int16_t(in.Word());
        const int rate = int(in.Byte()) - 128;
        const std::vector<uint8_t> bytes = in.Piece();
        if (flags & 4)
            stream.FormatChanged();
        JcFrame frame = {};
        frame.type = flags & 3;
        frame.data = bytes.empty() ? nullptr : bytes.data();
        frame.length = int32_t(bytes.size());
        frame.codec = (flags >> 3) & 1;
        stream.OnFrame(frame, [&](int *w, int *h, int *r) {
            if (flags & 0x10)
                return false;
            *w = width;
            *h = height;
            *r = rate;
            return true;
        });
    }
    stream.Stop();
    return 0;
}
