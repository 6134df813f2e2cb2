#pragma once
// The vendor's time-range block built from the program's records, and the program's record
// entry built from one vendor entry of a search.
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/qv_net/QvNetSdk.h"

QvTimeRange DorvaneRangeFromQuery(const RecordQueryInfo &query);
QvTimeRange DorvaneRangeFromFile(const VG_Record_File_Info &file);
// Every kind of recording of the range.
QvTimeRange DorvaneRangeFromTimes(int channel, quvo_time_t start, quvo_time_t end);

// Fills one zeroed entry. The vendor gives clock times only: an entry is dated on the query's
// start day, or, when the query crosses midnight, on the next day if it lies wholly before the
// query's start time; one that ends before it starts ends on the day after.
void DorvaneFileEntry(const RecordQueryInfo &query, const QvFileEntry &vendor, const char *address,
                      VG_Record_File_Info *out);
