/*
 * Turns raw device fields into what the device list shows: a state text key with an online flag, a
 * type key, a translated model name and whether configuring is allowed. StateOf picks a key by
 * state code first, then lets the login handle override it.
 */
#include "pages/devices/CDeviceRowTexts.h"

#include "app/CInitLanguage.h"
#include "model/CDataCenter.h"

namespace {
const char *const kOffline = "Device.Offline";
const char *const kOnline = "Device.Online";
const char *const kStateKeys[] = {
    "Device.Offline",
    "Device.Offline(Network errors)",
    "Device.Offline(Can not find network host)",
    "Device.Offline(Wrong password)",
    "Device.Offine(The user does not exist)",
    "Device.Offine(Time Out)",
    "Device.Offine(In Used)",
    "Device.Offine(Locked)",
    "Device.Offine(In BlackList)",
    "Device.Offine(System busy)",
    "Device.Offine(Unknow Error)",
};
} // namespace

CDeviceRowTexts::Table CDeviceRowTexts::TableOf(int connectType)
{
    // 9 gives TABLE_VENN, 16 gives TABLE_OLVAR, and any other value gives TABLE_ALL.
    return connectType == 9 ? TABLE_VENN : connectType == 16 ? TABLE_OLVAR : TABLE_ALL;
}

CDeviceRowTexts::State CDeviceRowTexts::StateOf(Table table, int stateCode, int loginHandle, bool built)
{
    State state{kOffline, false};
    // Codes 0..10 index kStateKeys; codes outside 0..12 keep the plain offline key.
    if (stateCode >= 0 && stateCode <= 10)
        state = {kStateKeys[stateCode], false};
    else if (stateCode == 11)
        state = {kOnline, true};
    else if (stateCode == 12)
        state = table == TABLE_ALL ? State{"Device.Online(Not logged in)", true} : State{kOffline, false};
    if (table != TABLE_ALL && stateCode == 10 && built)
        state = {kOnline, true};

    // Example: TABLE_ALL, code 3, handle 5 picks the wrong-password key, then the nonzero handle
    // turns it into online. On TABLE_VENN, code 11 with handle 0 goes online, then back to
    // offline.
    if (table == TABLE_ALL) {
        if (loginHandle != 0)
            state = {kOnline, true};
    } else if (loginHandle == 0 && state.online) {
        state = {kOffline, false};
    }
    return state;
}

const char *CDeviceRowTexts::TypeKey(int deviceType)
{
    switch (deviceType) {
    case 2: return "Device.IPC";
    case 3: return "Device.IPC6000";
    case 4: return "Device.NVR";
    case 5: return "Device.HVR";
    default: return "Device.DVR";
    }
}

QString CDeviceRowTexts::ModelText(int fac)
{
    SdkInfo info;
    const CInitLanguage *language = CInitLanguage::GetInstance();
    if (CDataCenter::GetInstance()->GetSdkInfo(fac, &info) != 0)
        return language->translate(QStringLiteral("Device.ZQ"));
    // qstrnlen stops at the field size, so a name without a terminator is read no further than the
    // field.
    return language->translate(QString::fromUtf8(info.info, int(qstrnlen(info.info, sizeof info.info))));
}

bool CDeviceRowTexts::CanConfigure(const DEVICE_INFO &device)
{
    return device.loginHandle != 0 && (device.bIp != 3 || device.LoginInfo32 == 1)
        && (device.LoginInfo36 == 0 || device.LoginInfo36 == 5) && device.bIp != 9;
}
