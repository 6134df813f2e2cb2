#pragma once
// Devices of the Brisolt family: JCSDK's result codes (0 done, -1 refused). Their stand-in asks
// only for the settings; PTZ and outputs are not theirs.
#include "platform/devsim/DevsimFamilyServing.h"

class DevsimBrisoltServing : public DevsimFamilyServing
{
public:
    explicit DevsimBrisoltServing(const DevsimDeviceSpec &spec) : DevsimFamilyServing(spec) {}

protected:
    int okCode() const override { return 0; }
    int badValueCode() const override { return -1; }
    int unchangedCode() const override { return 0; }
    bool acceptsPtz(int) const override { return false; }
    bool acceptsIo(int) const override { return false; }
};
