// The Calvest adapter's re-framing: the vendor's whole frames, video or sound, key or not, from
// the first key frame on.
#include "SDK/Calvest/CalvestStream.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzStreamSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in(data, size);
    FuzzStreamSink sink;
    CalvestStream stream(&FuzzStreamSink::Callback, &sink, 9);
    while (!in.Empty()) {
        NvdcFrameInfo info = {};
        const uint8_t flags = in.Byte();
        info.mediaType = flags & 3;
        info.frameType = (flags >> 2) & 3;
        info.codec = (flags >> 4) & 1;
        info.timestamp = in.Long();
        info.frameRate = in.Byte();
        info.width = int32_t(in.Long());
        info.height = int32_t(in.Long());
        const std::vector<uint8_t> bytes = in.Piece();
        info.data = bytes.empty() ? nullptr : reinterpret_cast<const char *>(bytes.data());
        info.length = int32_t(bytes.size());
        stream.OnFrame(info);
    }
    return 0;
}
