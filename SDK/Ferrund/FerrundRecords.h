#pragma once
// The vendor's record-file entry and the program's record entry, each from the other.
#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/netsdk/NetSdk.h"

NsDateTime FerrundDateTime(quvo_time_t t);
quvo_time_t FerrundEpoch(const NsDateTime &d);
// Fills a zeroed entry from one vendor entry of a query.
void FerrundFileEntry(const RecordQueryInfo &query, const NsFileEntry &vendor, VG_Record_File_Info *out);
NsFileEntry FerrundVendorEntry(const VG_Record_File_Info &file);
