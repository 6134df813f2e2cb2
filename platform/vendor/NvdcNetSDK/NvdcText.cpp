/*
 * Turns NvdcNetSDK's fixed-size text fields into strings, builds the "<address>:<port>" device id
 * and maps simulator statuses onto NvdcError results.
 */
#include "platform/vendor/NvdcNetSDK/NvdcText.h"

#include "platform/devsim/client/DevsimProtocol.h"

#include <cstring>

std::string NvdcField(const char *field, size_t size)
{
    // strnlen stops at size, so a full field with no terminator yields all size bytes; for the
    // address that is 49.
    return std::string(field, strnlen(field, size));
}

NvdcDevice NvdcDeviceOf(const NvdcLoginBlock &block)
{
    NvdcDevice device;
    device.address = NvdcField(block.where.address, sizeof block.where.address);
    device.port = block.where.port;
    device.user = NvdcField(block.user, sizeof block.user);
    device.password = NvdcField(block.password, sizeof block.password);
    return device;
}

std::string NvdcDeviceId(const std::string &address, int port)
{
    // For example, address "cam" and port 8000 give "cam:8000".
    return address + ":" + std::to_string(port);
}

int NvdcErrorOfStatus(int status)
{
    switch (status) {
    case devsim::StOk: return NVDC_OK;
    case devsim::StWrongPassword: return NVDC_ERR_PASSWORD;
    case devsim::StUnknownUser: return NVDC_ERR_USER;
    case devsim::StLocked: return NVDC_ERR_LOCKED;
    case devsim::StTimeout: return NVDC_ERR_TIMEOUT;
    case devsim::StConnectFailed:
    case devsim::StConnectionLost: return NVDC_ERR_CONNECT;
    case devsim::StNoChannel: return NVDC_ERR_CHANNEL;
    case devsim::StBadRequest: return NVDC_ERR_PARAM;
    // Any status not listed above, including unknown ones, becomes NVDC_ERR_REFUSED.
    default: return NVDC_ERR_REFUSED;
    }
}
