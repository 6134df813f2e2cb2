#pragma once

#include "engine/DdnsAnswer.h"

#include <cstdint>

// The process-wide DDNS server settings; zeroed at start.
struct DdnsSettings
{
    int32_t m_nPort = 0;
    char m_szServer[256] = {};
    char m_szResolved[256] = {}; // the server's address once its name was resolved
    bool m_bServerIsName = false;
};

// Looks a device's current address and port up on the DDNS server by its DDNS id.
class CDdnsClient
{
public:
    static DdnsSettings *GetSettings();
    // True when answer was filled; error becomes 3 when the server cannot be reached.
    static bool QueryDeviceAddress(DdnsSettings *settings, const char *ddnsId, DdnsAnswer *answer, int *error);

    enum { QUERY_TIMEOUT_MS = 6000, ERROR_NO_SERVER = 3 };
};
