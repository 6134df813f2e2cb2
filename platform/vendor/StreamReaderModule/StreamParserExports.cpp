// The exports of StreamReaderModule.
#include "platform/vendor/StreamReaderModule/CStreamParser.h"

// Both arguments are ignored. The caller owns the parser until STREAM_PARSER_Destroy.
STREAM_PARSER_API void *STREAM_PARSER_Create(int, int)
{
    return new CStreamParser;
}

STREAM_PARSER_API void STREAM_PARSER_Destroy(void *parser)
{
    // Deleting null does nothing.
    delete static_cast<CStreamParser *>(parser);
}

STREAM_PARSER_API int STREAM_PARSER_InputData(void *parser, const uint8_t *data, int length)
{
    return parser ? static_cast<CStreamParser *>(parser)->Input(data, length) : -1;
}

STREAM_PARSER_API void STREAM_PARSER_Reset(void *parser)
{
    if (parser)
        static_cast<CStreamParser *>(parser)->Reset();
}

STREAM_PARSER_API int STREAM_PARSER_GetNextFrame(void *parser, StreamParserFrame *frame)
{
    // A null parser, a null frame or no whole frame waiting all give -1; a frame gives 0.
    return parser && frame && static_cast<CStreamParser *>(parser)->Next(frame, false) ? 0 : -1;
}

STREAM_PARSER_API int STREAM_PARSER_GetNextKeyFrame(void *parser, StreamParserFrame *frame)
{
    return parser && frame && static_cast<CStreamParser *>(parser)->Next(frame, true) ? 0 : -1;
}

STREAM_PARSER_API int STREAM_PARSER_GetStreamType(void *parser)
{
    // Any non-null parser reports 1, whatever bytes it has seen; null reports 0.
    return parser ? 1 : 0;
}
