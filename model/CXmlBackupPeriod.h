#pragma once

// One record period of a day. The store keeps the values as plain integers; only the index is
// bounded, since the record-plan page copies a day's periods into its six slots by it.
class CXmlBackupPeriod
{
public:
    virtual ~CXmlBackupPeriod() = default;

    int index = 0; // slot 0 to 5; not in the file: after a load, the position within the day (from 0, also past 5)
    int Status = 0;
    int StartTime = 0; // seconds since 00:00:00
    int EndTime = 0;
    int type = 0; // record kinds: 4 regular, 2 motion, 1 alarm
};
