#pragma once
// StreamReaderModule, loaded once per process by name from the plug-in's own folder, with its
// functions looked up by name. A failed load is tried again by the next user.
#include "platform/vendor/StreamReaderModule/StreamParserSdk.h"

#include <string>

struct FerrundParserApi
{
    PFN_STREAM_PARSER_Create create = nullptr;
    PFN_STREAM_PARSER_Destroy destroy = nullptr;
    PFN_STREAM_PARSER_InputData input = nullptr;
    PFN_STREAM_PARSER_Reset reset = nullptr;
    PFN_STREAM_PARSER_GetNextFrame nextFrame = nullptr;
    PFN_STREAM_PARSER_GetNextKeyFrame nextKeyFrame = nullptr;
    PFN_STREAM_PARSER_GetStreamType streamType = nullptr;
};

namespace FerrundParserLibrary {

// Null until the library and the four functions the adapter calls are found.
const FerrundParserApi *Get();
// The folder to load from instead of the plug-in's own (tests).
void SetFolder(const std::string &folder);

} // namespace FerrundParserLibrary
