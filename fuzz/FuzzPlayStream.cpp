// The play library's stream input: the adapters' framed bytes in pieces of any size, cut into
// frames and decoded.
#include "fuzz/FuzzFrameDecoder.h"
#include "platform/playsdk/CStreamFramer.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the stream arrives in.
    const size_t piece = size_t(data[0]) * 37 + 1;
    ++data;
    --size;
    CStreamFramer framer;
    FuzzFrameDecoder decoder;
    PlayFrame frame;
    for (size_t at = 0; at < size; at += piece) {
        framer.Push(data + at, std::min(piece, size - at));
        while (framer.Next(frame))
            decoder.Process(frame);
    }
    return 0;
}
