#pragma once

#include "SDK/Ferrund/CDecodeConvert.h"

#include <QFile>

// The raw writer: each frame's header and bytes as the caller of the stream receives them.
class CFileNoConvert : public CDecodeConvert
{
public:
    int Open(const char *path, bool withParser) override;
    int Close() override;
    int WriteFrame(const uint8_t *header, int headerLength, int width, int height, int frameRate,
                   const StreamParserFrame &frame) override;
    int InputData(const uint8_t *data, int length, int *written) override;

    enum { FLUSH_EVERY = 40 };

private:
    int Write(const uint8_t *data, int length);
    void Counted();

    QFile m_file;
    int m_writes = 0;
    int m_state = 0; // 0 not open, 1 open, 2 closed
};
