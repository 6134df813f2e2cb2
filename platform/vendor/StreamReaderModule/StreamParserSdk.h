#pragma once
// StreamReaderModule: parses the raw stream of the Ferrund family's devices (packets of
// NsStreamPacket.h, in pieces of any size) into frames. Loaded by name; every function is
// looked up by its name.
#include <cstdint>

#if defined(__GNUC__)
#define STREAM_PARSER_API extern "C" __attribute__((visibility("default")))
#else
#define STREAM_PARSER_API extern "C"
#endif

#pragma pack(push, 1)
// One parsed frame; data stays valid until the next call on the parser.
struct StreamParserFrame
{
    int32_t reserved0;     // 0
    const uint8_t *data;   // 4
    int32_t length;        // 12
    int32_t type;          // 16 1 video, 2 audio
    int32_t videoKind;     // 20 0 key frame, 1 other frame
    int32_t audioCodec;    // 24
    int32_t year;          // 28
    int32_t month;         // 32
    int32_t day;           // 36
    int32_t hour;          // 40
    int32_t minute;        // 44
    int32_t second;        // 48
    int32_t reserved52;    // 52
    int32_t frameRate;     // 56
    int32_t width;         // 60
    int32_t height;        // 64
    int32_t reserved68[2]; // 68
    int32_t audioBits;     // 76
    int32_t sampleRate;    // 80
};
static_assert(sizeof(StreamParserFrame) == 84, "StreamParserFrame layout");
#pragma pack(pop)

enum { STREAM_PARSER_FRAME_VIDEO = 1, STREAM_PARSER_FRAME_AUDIO = 2 };
// The audio codec byte of the family's devices: G.711 A-law (their usual) or mu-law, with the
// tags the family's play library knows them by.
enum { STREAM_PARSER_AUDIO_G711A = 14, STREAM_PARSER_AUDIO_G711U = 10 };
// The most bytes a parser keeps waiting for the rest of a frame.
enum { STREAM_PARSER_CAPACITY = 8 * 1024 * 1024 };

typedef void *(*PFN_STREAM_PARSER_Create)(int reserved1, int reserved2);
typedef void (*PFN_STREAM_PARSER_Destroy)(void *parser);
// 0 when taken; nonzero when the parser cannot keep the bytes (they are dropped).
typedef int (*PFN_STREAM_PARSER_InputData)(void *parser, const uint8_t *data, int length);
typedef void (*PFN_STREAM_PARSER_Reset)(void *parser);
// 0 with a frame; nonzero when no whole frame is waiting.
typedef int (*PFN_STREAM_PARSER_GetNextFrame)(void *parser, StreamParserFrame *frame);
typedef int (*PFN_STREAM_PARSER_GetNextKeyFrame)(void *parser, StreamParserFrame *frame);
typedef int (*PFN_STREAM_PARSER_GetStreamType)(void *parser);

STREAM_PARSER_API void *STREAM_PARSER_Create(int reserved1, int reserved2);
STREAM_PARSER_API void STREAM_PARSER_Destroy(void *parser);
STREAM_PARSER_API int STREAM_PARSER_InputData(void *parser, const uint8_t *data, int length);
STREAM_PARSER_API void STREAM_PARSER_Reset(void *parser);
STREAM_PARSER_API int STREAM_PARSER_GetNextFrame(void *parser, StreamParserFrame *frame);
STREAM_PARSER_API int STREAM_PARSER_GetNextKeyFrame(void *parser, StreamParserFrame *frame);
STREAM_PARSER_API int STREAM_PARSER_GetStreamType(void *parser);
