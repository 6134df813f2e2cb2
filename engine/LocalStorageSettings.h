#pragma once

#include <string>

// The "Storage" settings of local recordings and snapshots, read from the context on the thread
// that serves a request, so the module's other threads never read the context while a page may
// change it. Relative folders are taken from the program's folder. The folders are plain strings:
// a copy handed to another thread shares nothing with the original.
struct LocalStorageSettings
{
    enum { DEFAULT_PACK_MINUTES = 30 };

    std::string recordDir;                  // Storage/HandleRecordPath, UTF-8
    std::string pictureDir;                 // Storage/PicturePath, UTF-8
    int pictureFormat = 0;                  // Storage/Picture: 0 JPEG, other BMP
    int packMinutes = DEFAULT_PACK_MINUTES; // Storage/HandlePackInterval; 30 when not above 0
    bool cover = false;                     // Storage/isCover: old recordings may be recycled when the drive is full

    static LocalStorageSettings FromContext();
};
