#pragma once

#include "app/AlarmEventRecord.h"

// One alarm-log row as the log database reads and writes it: the event record's layout, of which the
// device id, channel, alarm type and time are stored.
typedef AlarmEventRecord AlarmLogRow;
