#pragma once

#include <cstdint>
#include <vector>

#include "SDK/common/QuvoSdk.h"

class QWidget;

// One request to play, show or download found recording files: the entries and which of them
// plays. Copied whole, the list included.
struct Series_Play_Info_t
{
    int32_t bLocal = 0;  // non-zero: the entries are in the local recording index
    int32_t lPlayID = 0; // key in the playback store, set when the request starts
    int32_t lDevID = 0;
    int32_t nChannel = 0; // 0-based
    int32_t nWndNo = -1;  // playback window 0..8
    int32_t nReserved = -1;
    QWidget *pWnd = nullptr; // the playback window's widget
    intptr_t hWnd = 0;       // its handle for the decoder
    int32_t nFileIndex = 0;  // index into vecFiles of the file that plays
    int32_t nFac = 0;        // play library of a local file; 0 lets the decoder choose by name
    std::vector<VG_Record_File_Info> vecFiles;
    uint8_t bHideProgress = 0; // a transfer the download list does not show (a picture fetched to open)
    uint8_t bPicture = 0;      // the entries are pictures

    // The entry that plays; null when the index is out of range.
    const VG_Record_File_Info *Current() const
    {
        return nFileIndex >= 0 && size_t(nFileIndex) < vecFiles.size() ? &vecFiles[size_t(nFileIndex)] : nullptr;
    }
};
