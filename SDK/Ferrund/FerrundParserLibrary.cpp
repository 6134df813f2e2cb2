/*
 * Loads StreamReaderModule.dll on the first Get, from the folder given by SetFolder or else from
 * this module's own folder. It resolves the parser functions by name and caches the table under
 * one mutex for the rest of the process. A failed load or lookup caches nothing, so the next Get
 * tries again.
 */
#include "SDK/Ferrund/FerrundParserLibrary.h"

#include "platform/os/OsLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace {

std::mutex g_mutex;
bool g_loaded = false;
FerrundParserApi g_api;
std::string g_folder;

// dladdr on a function of this module gives the file it was loaded from; its directory is
// returned, e.g. "/opt/a/libx.so" gives "/opt/a", or "." when unknown or without a slash.
std::string OwnFolder()
{
    Dl_info info = {};
    if (!dladdr(reinterpret_cast<void *>(&FerrundParserLibrary::Get), &info) || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

namespace FerrundParserLibrary {

void SetFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
}

const FerrundParserApi *Get()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_loaded)
        return &g_api;
    // SetFolder only takes effect before the first successful Get.
    void *module = OsLibrary::Load((g_folder.empty() ? OwnFolder() : g_folder) + "/StreamReaderModule.dll");
    if (!module)
        return nullptr;
    FerrundParserApi api;
    api.create = reinterpret_cast<PFN_STREAM_PARSER_Create>(OsLibrary::Symbol(module, "STREAM_PARSER_Create"));
    api.destroy = reinterpret_cast<PFN_STREAM_PARSER_Destroy>(OsLibrary::Symbol(module, "STREAM_PARSER_Destroy"));
    api.input = reinterpret_cast<PFN_STREAM_PARSER_InputData>(OsLibrary::Symbol(module, "STREAM_PARSER_InputData"));
    api.reset = reinterpret_cast<PFN_STREAM_PARSER_Reset>(OsLibrary::Symbol(module, "STREAM_PARSER_Reset"));
    api.nextFrame =
        reinterpret_cast<PFN_STREAM_PARSER_GetNextFrame>(OsLibrary::Symbol(module, "STREAM_PARSER_GetNextFrame"));
    api.nextKeyFrame =
        reinterpret_cast<PFN_STREAM_PARSER_GetNextKeyFrame>(OsLibrary::Symbol(module, "STREAM_PARSER_GetNextKeyFrame"));
    api.streamType =
        reinterpret_cast<PFN_STREAM_PARSER_GetStreamType>(OsLibrary::Symbol(module, "STREAM_PARSER_GetStreamType"));
    // Only the four functions the adapter calls are required; reset, nextKeyFrame and streamType
    // may stay null.
    if (!api.create || !api.destroy || !api.input || !api.nextFrame)
        return nullptr;
    g_api = api;
    g_loaded = true;
    return &g_api;
}

} // namespace FerrundParserLibrary
