/*
 * Converts the vendor's record-file entries and the program's record entries each into the other.
 * Times go through field-by-field date conversion, and names are copied bounded by both buffers.
 * Three vendor values are kept in the program entry's reserved area so that FerrundVendorEntry can
 * rebuild them.
 */
#include "SDK/Ferrund/FerrundRecords.h"

#include "core/ToolFunctions.h"
#include "platform/os/OsText.h"

#include <cstring>

namespace {
// The vendor's ints at 184 and 188 and its byte at 194 travel in the reserved part of the entry.
enum { AT_536 = 536 - 344, AT_540 = 540 - 344, AT_548 = 548 - 344 };
} // namespace

NsDateTime FerrundDateTime(quvo_time_t t)
{
    TimeFields f;
    TimeToFields(f, t);
    return NsDateTime{f.year, f.month, f.day, f.hour, f.minute, f.second};
}

quvo_time_t FerrundEpoch(const NsDateTime &d)
{
    TimeFields f;
    f.year = d.year;
    f.month = d.month;
    f.day = d.day;
    f.hour = d.hour;
    f.minute = d.minute;
    f.second = d.second;
    return quvo_time_t(FieldsToTime(f));
}

void FerrundFileEntry(const RecordQueryInfo &query, const NsFileEntry &vendor, VG_Record_File_Info *out)
{
    out->bChannel = uint8_t(vendor.channel);
    out->dwDeviceId = query.dwDeviceId;
    CopyBounded(out->szFileName, sizeof out->szFileName, vendor.fileName, sizeof vendor.fileName);
    out->tStart = FerrundEpoch(vendor.start);
    out->tEnd = FerrundEpoch(vendor.end);
    out->dwFileSize = vendor.sizeKiB;
    // The values are copied bytewise, 4 bytes each, so the reserved area needs no alignment.
    memcpy(out->reserved344 + AT_536, &vendor.value184, 4);
    memcpy(out->reserved344 + AT_540, &vendor.value188, 4);
    out->reserved344[AT_548] = vendor.value194;
    // Kind 4 sets only the picture flag; an unknown kind leaves both fields as they were, zero in
    // a zeroed entry.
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
    // Zeroed so that fields not restored here, such as the record kind, are zero.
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
