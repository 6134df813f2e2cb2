#pragma once

#include <cstdint>
#include <vector>

#include "SDK/common/QuvoSdk.h"

// One file playback or download: the entries of a search and which of them plays, copied whole.
struct Series_Play_Info_t
{
    int32_t nReserved0 = 0;       // the caller's
    int32_t sessionId = 0;        // key in the playback store
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t windowIndex = -1;     // playback window 0..8
    int32_t windowField = -1;     // read by the playback page with the window index
    intptr_t window = 0;          // the playback window's widget
    intptr_t windowHandle = 0;    // its handle for the decoder
    int32_t currentFile = 0;      // index into files
    int32_t playPort = 0;         // play port of a local-file playback
    std::vector<VG_Record_File_Info> files;
    uint8_t openAfterDownload = 0; // a downloaded picture is opened when the download stops
    uint8_t flag2 = 0;

    // The entry that plays; null when the index is out of range.
    const VG_Record_File_Info *Current() const
    {
        return currentFile >= 0 && size_t(currentFile) < files.size() ? &files[size_t(currentFile)] : nullptr;
    }
};
