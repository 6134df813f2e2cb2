#include "SDK/Ferrund/FerrundRecords.h"

#include "platform/os/OsText.h"

#include <cstring>
#include <ctime>

namespace {
// The vendor's ints at 184 and 188 and its byte at 194 travel in the reserved part of the entry.
enum { AT_536 = 536 - 344, AT_540 = 540 - 344, AT_548 = 548 - 344 };
} // namespace

NsDateTime FerrundDateTime(quvo_time_t t)
{
    const time_t v = t;
    struct tm local = {};
    localtime_r(&v, &local);
    return NsDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

quvo_time_t FerrundEpoch(const NsDateTime &d)
{
    struct tm t = {};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    t.tm_isdst = -1;
    return quvo_time_t(mktime(&t));
}

void FerrundFileEntry(const RecordQueryInfo &query, const NsFileEntry &vendor, VG_Record_File_Info *out)
{
    out->bChannel = uint8_t(vendor.channel);
    out->dwDeviceId = query.dwDeviceId;
    CopyBounded(out->szFileName, sizeof out->szFileName, vendor.fileName, sizeof vendor.fileName);
    out->tStart = FerrundEpoch(vendor.start);
    out->tEnd = FerrundEpoch(vendor.end);
    out->dwFileSize = vendor.sizeKiB;
    memcpy(out->reserved344 + AT_536, &vendor.value184, 4);
    memcpy(out->reserved344 + AT_540, &vendor.value188, 4);
    out->reserved344[AT_548] = vendor.value194;
    switch (vendor.recordKind) {
    case 0: out->bRecordType = 3; break;
    case 1: out->bRecordType = 1; break;
    case 2: out->bRecordType = 2; break;
    case 3: out->bRecordType = 4; break;
    case 4: out->bPicture = 1; break;
    default: break;
    }
}

NsFileEntry FerrundVendorEntry(const VG_Record_File_Info &file)
{
    NsFileEntry e = {};
    e.channel = file.bChannel;
    CopyBounded(e.fileName, sizeof e.fileName, file.szFileName, sizeof file.szFileName);
    e.sizeKiB = file.dwFileSize;
    e.start = FerrundDateTime(file.tStart);
    e.end = FerrundDateTime(file.tEnd);
    memcpy(&e.value184, file.reserved344 + AT_536, 4);
    memcpy(&e.value188, file.reserved344 + AT_540, 4);
    e.value194 = file.reserved344[AT_548];
    return e;
}
