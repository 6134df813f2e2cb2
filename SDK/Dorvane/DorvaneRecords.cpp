/*
 * Translates the program's record queries and file entries into the vendor's QvTimeRange, and
 * gives each vendor search entry absolute start and end times again. Times become local calendar
 * fields with the year counted from 2000. The record type picks a kind code that goes into
 * pictureKind for picture queries and into recordKind otherwise. Vendor entries carry only clock
 * times, so DorvaneFileEntry dates them against the query's start day.
 */
#include "SDK/Dorvane/DorvaneRecords.h"

#include "platform/os/OsText.h"

#include <cstring>
#include <ctime>

namespace {

// Record types 0 to 4 map to kinds 3 down to 0, with 1 and 2 both giving 2; any other type is
// treated like 0.
uint16_t KindWithoutFlag(int recordType)
{
    switch (recordType) {
    case 0: return 3;
    case 1:
    case 2: return 2;
    case 3: return 1;
    case 4: return 0;
    default: return 3;
    }
}

// The picture types 10 to 16 map in the same way, with 11, 12, 15 and 16 sharing kind 2.
uint16_t KindWithFlag(int recordType)
{
    switch (recordType) {
    case 10: return 3;
    case 11:
    case 12:
    case 15:
    case 16: return 2;
    case 13: return 1;
    case 14: return 0;
    default: return 3;
    }
}

void PutCalendar(quvo_time_t t, uint8_t date[3], uint8_t clock[3])
{
    // Broken down in the process's local time zone.
    const time_t value = t;
    struct tm local = {};
    localtime_r(&value, &local);
    // Year stored as an offset from 2000: 2024 becomes 24.
    date[0] = static_cast<uint8_t>(local.tm_year + 1900 - 2000);
    date[1] = static_cast<uint8_t>(local.tm_mon + 1);
    date[2] = static_cast<uint8_t>(local.tm_mday);
    clock[0] = static_cast<uint8_t>(local.tm_hour);
    clock[1] = static_cast<uint8_t>(local.tm_min);
    clock[2] = static_cast<uint8_t>(local.tm_sec);
}

QvTimeRange Range(int channel, quvo_time_t start, quvo_time_t end, bool flag, int recordType)
{
    QvTimeRange range = {};
    range.channel = channel;
    PutCalendar(start, range.startDate, range.startTime);
    PutCalendar(end, range.endDate, range.endTime);
    // Only one of the two kind fields is set; the other stays 0 from the zeroed block.
    if (flag)
        range.pictureKind = KindWithFlag(recordType);
    else
        range.recordKind = KindWithoutFlag(recordType);
    return range;
}

// The local time of the given day (days after the query's start day) at a clock time.
quvo_time_t OnDay(quvo_time_t dayOf, int daysAfter, int hour, int minute, int second)
{
    const time_t value = dayOf;
    struct tm local = {};
    localtime_r(&value, &local);
    // An overflowing day is normalised by mktime: day 31 plus 1 becomes the first of the next
    // month.
    local.tm_mday += daysAfter;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime choose daylight saving for the new date instead of keeping that of dayOf.
    local.tm_isdst = -1;
    return static_cast<quvo_time_t>(mktime(&local));
}

int SecondsOfDay(quvo_time_t t)
{
    const time_t value = t;
    struct tm local = {};
    localtime_r(&value, &local);
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

} // namespace

QvTimeRange DorvaneRangeFromQuery(const RecordQueryInfo &query)
{
    return Range(query.nChannel, query.tStart, query.tEnd, query.bPicture != 0, query.nRecordType);
}

QvTimeRange DorvaneRangeFromFile(const VG_Record_File_Info &file)
{
    return Range(file.bChannel, file.tStart, file.tEnd, file.bPicture != 0, file.bRecordType);
}

QvTimeRange DorvaneRangeFromTimes(int channel, quvo_time_t start, quvo_time_t end)
{
    QvTimeRange range = Range(channel, start, end, false, 0);
    // Type 0 already set recordKind to 3; pictureKind 3 is added so both kinds are asked for.
    range.pictureKind = 3;
    return range;
}

void DorvaneFileEntry(const RecordQueryInfo &query, const QvFileEntry &vendor, const char *address,
                      VG_Record_File_Info *out)
{
    out->dwDeviceId = query.dwDeviceId;
    out->bPicture = query.bPicture ? 1 : 0;
    out->bRecordType = static_cast<uint8_t>(query.nRecordType);
    out->bChannel = static_cast<uint8_t>(query.nChannel);
    // Worked case, query 22:00 to 02:00 the next day: an entry 01:00-01:30 has 3600 < 79200 and
    // ends at 5400 < 79200, so it is dated on day 1.
    const int startOfDay = vendor.startHour * 3600 + vendor.startMinute * 60 + vendor.startSecond;
    const int endOfDay = vendor.endHour * 3600 + vendor.endMinute * 60 + vendor.endSecond;
    const int queryStart = SecondsOfDay(query.tStart);
    // Only a query that crosses midnight has a next day. An entry belongs to it when it lies
    // wholly before the query's start clock time; one that reaches past that time (or past
    // midnight) overlaps the query's start and stays on the start day.
    const bool crossesMidnight = query.tEnd > query.tStart && OnDay(query.tStart, 1, 0, 0, 0) <= query.tEnd;
    // An entry 23:30-00:30 ends (1800) before it starts (84600), so it is not before the start; it
    // takes day 0, and its end then moves to the next day below.
    const bool beforeStart = startOfDay < queryStart && endOfDay >= startOfDay && endOfDay < queryStart;
    const int day = crossesMidnight && beforeStart ? 1 : 0;
    out->tStart = OnDay(query.tStart, day, vendor.startHour, vendor.startMinute, vendor.startSecond);
    out->tEnd = OnDay(query.tStart, day, vendor.endHour, vendor.endMinute, vendor.endSecond);
    if (out->tEnd < out->tStart)
        out->tEnd = OnDay(query.tStart, day + 1, vendor.endHour, vendor.endMinute, vendor.endSecond);
    CopyBounded(out->szFileName, sizeof out->szFileName, vendor.fileName, sizeof vendor.fileName);
    // The vendor size is cut to 32 bits.
    out->dwFileSize = static_cast<uint32_t>(vendor.size);
    // At most the field's size is copied; the terminator comes from the zeroed entry.
    if (address)
        memcpy(out->szDeviceAddress, address, strnlen(address, sizeof out->szDeviceAddress));
}
