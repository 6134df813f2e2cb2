#pragma once
// A logged-in device: its vendor connections, one per channel (entry 0 is the login's own and
// carries channel 0), and what a channel connection is opened with.
#include <mutex>
#include <string>

struct CBrisoltDevice
{
    enum { CHANNELS = 32 };

    std::mutex entryLock; // guards the entries and loggedOut; held while a channel connection opens
    int connections[CHANNELS];
    bool loggedOut = false;
    bool lostReported = false; // guarded by the manager's device lock
    int deviceType = 0;        // 3: a single-channel device
    std::string address;
    int port = 0;
    std::string user;
    std::string password;
    int idMode = 0;
    int connectType = 1;

    CBrisoltDevice()
    {
        for (int &c : connections)
            c = -1;
    }
};
