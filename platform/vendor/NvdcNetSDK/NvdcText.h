#pragma once
// The texts of NvdcNetSDK's blocks and its result codes.
#include "platform/vendor/NvdcNetSDK/NvdcNetSdk.h"

#include <cstddef>
#include <string>

// A device as a login block names it.
struct NvdcDevice
{
    std::string address;
    int port = 0;
    std::string user;
    std::string password;
};

NvdcDevice NvdcDeviceOf(const NvdcLoginBlock &block);
// "<address>:<port>", the id the alarm centre knows a device by.
std::string NvdcDeviceId(const std::string &address, int port);
// A text field of a block, which need not be terminated.
std::string NvdcField(const char *field, size_t size);
// A simulator status as the SDK's result.
int NvdcErrorOfStatus(int status);
