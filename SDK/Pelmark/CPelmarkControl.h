#pragma once

#include "SDK/common/PtzBlocks.h"
#include "SDK/common/QuvoSdk.h"

// PTZ, configuration, alarm outputs, clock and firmware of a Pelmark device, mapped onto
// gtnetsdk. Every call takes the vendor login handle; a negative one fails.
class CPelmarkControl
{
public:
    static bool SendPtzCtrl(int vendorLogin, int channel, int command, const VG_PTZ_PARAM *param, void *extra);
    static bool GetDevConfig(int vendorLogin, int command, int channel, void *buffer);
    static bool SetDevConfig(int vendorLogin, int command, int channel, const void *buffer);
    static bool IoControl(int vendorLogin, int ioType, const void *buffer, int length);
    static void SynDeviceTime(int vendorLogin);
    static bool Upgrade(int vendorLogin, const char *firmwareFile);
    static int CheckUpgradeFromServer(int vendorLogin, char *versionText);
    static int StartUpgradeFromServer(int vendorLogin, const char *version);

    // Size of the version text the program passes.
    enum { VERSION_TEXT_SIZE = 128 };

private:
    static bool ReadPresets(int vendorLogin, int channel, PtzPresetList *out);
    static bool ReadTours(int vendorLogin, int channel, PtzTourList *out);
};
