#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "SDK/common/QuvoSdk.h"

// One queued download of the download list. The caller fills it; once the list has taken it
// (AddDownloadTask answered true) the list owns it.
struct DownloadTask
{
    enum State { Waiting = 0, Downloading = 1, Paused = 2, Done = 3, Failed = 4 };
    enum Kind { KindFiles = 2, KindTimeSpan = 3 }; // any kind but 2 downloads a time span

    bool bFromRecords = false; // the row's times and size come from the first entry
    int32_t nDevID = 0;
    int32_t nChannel = 0; // 0-based
    int32_t tStart = 0;   // time_t
    int32_t tEnd = 0;     // time_t
    int32_t nSize = 0;    // shown while bFromRecords is false
    int32_t nKind = 0;
    int32_t lPlayID = 0; // the running or last download request; 0 before it ever ran
    std::vector<VG_Record_File_Info> vecRecords;
    int32_t nState = Waiting;
    QString strLocalPath; // folder, a backslash, file name; empty until it starts

    // A task of one entry as the results dialog and the time clip make it: device, channel, start
    // and end from the entry, size 0.
    static DownloadTask *FromEntry(const VG_Record_File_Info &entry, int kind);
    bool IsFileDownload() const { return nKind == KindFiles; }
};
