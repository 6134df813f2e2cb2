#pragma once
// Devices of the Dorvane family: qv_net's result codes (0 ok, -5 unchanged, -10 bad value) and
// its PTZ commands 0x1001..0x1023.
#include "platform/devsim/DevsimFamilyServing.h"

class DevsimDorvaneServing : public DevsimFamilyServing
{
public:
    explicit DevsimDorvaneServing(const DevsimDeviceSpec &spec) : DevsimFamilyServing(spec) {}

protected:
    int okCode() const override { return 0; }
    int badValueCode() const override { return -10; }
    int unchangedCode() const override { return -5; }
    bool acceptsPtz(int command) const override { return command >= 0x1001 && command <= 0x1023; }
    bool acceptsIo(int) const override { return false; }
};
