// The play library's file input: a local recording of the framed stream, or a container file,
// opened as a port opens it, read to the end with a seek half-way, and decoded.
#include "fuzz/FuzzFrameDecoder.h"
#include "fuzz/FuzzInputFile.h"
#include "platform/playsdk/CFramedFileSource.h"
#include "platform/playsdk/CMediaFileSource.h"

namespace {
void PlayThrough(IPlaySource &source)
{
    FuzzFrameDecoder decoder;
    PlayFrame frame;
    // Bounded, so that a source that never ends is seen as a hang, not as a slow input.
    int frames = 0;
    while (frames < 100000 && source.Read(frame)) {
        decoder.Process(frame, &source);
        source.Position(frame.ptsMs);
        if (++frames == 8)
            source.Seek(0.5);
    }
    source.DurationMs();
    source.CodecId();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzInputFile::Feed(QStringLiteral("record.dat"), data, size, [](const FuzzInputFile &input) {
        const std::string path = input.PathUtf8().toStdString();
        if (CFramedFileSource::Recognise(path)) {
            CFramedFileSource framed;
            if (framed.Open(path))
                PlayThrough(framed);
        } else {
            CMediaFileSource media;
            if (media.Open(path))
                PlayThrough(media);
        }
    });
}
