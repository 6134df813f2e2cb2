#pragma once
// A file holding the adapters' framed stream as it was received (local recordings).

#include "platform/playsdk/CStreamFramer.h"
#include "platform/playsdk/IPlaySource.h"

#include <cstdio>
#include <string>

class CFramedFileSource : public IPlaySource
{
public:
    ~CFramedFileSource() override;
    // True when the file begins with a frame header of the framing.
    static bool Recognise(const std::string &path);
    bool Open(const std::string &path);

    bool Read(PlayFrame &frame) override;
    bool Seek(double fraction) override;
    double Position(int64_t ptsMs) const override;
    int64_t DurationMs() const override { return 0; }
    int CodecId() const override { return 0; }
    std::vector<uint8_t> Extradata() const override { return {}; }

private:
    FILE *m_file = nullptr;
    int64_t m_size = 0;
    int64_t m_consumed = 0;
    CStreamFramer m_framer;
};
