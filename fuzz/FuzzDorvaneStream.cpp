// The Dorvane adapter's re-framing: the vendor's single NAL units, with their frame information
// and time stamps, made into whole frames for the play library.
#include "SDK/Dorvane/CDorvaneStream.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzStreamSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in(data, size);
    FuzzStreamSink sink;
    CDorvaneStream stream(0, &FuzzStreamSink::Callback, &sink);
    while (!in.Empty()) {
        // Each call: data type, width, height, time stamp step, then the unit.
        const int dataType = in.Byte() & 3;
        QvFrameInfo info = {};
        info.width = int16_t(in.Word());
        info.height = int16_t(in.Word());
        static uint64_t timestamp = 0;
        timestamp += in.Word();
        const std::vector<uint8_t> unit = in.Piece();
        stream.OnVideoData(7, dataType, reinterpret_cast<const char *>(unit.data()), int(unit.size()),
                           in.Byte() & 1 ? &info : nullptr, timestamp);
    }
    return 0;
}
