#pragma once
// Devices of the Calvest family: NvdcNetSDK's result codes (0 done, -1 bad value) and its PTZ
// commands 1..7 (pan and tilt, zoom, focus, iris) and 38 (stop).
#include "platform/devsim/DevsimFamilyServing.h"

class DevsimCalvestServing : public DevsimFamilyServing
{
public:
    explicit DevsimCalvestServing(const DevsimDeviceSpec &spec) : DevsimFamilyServing(spec) {}

protected:
    int okCode() const override { return 0; }
    int badValueCode() const override { return -1; }
    int unchangedCode() const override { return 0; }
    bool acceptsPtz(int command) const override { return (command >= 1 && command <= 7) || command == 38; }
    bool acceptsIo(int) const override { return false; }
};
