#pragma once

#include <QString>

struct DEVICE_INFO;

// What a row of the device list shows of one device, apart from the widgets: the state text and
// whether it counts as online, the type and model texts and the configuration rule.
class CDeviceRowTexts
{
public:
    enum Table { TABLE_ALL, TABLE_VENN, TABLE_OLVAR };
    // The table a device belongs to by its connect type.
    static Table TableOf(int connectType);

    struct State
    {
        const char *key;
        bool online;
    };
    // built: the row is being built (true) or updated in place (false); the cloud tables show
    // states 10 and 12 differently in the two cases.
    static State StateOf(Table table, int stateCode, int loginHandle, bool built);
    static const char *TypeKey(int deviceType);
    // The translated adapter name, "Device.ZQ" when the data center has no entry for it.
    static QString ModelText(int fac);
    // The Config button's rule.
    static bool CanConfigure(const DEVICE_INFO &device);
    // Online for the count: state 11 or 12.
    static bool CountsOnline(int stateCode) { return stateCode == 11 || stateCode == 12; }
};
