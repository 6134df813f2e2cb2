#pragma once
// Devices of the Ferrund family: netsdk's result codes (1 done, 0 refused), vendor PTZ
// commands -1..48 and output types 1, 2, 3 and 7.
#include "platform/devsim/DevsimFamilyServing.h"

class DevsimFerrundServing : public DevsimFamilyServing
{
public:
    explicit DevsimFerrundServing(const DevsimDeviceSpec &spec) : DevsimFamilyServing(spec) {}

protected:
    int okCode() const override { return 1; }
    int badValueCode() const override { return 0; }
    int unchangedCode() const override { return 1; }
    bool acceptsPtz(int command) const override { return command >= -1 && command <= 48; }
    bool acceptsIo(int type) const override { return type == 1 || type == 2 || type == 3 || type == 7; }
};
