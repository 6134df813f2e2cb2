#pragma once
// JCSDK as a test drives it: connections answer only when the test sends their events, and a
// search hands over the records the test put in.
#include "platform/vendor/JCSDK/JcSdk.h"

#include <vector>

namespace fakejc {

// Waits until `count` connections have been asked for; the id of the last one, or -1.
int WaitForConnects(int count);
// A connection event as the SDK's thread would send it.
void Send(int connection, int event);
// What the next search announces.
void SetSearchRecords(const std::vector<JcSearchRecord> &records);
// The device type the next connections report.
void SetDeviceType(int type);
// The next connections are lost when their device type is asked, as a device that goes right after
// the connection succeeded.
void SetLostOnTypeQuery(bool lost);
// How often a connection was closed.
int Disconnects(int connection);
void Reset();

} // namespace fakejc
