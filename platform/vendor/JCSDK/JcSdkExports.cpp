// The exports of JCSDK: each forwards to the one state object.
#include "platform/vendor/JCSDK/CJcSdk.h"

namespace {
CJcSdk &Sdk()
{
    return CJcSdk::Instance();
}
} // namespace

// The allowed number of connections is not passed on; Init takes no limit.
JCSDK_API int JC_Init(int)
{
    return Sdk().Init();
}
JCSDK_API void JC_Cleanup()
{
    Sdk().Cleanup();
}

// The reserved argument is dropped; the three entries go to the state object as given.
JCSDK_API void JC_SetCallbacks(JcConnectionProc connection, JcFrameProc frame, void *, JcSearchProc search)
{
    Sdk().SetCallbacks(connection, frame, search);
}

// The trailing reserved argument is not passed on.
JCSDK_API int JC_Connect(const char *address, int port, int channel, const char *user, const char *password, int idMode,
                         int)
{
    return Sdk().Connect(address, port, channel, user, password, idMode);
}

JCSDK_API void JC_Disconnect(int connection)
{
    Sdk().Disconnect(connection);
}
JCSDK_API int JC_GetDeviceType(int connection, int *type)
{
    return Sdk().GetDeviceType(connection, type);
}
JCSDK_API int JC_GetStreamFormat(int connection, JcStreamFormat *format)
{
    return Sdk().GetStreamFormat(connection, format);
}
// The network scope is not passed on, so every search is the same whatever scope is asked.
JCSDK_API int JC_StartSearch(int, int durationMs)
{
    return Sdk().StartSearch(durationMs);
}
JCSDK_API int JC_RequestSettings(int connection, int page)
{
    return Sdk().RequestSettings(connection, page);
}
