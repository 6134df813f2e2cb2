// The Ferrund adapter's stream road: the vendor's raw bytes in pieces through the stream parser
// library, each frame behind the family's header to the caller and into a download's file.
#include "SDK/Ferrund/CFerrundStream.h"
#include "SDK/Ferrund/FerrundParserLibrary.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzStreamSink.h"

namespace {
void Position(int, int, int, void *)
{
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool loaded = [] {
        FerrundParserLibrary::SetFolder(FERRUND_PARSER_DIR);
        return FerrundParserLibrary::Get() != nullptr;
    }();
    if (!loaded || size == 0)
        return 0;
    // The first byte: a download into a file and which writer, and the size of the pieces.
    const uint8_t flags = data[0];
    const FuzzInputFile file(flags & 2 ? QStringLiteral("download.avi") : QStringLiteral("download.dat"), data, 0);
    FuzzBytes in(data + 1, size - 1);
    FuzzStreamSink sink;
    CFerrundStream stream(&FuzzStreamSink::Callback, &Position, &sink);
    stream.SetTotal(uint32_t(size));
    if (flags & 1)
        stream.StartRecord(file.PathUtf8().constData());
    const size_t piece = size_t(flags >> 2) * 61 + 1;
    while (!in.Empty()) {
        const std::vector<uint8_t> bytes = in.Take(piece);
        stream.OnData(4, bytes.data(), int(bytes.size()));
    }
    stream.OnVendorPosition(4, int(size), -1);
    return 0;
}
