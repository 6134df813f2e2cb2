#pragma once

#include <memory>

class CAlarmLinkEvent;

// One alarm handed with its linkage from the alarm handler's thread to the live controller in the
// pump thread (CAppContext::AddAlarmRecord / TakeAlarmRecord).
struct AlarmPopupRecord
{
    int key = 0; // written by AddAlarmRecord
    int deviceId = 0;
    int channel = 0;
    int alarmType = 0;
    // The copy of the linkage made for this alarm. Shared so that the copy is released with the
    // last record holding it, taken or not; the deleter is bound where the type is complete.
    std::shared_ptr<CAlarmLinkEvent> linkage;
};
